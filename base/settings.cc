#include "base/settings.h"

namespace velkaro {

std::string Settings::Read(const std::string& key,
                           const std::string& default_value) const {
  return platform_.GetProfileString(kSettingsSection, key, default_value, kSettingsPath);
}

void Settings::Write(const std::string& key, const std::string& value) const {
  platform_.WriteProfileString(kSettingsSection, key, value, kSettingsPath);
}

}  // namespace velkaro
