// tiltrix show: registers, settings, calibration and status bits of one module.
#include <cstdio>

#include "regmodel/calibration_fields.h"
#include "regmodel/config_registers.h"
#include "regmodel/register_conversion.h"
#include "regmodel/setting_lists.h"
#include "regmodel/status_register.h"
#include "sequences/calibration_reading.h"
#include "sequences/read_image.h"
#include "tools/tiltrix/commands.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/module_session.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {
namespace {

// The bits of the status register, named as the register tool's lamps are.
constexpr const char* kStatusBitNames[kStatusBitCount] = {
    "Self Test", "High G", "Low G", "HG Latched", "LG Latched", "Alert Phase"};
constexpr const char* kStatusBitKeys[kStatusBitCount] = {
    "selfTest", "highG", "lowG", "highGLatched", "lowGLatched", "alertPhase"};
constexpr const char* kIntModeNames[] = {"none", "any motion", "alert"};

struct ModuleView {
    std::string serial;
    std::string family;
    RegisterImage image{};
    RegisterSettings settings;
    sequences::Calibration calibration{};
};

std::optional<std::string> RangeText(std::uint8_t rangeBandwidth) {
    const unsigned code = RangeCode(rangeBandwidth);
    if (code >= kRangeItems.size()) return std::nullopt;
    return ToUtf8(kRangeItems[code]);
}

std::optional<std::string> BandwidthText(std::uint8_t rangeBandwidth) {
    const unsigned code = BandwidthCode(rangeBandwidth);
    if (code >= kBandwidthItems.size()) return std::nullopt;
    return ToUtf8(kBandwidthItems[code]);
}

// Offsets and gains as the viewer shows them.
std::string CalibrationValue(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%.3X", value);
    return text;
}

std::uint8_t RangeBandwidth(const ModuleView& view) {
    return view.image[ImageIndexOfConfigRegister(kRangeBandwidthRegister)];
}

bool StatusBit(const ModuleView& view, std::size_t j) {
    return (view.image[kStatusImageIndex] & kStatusBitMasks[j]) != 0;
}

std::string IntModeName(int mode) {
    return mode >= 0 && mode < 3 ? kIntModeNames[mode] : "none";
}

std::string OnOff(int state) {
    return state == 1 ? "on" : "off";
}

void PrintText(CliContext& context, const ModuleView& view) {
    const RegisterSettings& s = view.settings;
    context.Out("Serial: " + view.serial);
    context.Out("Family: " + view.family);
    context.Out("Registers:");
    for (std::size_t i = 0; i < kImageRegisters.size(); ++i) {
        context.Out("  " + RegisterByte(kImageRegisters[i]) + "  " + RegisterByte(view.image[i]));
    }
    context.Out("Range: +/- " + RangeText(RangeBandwidth(view)).value_or("?") + "G");
    context.Out("Bandwidth: " + BandwidthText(RangeBandwidth(view)).value_or("?") + " Hz");
    context.Out("Low-g interrupt: " + OnOff(s.m_bEnableLG) + ", threshold " +
                ToUtf8(s.m_strLGThres) + ", duration " + ToUtf8(s.m_strLGDur) + ", counter " +
                std::to_string(s.m_nCounterLG) + ", hysteresis " +
                ToUtf8(kHysteresisItems[static_cast<std::size_t>(s.m_nLGHyst)]));
    context.Out("High-g interrupt: " + OnOff(s.m_bEnableHG) + ", threshold " +
                ToUtf8(s.m_strHGThres) + ", duration " + ToUtf8(s.m_strHGDur) + ", counter " +
                std::to_string(s.m_nCounterHG) + ", hysteresis " +
                ToUtf8(kHysteresisItems[static_cast<std::size_t>(s.m_nHGHyst)]));
    context.Out("Any motion: threshold " + ToUtf8(s.m_strAnyMotionThres) + ", duration " +
                ToUtf8(kAnyMotionDurationItems[static_cast<std::size_t>(s.m_nAnyMotionDur)]));
    context.Out("Interrupt mode: " + IntModeName(s.m_nIntMode));
    context.Out("Advanced interrupt: " + OnOff(s.m_bEnableAdvInt));
    context.Out("Byte 12h: " + ToUtf8(s.m_strByte12));
    context.Out("Byte 13h: " + ToUtf8(s.m_strByte13));
    context.Out("Calibration:");
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
        const auto& values = view.calibration[axis];
        context.Out("  " + ToUtf8(std::u16string(1, kAxisLetters[axis])) + "  offset " +
                    CalibrationValue(values.offset) + "  gain " + CalibrationValue(values.gain));
    }
    std::string status = "Status:";
    for (std::size_t j = 0; j < kStatusBitCount; ++j) {
        status += std::string(j == 0 ? " " : ", ") + kStatusBitNames[j] + " " +
                  (StatusBit(view, j) ? "on" : "off");
    }
    context.Out(status);
}

std::string JsonOrNull(const std::optional<std::string>& text) {
    return text ? JsonString(*text) : "null";
}

std::string InterruptJson(int enabled, const std::u16string& threshold,
                          const std::u16string& duration, int counter, int hysteresis) {
    return std::string("{\"enabled\":") + (enabled == 1 ? "true" : "false") +
           ",\"threshold\":" + JsonString(ToUtf8(threshold)) +
           ",\"duration\":" + JsonString(ToUtf8(duration)) +
           ",\"counter\":" + std::to_string(counter) + ",\"hysteresis\":" +
           JsonString(ToUtf8(kHysteresisItems[static_cast<std::size_t>(hysteresis)])) + "}";
}

void PrintJson(CliContext& context, const ModuleView& view) {
    const RegisterSettings& s = view.settings;
    std::string json = "{\"serial\":" + JsonString(view.serial) +
                       ",\"family\":" + JsonString(view.family) + ",\"registers\":[";
    for (std::size_t i = 0; i < kImageRegisters.size(); ++i) {
        json += std::string(i ? "," : "") +
                "{\"address\":" + JsonString(RegisterByte(kImageRegisters[i])) +
                ",\"value\":" + JsonString(RegisterByte(view.image[i])) + "}";
    }
    json +=
        "],\"settings\":{\"range\":" + JsonOrNull(RangeText(RangeBandwidth(view))) +
        ",\"bandwidth\":" + JsonOrNull(BandwidthText(RangeBandwidth(view))) + ",\"lowG\":" +
        InterruptJson(s.m_bEnableLG, s.m_strLGThres, s.m_strLGDur, s.m_nCounterLG, s.m_nLGHyst) +
        ",\"highG\":" +
        InterruptJson(s.m_bEnableHG, s.m_strHGThres, s.m_strHGDur, s.m_nCounterHG, s.m_nHGHyst) +
        ",\"anyMotion\":{\"threshold\":" + JsonString(ToUtf8(s.m_strAnyMotionThres)) +
        ",\"duration\":" +
        JsonString(ToUtf8(kAnyMotionDurationItems[static_cast<std::size_t>(s.m_nAnyMotionDur)])) +
        "},\"interruptMode\":" + JsonString(IntModeName(s.m_nIntMode)) +
        ",\"advancedInterrupt\":" + (s.m_bEnableAdvInt == 1 ? "true" : "false") +
        ",\"byte12\":" + JsonString(ToUtf8(s.m_strByte12)) +
        ",\"byte13\":" + JsonString(ToUtf8(s.m_strByte13)) + "},\"calibration\":[";
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
        const auto& values = view.calibration[axis];
        json += std::string(axis ? "," : "") +
                "{\"axis\":" + JsonString(ToUtf8(std::u16string(1, kAxisLetters[axis]))) +
                ",\"offset\":" + std::to_string(values.offset) +
                ",\"gain\":" + std::to_string(values.gain) + "}";
    }
    json += "],\"status\":{";
    for (std::size_t j = 0; j < kStatusBitCount; ++j) {
        json += std::string(j ? "," : "") + "\"" + kStatusBitKeys[j] +
                "\":" + (StatusBit(view, j) ? "true" : "false");
    }
    context.Out(json + "}}");
}

}  // namespace

int RunShow(CliContext& context, const Invocation& invocation) {
    const std::string& serial = invocation.operands[0];
    int status = kExitOk;
    auto module = OpenModuleForCommand(context, serial, status);
    if (!module) return status;
    const auto session = ClaimForCommand(context, *module, serial, invocation, status);
    if (!session) return status;

    ModuleView view;
    view.serial = serial;
    view.family = ToUtf8(module->m_strFamily);
    // The viewer's exchange form for the calibration, which reads every answer, then the
    // register tool's for the image, which ends the special mode.
    sequences::SequenceLink calibrationLink{*module, kProbeviewExchange, context.clock(),
                                            sequences::SilentObserver()};
    const auto calibration = sequences::ReadCalibration(calibrationLink);
    if (!calibration) return ReportNoAnswer(context, serial);
    sequences::SequenceLink imageLink{*module, kRegwrightExchange, context.clock(),
                                      sequences::SilentObserver()};
    const auto image = sequences::ReadImage(imageLink);
    if (!image) return ReportNoAnswer(context, serial);

    view.image = *image;
    view.calibration = *calibration;
    ShowReadImage(view.image, view.settings);
    if (invocation.json) {
        PrintJson(context, view);
    } else {
        PrintText(context, view);
    }
    return kExitOk;
}

}  // namespace tiltrix::cli
