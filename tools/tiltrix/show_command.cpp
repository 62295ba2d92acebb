// tiltrix show: registers, settings, calibration and status bits of one module, and with
// --eeprom what its EEPROM holds for them.
#include <cstdio>
#include <optional>

#include "regmodel/calibration_fields.h"
#include "regmodel/config_registers.h"
#include "regmodel/register_conversion.h"
#include "regmodel/setting_lists.h"
#include "regmodel/status_register.h"
#include "sequences/calibration_reading.h"
#include "sequences/eeprom_reading.h"
#include "sequences/read_image.h"
#include "tools/tiltrix/commands.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/json_object.h"
#include "tools/tiltrix/module_session.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {
namespace {

// The bits of the status register, named as the register tool's lamps are.
constexpr const char* kStatusBitNames[kStatusBitCount] = {
    "Self Test", "High G", "Low G", "HG Latched", "LG Latched", "Alert Phase"};
// The order must match kStatusBitNames and kStatusBitMasks: one index j picks the mask, the text
// label and this key, so an entry moved in one table alone would put a bit's state under another
// bit's name.
constexpr const char* kStatusBitKeys[kStatusBitCount] = {
    "selfTest", "highG", "lowG", "highGLatched", "lowGLatched", "alertPhase"};
// By the code in bits 7..6 of register 0x0B; code 3 has no name.
constexpr const char* kIntModeNames[] = {"none", "any motion", "alert"};

// Everything one run prints, gathered before the first line of output. PrintText and PrintJson
// take their data from here alone and never talk to the module. The settings are derived from the
// image, so the two must be filled together.
struct ModuleView {
    std::string serial;
    std::string family;
    RegisterImage image{};
    RegisterSettings settings;
    sequences::Calibration calibration{};
    // Empty unless --eeprom was given; both printers then leave the EEPROM part out altogether.
    std::optional<sequences::EepromContents> eeprom;
};

// A list item's text, a number; nothing for a code without an item.
std::optional<int> ItemNumber(std::span<const std::u16string_view> items, std::size_t code) {
    // The code comes from register bits, so it may lie past the end of the list; this check keeps
    // the lookup below in bounds.
    if (code >= items.size()) return std::nullopt;
    int number = 0;
    // Builds the number digit by digit: an item "25" gives 0 * 10 + 2 = 2, then 2 * 10 + 5 = 25.
    // Items must consist of the digits 0 to 9 only, as a sign, a point or a unit would be counted
    // as a digit too.
    for (const char16_t digit : items[code]) number = number * 10 + (digit - u'0');
    return number;
}

// Takes the whole register byte, which holds the bandwidth code as well; RangeCode picks out its
// own part, and BandwidthHz is given the same byte.
std::optional<int> RangeG(std::uint8_t rangeBandwidth) {
    return ItemNumber(kRangeItems, RangeCode(rangeBandwidth));
}

std::optional<int> BandwidthHz(std::uint8_t rangeBandwidth) {
    return ItemNumber(kBandwidthItems, BandwidthCode(rangeBandwidth));
}

// The text output's mark for a code without a list item; the JSON output has null in its place, by
// AddNumberOrNull.
std::string NumberOrUnknown(const std::optional<int>& number) {
    return number ? std::to_string(*number) : "?";
}

// Offsets and gains as the viewer shows them.
std::string CalibrationValue(unsigned value) {
    // Room for "0x", five digits and the closing zero. The format pads to three digits, so 5
    // becomes "0x005" and 0x3FF stays "0x3FF"; snprintf would cut a longer text rather than write
    // past the end.
    char text[8];
    std::snprintf(text, sizeof text, "0x%.3X", value);
    return text;
}

// The image is packed in the order of kImageRegisters, not indexed by register address, so an
// address has to be turned into its place first.
std::uint8_t RegisterValue(const ModuleView& view, std::uint8_t configRegister) {
    return view.image[ImageIndexOfConfigRegister(configRegister)];
}

bool StatusBit(const ModuleView& view, std::size_t j) {
    return (view.image[kStatusImageIndex] & kStatusBitMasks[j]) != 0;
}

// For example, a register value of 0x80 has 10 in bits 7..6, which is code 2, "alert".
unsigned IntModeCode(const ModuleView& view) {
    return InterruptModeCode(RegisterValue(view, kInterruptConfigRegister));
}

// Null for a code past the table, which is how both outputs learn that the code has no name.
const char* IntModeName(unsigned code) {
    return code < std::size(kIntModeNames) ? kIntModeNames[code] : nullptr;
}

// Code 3 is printed as "code 3", so the reader still sees what the register holds.
std::string IntModeText(unsigned code) {
    const char* name = IntModeName(code);
    return name ? name : "code " + std::to_string(code);
}

// Only 1 counts as on, the same test that the JSON output makes with == 1; the two must stay alike
// or they would disagree about one module.
std::string OnOff(int state) {
    return state == 1 ? "on" : "off";
}

std::string AxisName(std::size_t axis) {
    return ToUtf8(std::u16string(1, kAxisLetters[axis]));
}

// Serves both the module's working calibration and the copy in its EEPROM, so the two sections can
// be compared line by line.
void PrintCalibrationText(CliContext& context, const sequences::Calibration& calibration) {
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
        const auto& values = calibration[axis];
        context.Out("  " + AxisName(axis) + "  offset " + CalibrationValue(values.offset) +
                    "  gain " + CalibrationValue(values.gain));
    }
}

void PrintEepromText(CliContext& context, const sequences::EepromContents& eeprom) {
    context.Out("EEPROM:");
    // Position k ties a value to its cell: ConfigurationCell(k) gives the address from which
    // configuration[k] is shown.
    for (std::size_t k = 0; k < eeprom.configuration.size(); ++k) {
        context.Out("  " + RegisterByte(sequences::ConfigurationCell(k)) + "  " +
                    RegisterByte(eeprom.configuration[k]));
    }
    context.Out("EEPROM calibration:");
    PrintCalibrationText(context, eeprom.calibration);
}

// Draws on two forms of the same reading: range, bandwidth and interrupt mode are decoded here
// from the raw register bytes, while the thresholds, durations and custom bytes are the ready-made
// texts in the settings.
void PrintText(CliContext& context, const ModuleView& view) {
    const RegisterSettings& s = view.settings;
    const std::uint8_t rangeBandwidth = RegisterValue(view, kRangeBandwidthRegister);
    context.Out("Serial: " + PrintableText(view.serial));
    context.Out("Family: " + view.family);
    context.Out("Registers:");
    for (std::size_t i = 0; i < kImageRegisters.size(); ++i) {
        context.Out("  " + RegisterByte(kImageRegisters[i]) + "  " + RegisterByte(view.image[i]));
    }
    context.Out("Range: +/- " + NumberOrUnknown(RangeG(rangeBandwidth)) + "G");
    context.Out("Bandwidth: " + NumberOrUnknown(BandwidthHz(rangeBandwidth)) + " Hz");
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
    context.Out("Interrupt mode: " + IntModeText(IntModeCode(view)));
    context.Out("Advanced interrupt: " + OnOff(s.m_bEnableAdvInt));
    context.Out("Byte 12h: " + ToUtf8(s.m_strByte12));
    context.Out("Byte 13h: " + ToUtf8(s.m_strByte13));
    context.Out("Calibration:");
    PrintCalibrationText(context, view.calibration);
    // Builds a single line: a space before the first bit and a comma before each later one, as in
    // "Status: Self Test off, High G on".
    std::string status = "Status:";
    for (std::size_t j = 0; j < kStatusBitCount; ++j) {
        status += std::string(j == 0 ? " " : ", ") + kStatusBitNames[j] + " " +
                  (StatusBit(view, j) ? "on" : "off");
    }
    context.Out(status);
    if (view.eeprom) PrintEepromText(context, *view.eeprom);
}

// Keeps the key in the object even when there is no number, so a script finds the same keys for
// every module and tests for null.
JsonObject& AddNumberOrNull(JsonObject& object, std::string_view key,
                            const std::optional<int>& number) {
    return number ? object.Add(key, *number) : object.AddNull(key);
}

// One of the two acceleration interrupts; thresholds and durations are the register values.
JsonObject InterruptJson(const ModuleView& view, int enabled, std::uint8_t thresholdRegister,
                         std::uint8_t durationRegister, int counter, int hysteresis) {
    // Unlike the text output, which prints the settings' texts, this takes threshold and duration
    // as numbers straight from the image, so a script gets the bytes themselves.
    JsonObject interrupt;
    interrupt.Add("enabled", enabled == 1);
    interrupt.Add("threshold", RegisterValue(view, thresholdRegister));
    interrupt.Add("duration", RegisterValue(view, durationRegister));
    interrupt.Add("counter", counter);
    // A negative hysteresis turns into a huge index in the cast, fails the bounds check in
    // ItemNumber and ends up as null.
    AddNumberOrNull(interrupt, "hysteresis",
                    ItemNumber(kHysteresisItems, static_cast<std::size_t>(hysteresis)));
    return interrupt;
}

JsonObject SettingsJson(const ModuleView& view) {
    const RegisterSettings& s = view.settings;
    const std::uint8_t rangeBandwidth = RegisterValue(view, kRangeBandwidthRegister);
    JsonObject settings;
    AddNumberOrNull(settings, "range", RangeG(rangeBandwidth));
    AddNumberOrNull(settings, "bandwidth", BandwidthHz(rangeBandwidth));
    settings.Add("lowG", InterruptJson(view, s.m_bEnableLG, kLgThresRegister, kLgDurRegister,
                                       s.m_nCounterLG, s.m_nLGHyst));
    settings.Add("highG", InterruptJson(view, s.m_bEnableHG, kHgThresRegister, kHgDurRegister,
                                        s.m_nCounterHG, s.m_nHGHyst));
    JsonObject anyMotion;
    anyMotion.Add("threshold", RegisterValue(view, kAnyMotionThresRegister));
    AddNumberOrNull(
        anyMotion, "duration",
        ItemNumber(kAnyMotionDurationItems, static_cast<std::size_t>(s.m_nAnyMotionDur)));
    settings.Add("anyMotion", anyMotion);
    // The code is given along with the name because the name alone would be null for code 3 and
    // lose the value.
    const unsigned code = IntModeCode(view);
    JsonObject intMode;
    intMode.Add("code", static_cast<int>(code));
    if (const char* name = IntModeName(code)) {
        intMode.Add("name", name);
    } else {
        intMode.AddNull("name");
    }
    settings.Add("interruptMode", intMode);
    settings.Add("advancedInterrupt", s.m_bEnableAdvInt == 1);
    settings.Add("byte12", RegisterValue(view, kCustomByte12Register));
    settings.Add("byte13", RegisterValue(view, kCustomByte13Register));
    return settings;
}

std::vector<JsonObject> CalibrationJson(const sequences::Calibration& calibration) {
    std::vector<JsonObject> axes;
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
        JsonObject values;
        values.Add("axis", AxisName(axis));
        // The braces allow no narrowing: this compiles only while the offset's type fits into an
        // int.
        values.Add("offset", int{calibration[axis].offset});
        values.Add("gain", calibration[axis].gain);
        axes.push_back(values);
    }
    return axes;
}

// Uses the same entry form as the module's own registers, with the cell address in place of the
// register address, so a script can read both lists with one routine.
JsonObject EepromJson(const sequences::EepromContents& eeprom) {
    std::vector<JsonObject> cells;
    for (std::size_t k = 0; k < eeprom.configuration.size(); ++k) {
        cells.push_back(RegisterEntry(sequences::ConfigurationCell(k), eeprom.configuration[k]));
    }
    JsonObject json;
    json.Add("registers", cells);
    json.Add("calibration", CalibrationJson(eeprom.calibration));
    return json;
}

// Builds the whole answer as one object and hands it over in a single Out call, so a run yields
// one JSON event.
void PrintJson(CliContext& context, const ModuleView& view) {
    JsonObject show = JsonEvent("show");
    show.Add("serial", view.serial);
    show.Add("family", view.family);
    std::vector<JsonObject> registers;
    for (std::size_t i = 0; i < kImageRegisters.size(); ++i) {
        registers.push_back(RegisterEntry(kImageRegisters[i], view.image[i]));
    }
    show.Add("registers", registers);
    show.Add("settings", SettingsJson(view));
    show.Add("calibration", CalibrationJson(view.calibration));
    JsonObject status;
    for (std::size_t j = 0; j < kStatusBitCount; ++j)
        status.Add(kStatusBitKeys[j], StatusBit(view, j));
    show.Add("status", status);
    // Without --eeprom the key is missing, not null, so a script can tell "not asked for" by its
    // absence.
    if (view.eeprom) show.Add("eeprom", EepromJson(*view.eeprom));
    context.Out(show.Text());
}

}  // namespace

// Opens the module, claims it, takes all readings and only then prints, so a reading that fails
// ends the command without half an answer on standard output.
int RunShow(CliContext& context, const Invocation& invocation) {
    const std::string& serial = invocation.operands[0];
    // Set by the two helpers below when they return nothing; it is then the exit status of the
    // command.
    int status = kExitOk;
    auto module = OpenModuleForCommand(context, serial, status);
    if (!module) return status;
    // Held in a local until the function returns, so the claim covers both links below. Being
    // declared after the module, it is destroyed before it.
    const auto session = ClaimForCommand(context, *module, serial, invocation, status);
    if (!session) return status;

    ModuleView view;
    view.serial = serial;
    view.family = ToUtf8(module->m_strFamily);
    // The viewer's exchange form for the calibration and the EEPROM, which reads every
    // answer, then the register tool's for the image, which ends the special mode.
    sequences::SequenceLink calibrationLink{*module, kProbeviewExchange, context.clock(),
                                            sequences::SilentObserver()};
    const auto calibration = sequences::ReadCalibration(calibrationLink);
    if (!calibration) return ReportNoAnswer(context, serial);
    if (invocation.eeprom) {
        // Has to come before the image is read, since that reading ends the special mode this link
        // works in.
        view.eeprom = sequences::ReadEeprom(calibrationLink);
        if (!view.eeprom) return ReportNoAnswer(context, serial);
    }
    sequences::SequenceLink imageLink{*module, kRegwrightExchange, context.clock(),
                                      sequences::SilentObserver()};
    const auto image = sequences::ReadImage(imageLink);
    if (!image) return ReportNoAnswer(context, serial);

    view.image = *image;
    view.calibration = *calibration;
    // Fills the settings from the image, so it must follow the assignment of view.image; both
    // printers rely on it having run.
    ShowReadImage(view.image, view.settings);
    if (invocation.json) {
        PrintJson(context, view);
    } else {
        PrintText(context, view);
    }
    return kExitOk;
}

}  // namespace tiltrix::cli
