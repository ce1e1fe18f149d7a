#include "base/settings.h"

#include "port/ini_text.h"

namespace velkaro {
namespace {

// The profile functions take blanks around a value (ini::IsProfileBlank) and
// one pair of quotes around it as no part of it: a value with blanks at
// either end, or inside such a pair, is stored inside double quotes, which
// the reading drops, so that it reads back as written. Every other value is
// stored as it stands.
std::string Stored(const std::string& value) {
  if (value.empty()) return value;
  const char first = value.front(), last = value.back();
  const bool quoted =
      value.size() >= 2 && first == last && (first == '"' || first == '\'');
  if (!quoted && !ini::IsProfileBlank(first) && !ini::IsProfileBlank(last)) return value;
  return '"' + value + '"';
}

}  // namespace

std::string Settings::Read(const std::string& key,
                           const std::string& default_value) const {
  return platform_.GetProfileString(kSettingsSection, key, default_value, kSettingsPath);
}

void Settings::Write(const std::string& key, const std::string& value) const {
  platform_.WriteProfileString(kSettingsSection, key, Stored(value), kSettingsPath);
}

}  // namespace velkaro
