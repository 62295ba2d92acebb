#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/hid/hid_host.h"

namespace tiltrix {

inline constexpr std::size_t kJoystickSlot = 0;
inline constexpr std::size_t kSpecialModeSlot = 1;

inline constexpr char16_t kTiltrixFamily[] = u"Tiltrix";
inline constexpr char16_t kPointrixFamily[] = u"Pointrix";

// One module as a tool holds it. It owns its handles: dropping it, replacing a handle or
// destroying it closes them.
struct ModuleDevice {
    // Slot 0 the joystick interface, slot 1 the special-mode interface; null when absent.
    std::array<std::unique_ptr<hid::HidDevice>, 2> m_hDevice;
    // The report lengths of the last matching interface examined, which is the
    // special-mode interface; every transfer uses them.
    hid::HidCaps m_Caps;
    std::u16string m_strFamily;
    std::u16string m_strSerial;
    bool m_bFound = false;
    // What slot 1's handle awaits from the module. Kept under the handle's OpenId, so a new
    // handle starts afresh.
    struct AnswerLedger {
        std::uint64_t handleId = 0;
        // The requests sent whose answers have not been read or flushed, oldest first.
        std::deque<std::vector<std::uint8_t>> awaited;
        // False once an answer did not come in time or was not the one awaited: what comes
        // next may be anybody's, until the answer to a marked request comes back.
        bool inStep = true;
        // Whether this program holds the session through this handle.
        bool holding = false;
    };
    AnswerLedger m_Answers;

    hid::HidDevice* Joystick() const { return m_hDevice[kJoystickSlot].get(); }
    hid::HidDevice* SpecialMode() const { return m_hDevice[kSpecialModeSlot].get(); }

    // Closes the handles of both slots and leaves them null.
    void Drop();
};

}  // namespace tiltrix
