// The category values the Cabrillo header form offers, list by list: the
// values of this contest's CATEGORY-OPERATOR, -BAND, -MODE and -TRANSMITTER
// lines. The form's combo boxes (resources/velkaro.rc) hold the same lists in
// the same order; the log check warns about any other value.

#ifndef VELKARO_CABRILLO_HEADER_CATEGORIES_H_
#define VELKARO_CABRILLO_HEADER_CATEGORIES_H_

#include <span>
#include <string_view>

namespace velkaro {

inline constexpr std::string_view kCategoryOperators[] = {"SINGLE-OP", "MULTI-OP",
                                                          "CHECKLOG"};
inline constexpr std::string_view kCategoryBands[] = {"40M"};
inline constexpr std::string_view kCategoryTransmitters[] = {"ONE", "TWO", "UNLIMITED"};
inline constexpr std::string_view kCategoryModes[] = {"MIXED", "CW", "SSB", "RTTY"};

struct CategoryList {
  std::string_view tag;  // the Cabrillo tag without ':'
  std::span<const std::string_view> values;
};

// Every list with the tag it fills.
inline constexpr CategoryList kCategoryLists[] = {
    {"CATEGORY-OPERATOR", kCategoryOperators},
    {"CATEGORY-BAND", kCategoryBands},
    {"CATEGORY-TRANSMITTER", kCategoryTransmitters},
    {"CATEGORY-MODE", kCategoryModes},
};

}  // namespace velkaro

#endif  // VELKARO_CABRILLO_HEADER_CATEGORIES_H_
