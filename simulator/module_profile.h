#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tiltrix::sim {

// The simulated module's USB side. Report lengths count the report-id byte, as the HID
// host reports them. The joystick interface sends the axes in bytes 1 to 6 and takes no
// output reports; the special-mode interface carries the register protocol in 8 bytes.
inline constexpr int kJoystickInterface = 0;
inline constexpr int kSpecialModeInterface = 1;
inline constexpr std::size_t kJoystickInputLength = 7;
inline constexpr std::size_t kJoystickOutputLength = 0;
inline constexpr std::size_t kSpecialModeInputLength = 9;
inline constexpr std::size_t kSpecialModeOutputLength = 9;

// One joystick report every 8 ms, queued per open handle like a hidraw node's queue.
inline constexpr std::chrono::milliseconds kJoystickReportPeriod{8};
inline constexpr std::size_t kReportQueueCapacity = 64;

}  // namespace tiltrix::sim
