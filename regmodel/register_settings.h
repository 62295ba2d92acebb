#pragma once

#include <string>

namespace tiltrix {

// Interrupt mode radio indices.
inline constexpr int kIntModeNone = 0;
inline constexpr int kIntModeAnyMotion = 1;
inline constexpr int kIntModeAlert = 2;

// Write target list indices.
inline constexpr int kTargetImage = 0;
inline constexpr int kTargetEeprom = 1;

// The configuration as the register window shows it. Check states are 1 when ticked;
// radio and list members are indices into their groups and lists; the hexadecimal fields
// hold the text as typed. Zeros and empty texts until the window fills them.
struct RegisterSettings {
    int m_bEnableLG = 0;
    int m_bEnableHG = 0;
    int m_nCounterLG = 0;
    int m_nCounterHG = 0;
    int m_nIntMode = 0;
    std::u16string m_strLGThres;
    std::u16string m_strLGDur;
    std::u16string m_strHGThres;
    std::u16string m_strHGDur;
    std::u16string m_strAnyMotionThres;
    int m_nLGHyst = 0;
    int m_nHGHyst = 0;
    int m_nAnyMotionDur = 0;
    std::u16string m_strByte12;
    std::u16string m_strByte13;
    int m_nRange = 0;
    int m_nBandwidth = 0;
    int m_bEnableAdvInt = 0;
    int m_nTarget = 0;

    bool operator==(const RegisterSettings&) const = default;
};

}  // namespace tiltrix
