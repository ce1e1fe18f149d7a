#include "base/settings.h"

#include <mutex>

namespace velkaro {
namespace {

std::mutex& SettingsLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::string Settings::Read(const std::string& key,
                           const std::string& default_value) const {
  std::lock_guard<std::mutex> hold(SettingsLock());
  return platform_.GetProfileString(kSettingsSection, key, default_value, kSettingsPath);
}

void Settings::Write(const std::string& key, const std::string& value) const {
  std::lock_guard<std::mutex> hold(SettingsLock());
  platform_.WriteProfileString(kSettingsSection, key, value, kSettingsPath);
}

}  // namespace velkaro
