// tiltrix write and tiltrix save: the register tool's Write with its check, and its Save.
#include <system_error>

#include "regmodel/config_file_writer.h"
#include "regmodel/register_conversion.h"
#include "regmodel/register_settings.h"
#include "sequences/read_image.h"
#include "sequences/write_and_check.h"
#include "tools/tiltrix/commands.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/json_object.h"
#include "tools/tiltrix/module_session.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {
namespace {

// Tells a person at a terminal where a write stands.
class WriteProgress final : public sequences::SequenceObserver {
public:
    // The context is kept by reference and has to outlive this object; the serial is taken by
    // value and moved in, so the caller's string may go.
    WriteProgress(CliContext& context, std::string serial)
        : context_(context), serial_(std::move(serial)) {}

    // Steps other than Writing and Checking produce no message, so the reading that comes before a
    // write passes silently here.
    void OnStep(sequences::SequenceStep step) override {
        using sequences::SequenceStep;
        if (step == SequenceStep::Writing) context_.Progress(serial_ + ": writing");
        if (step == SequenceStep::Checking) context_.Progress(serial_ + ": checking");
    }

private:
    CliContext& context_;
    std::string serial_;
};

// The settings the register tool shows once it has read the module at its start.
std::optional<RegisterSettings> SettingsAtStart(sequences::SequenceLink& link) {
    // An empty image means that the module gave no reading. The empty result is passed on, and
    // both commands turn it into ReportNoAnswer.
    const auto image = sequences::ReadImage(link);
    if (!image) return std::nullopt;
    RegisterSettings settings;
    ShowReadImage(*image, settings);
    return settings;
}

// Registers 0x0B to 0x15 of the image, for "registers".
std::vector<JsonObject> ConfigRegistersJson(const RegisterImage& image) {
    std::vector<JsonObject> registers;
    // The index runs over kImageRegisters and the image in parallel, so both must keep the same
    // order. Entries before kFirstConfigIndex are left out.
    for (std::size_t i = kFirstConfigIndex; i < image.size(); ++i) {
        registers.push_back(RegisterEntry(kImageRegisters[i], image[i]));
    }
    return registers;
}

void PrintWriteJson(CliContext& context, const std::string& serial, bool eeprom,
                    const RegisterImage& composed, const sequences::WriteCheckResult& result) {
    std::vector<JsonObject> registers;
    // Goes only as far as registers were checked: with checked at 3, the entries at
    // kFirstConfigIndex, +1 and +2 are listed and the rest is absent from the output.
    for (std::size_t i = kFirstConfigIndex; i < kFirstConfigIndex + result.checked; ++i) {
        registers.push_back(
            RegisterEntry(kImageRegisters[i], result.readBack[i]).Add("expected", composed[i]));
    }
    JsonObject write = JsonEvent("write");
    write.Add("serial", serial).Add("target", eeprom ? "eeprom" : "image");
    write.Add("registers", registers);
    // Both conditions are needed, since AllMatch() by itself does not say whether the module
    // answered.
    write.Add("outcome", result.answered && result.AllMatch() ? "ok" : "fail");
    if (!result.answered) write.Add("message", kNoAnswerText);
    context.Out(write.Text());
}

}  // namespace

int RunWrite(CliContext& context, const Invocation& invocation) {
    const std::string& serial = invocation.operands[0];
    int status = kExitOk;
    // The file is loaded before the module is opened, so a file that is refused ends the command
    // without the module having been touched. The helpers put the exit status to return into
    // status.
    const auto fileImage =
        LoadConfigFile(context, invocation.operands[1], status, ReadingOf(invocation));
    if (!fileImage) return status;
    auto module = OpenModuleForCommand(context, serial, status);
    if (!module) return status;
    // Not used again below, but kept as a local so that it lives through the reading, the writing
    // and the check.
    const auto session = ClaimForCommand(context, *module, serial, invocation, status);
    if (!session) return status;

    WriteProgress progress(context, serial);
    sequences::SequenceLink link{*module, kRegwrightExchange, context.clock(), progress};
    // As in the window: the start's Read, the file opened into the settings, then Write.
    auto settings = SettingsAtStart(link);
    if (!settings) return ReportNoAnswer(context, serial);
    ShowReadImage(*fileImage, *settings);
    // Set after both images have gone into the settings, so that the command line has the last
    // word on the target.
    settings->m_nTarget = invocation.eeprom ? kTargetEeprom : kTargetImage;
    const auto composed = sequences::ComposeWriteImageFromModule(link, *settings);
    if (!composed) return ReportNoAnswer(context, serial);
    // Interrupted while the module was read: nothing has been written yet, and nothing is.
    if (context.Interrupted()) return ReportInterrupted(context, serial, {});

    const auto result = sequences::WriteAndCheck(link, *composed, settings->m_nTarget);
    if (invocation.json) {
        PrintWriteJson(context, serial, invocation.eeprom, *composed, result);
    } else {
        for (std::size_t i = kFirstConfigIndex; i < kFirstConfigIndex + result.checked; ++i) {
            // The comparison is with the composed byte, not with the file's. A file byte C3 that
            // was composed as 03 is OK when 03 is read back.
            const bool matches = result.readBack[i] == (*composed)[i];
            context.Out(RegisterByte(kImageRegisters[i]) + "  " + RegisterByte(result.readBack[i]) +
                        "  " + (matches ? "OK" : "Fault"));
        }
    }
    // Tested after the printing, so registers checked before the module fell silent are still
    // shown. No answer takes precedence over a mismatch in the exit status.
    if (!result.answered) return ReportNoAnswer(context, serial);
    return result.AllMatch() ? kExitOk : kExitPartialFailure;
}

int RunSave(CliContext& context, const Invocation& invocation) {
    const std::string& serial = invocation.operands[0];
    const std::string& path = invocation.operands[1];
    int status = kExitOk;
    auto module = OpenModuleForCommand(context, serial, status);
    if (!module) return status;
    const auto session = ClaimForCommand(context, *module, serial, invocation, status);
    if (!session) return status;

    sequences::SequenceLink link{*module, kRegwrightExchange, context.clock(),
                                 sequences::SilentObserver()};
    // No file is laid over these settings, unlike in RunWrite. What gets saved is the image
    // composed from them, not the raw one that was read.
    const auto settings = SettingsAtStart(link);
    if (!settings) return ReportNoAnswer(context, serial);
    const auto composed = sequences::ComposeWriteImageFromModule(link, *settings);
    if (!composed) return ReportNoAnswer(context, serial);
    try {
        // Reached only once the whole image is composed, so a module that does not answer leaves
        // the file at path alone. A failure to save arrives as std::system_error and ends in
        // status 74.
        SaveConfigFile(path, *composed);
    } catch (const std::system_error& error) {
        context.Error(path + ": " + error.code().message());
        return kExitIoError;
    }
    if (invocation.json) {
        context.Out(JsonEvent("save")
                        .Add("serial", serial)
                        .Add("file", path)
                        .Add("registers", ConfigRegistersJson(*composed))
                        .Text());
    }
    return kExitOk;
}

}  // namespace tiltrix::cli
