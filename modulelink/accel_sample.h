#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "modulelink/module_device.h"
#include "modulelink/register_access.h"
#include "modulelink/sensor_protocol.h"

namespace tiltrix {

// One acceleration reading in sensor counts.
struct AccelSample {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;

    friend bool operator==(const AccelSample&, const AccelSample&) = default;
};

inline constexpr int kJoystickOffsetXY = 512;
inline constexpr int kJoystickOffsetZ = 256;
// Counts taken as 1 g, whatever range the sensor is set to.
inline constexpr int kCountsPerG = 256;
// Eight decimals on purpose: the degree figures the tools show are made with this value.
inline constexpr double kPi = 3.14159265;

// The module sends a report every few milliseconds; a second of silence means it is gone.
inline constexpr std::chrono::milliseconds kJoystickReportTimeout{1000};

enum class AxisReadOrder { HighFirst, LowFirst };

// Reads bytes 1 to 6 of a joystick input report (byte 0 is the report id); a shorter
// report reads as zeros where it ends.
AccelSample DecodeJoystickReport(std::span<const std::uint8_t> report);

// Reads one report from slot 0 with the input length of m_Caps. A failed or missing
// report decodes as the all-zero report: -512, -512, -256.
AccelSample ReadJoystickSample(ModuleDevice& module);

// The signed 10-bit count from an axis's low register (bits 7..6) and high register.
std::int32_t ComposeAxisCounts(std::uint8_t low, std::uint8_t high);

// Six register reads, X first and Z last, each axis in the given order.
AccelSample ReadRegisterSample(ModuleDevice& module, const ExchangeForm& form, AxisReadOrder order);

// The same readings, or nothing when the report or any of the six answers did not come: a
// reading the module did not give is not shown as one. The register form stops at the
// first exchange that fails.
std::optional<AccelSample> TryReadJoystickSample(
    ModuleDevice& module, std::chrono::milliseconds timeout = kJoystickReportTimeout);
std::optional<AccelSample> TryReadRegisterSample(ModuleDevice& module, const ExchangeForm& form,
                                                 AxisReadOrder order);

double CountsToG(std::int32_t counts);
double RadiansToDegrees(double radians);

}  // namespace tiltrix
