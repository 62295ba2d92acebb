#pragma once

#include <cstddef>
#include <cstdint>

#include "module_ids.h"

// The special-mode report protocol and the SMB380 control values, as both ends speak them.
namespace tiltrix {

// Output report layout: byte 0 report id, 1 command, 2 register address, 3 value.
inline constexpr std::uint8_t kReportId = 0x00;
inline constexpr std::size_t kCommandByte = 1;
inline constexpr std::size_t kAddressByte = 2;
inline constexpr std::size_t kValueByte = 3;
inline constexpr std::size_t kMinimumRegisterReportLength = kValueByte + 1;
// A request may carry a mark in bytes 4 to 7; the tools' ordinary requests leave them 0.
inline constexpr std::size_t kMarkFirstByte = 4;
inline constexpr std::size_t kMarkLength = 4;
inline constexpr std::size_t kMarkedReportLength = kMarkFirstByte + kMarkLength;

// Input report (the answer) layout: the module repeats its request, byte 0 being the report
// id and byte 3 the register's content for a read, so that an answer tells which request
// it answers.

inline constexpr std::uint8_t kCmdRegisterAccess = 0x82;
inline constexpr std::uint8_t kCmdEndSpecialMode = 0x02;
inline constexpr std::uint8_t kRegisterReadFlag = 0x80;
inline constexpr std::uint8_t kRegisterAddressMask = 0x7F;

inline constexpr std::uint8_t kControlRegister = 0x0A;
inline constexpr std::uint8_t kControlEepromWriteEnable = 0x10;
inline constexpr std::uint8_t kControlEepromWriteDisable = 0x00;
inline constexpr std::uint8_t kControlSoftReset = 0x02;
inline constexpr std::uint8_t kControlSelfTest0 = 0x04;

// Acceleration data: X low and high register, then Y, then Z.
inline constexpr std::uint8_t kFirstDataRegister = 0x02;

// The EEPROM cell behind working register r is r + kEepromCellOffset.
inline constexpr std::uint8_t kEepromCellOffset = 0x20;

}  // namespace tiltrix
