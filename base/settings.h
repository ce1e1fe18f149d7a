// The settings file: one section of profile strings, read and written one key
// at a time through the platform.

#ifndef VELKARO_BASE_SETTINGS_H_
#define VELKARO_BASE_SETTINGS_H_

#include <string>

#include "port/platform.h"

namespace velkaro {

inline constexpr char kSettingsSection[] = "Settings";
inline constexpr char kSettingsPath[] = "Plugins\\Velkaro.ini";

// Access to "Plugins\Velkaro.ini", section "Settings". The host's thread and
// the window's thread both use the file; each single read or write is atomic
// in the platform. Outcomes are never reported.
class Settings {
 public:
  explicit Settings(Platform& platform) : platform_(platform) {}
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // At most 99 bytes; `default_value` when the file, section or key is missing.
  std::string Read(const std::string& key,
                   const std::string& default_value = std::string()) const;
  // Reads back as `value` (up to the 99 bytes), blanks at either end and
  // quotes around it included.
  void Write(const std::string& key, const std::string& value) const;

 private:
  Platform& platform_;
};

}  // namespace velkaro

#endif  // VELKARO_BASE_SETTINGS_H_
