#pragma once

#include <array>
#include <string_view>

namespace tiltrix {

// Items of the drop-down lists; an item's position is the setting's index.
inline constexpr std::array<std::u16string_view, 3> kRangeItems{u"2", u"4", u"8"};
inline constexpr std::array<std::u16string_view, 7> kBandwidthItems{u"25",  u"50",  u"100", u"190",
                                                                    u"375", u"750", u"1500"};
inline constexpr std::array<std::u16string_view, 8> kHysteresisItems{u"0", u"1", u"2", u"3",
                                                                     u"4", u"5", u"6", u"7"};
inline constexpr std::array<std::u16string_view, 4> kAnyMotionDurationItems{u"1", u"3", u"5", u"7"};
// The leading blank of the second item is part of its text.
inline constexpr std::array<std::u16string_view, 2> kTargetItems{u"Image", u" EEPROM"};

}  // namespace tiltrix
