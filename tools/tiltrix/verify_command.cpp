// tiltrix verify: whether modules hold a configuration file, read and compared, nothing
// written.
#include <algorithm>
#include <optional>
#include <vector>

#include "sequences/eeprom_reading.h"
#include "sequences/read_image.h"
#include "tools/tiltrix/commands.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/json_object.h"
#include "tools/tiltrix/module_session.h"
#include "tools/tiltrix/text_output.h"

namespace tiltrix::cli {
namespace {

// A register or EEPROM cell that does not hold the file's value.
struct Difference {
    std::uint8_t address;
    std::uint8_t expected;
    std::uint8_t read;
};

struct Comparison {
    std::vector<Difference> differences;
    std::size_t compared = 0;
};

// The module's working registers 0x0B to 0x15, and with --eeprom the cells behind them,
// against the file's values. Nothing when the module stops answering.
std::optional<Comparison> Compare(CliContext& context, ModuleDevice& module,
                                  const RegisterImage& file, bool eeprom) {
    Comparison comparison;
    const auto compare = [&](std::uint8_t address, std::uint8_t expected, std::uint8_t read) {
        ++comparison.compared;
        if (read != expected) comparison.differences.push_back({address, expected, read});
    };
    // The viewer's form for the EEPROM, which reads every answer; then the register tool's
    // image, which ends the special mode.
    std::optional<sequences::EepromContents> cells;
    if (eeprom) {
        sequences::SequenceLink eepromLink{module, kProbeviewExchange, context.clock(),
                                           sequences::SilentObserver()};
        cells = sequences::ReadEeprom(eepromLink);
        if (!cells) return std::nullopt;
    }
    sequences::SequenceLink imageLink{module, kRegwrightExchange, context.clock(),
                                      sequences::SilentObserver()};
    const auto image = sequences::ReadImage(imageLink);
    if (!image) return std::nullopt;
    for (std::size_t i = kFirstConfigIndex; i < image->size(); ++i) {
        compare(kImageRegisters[i], file[i], (*image)[i]);
    }
    for (std::size_t k = 0; cells && k < kConfigRegisterCount; ++k) {
        compare(sequences::ConfigurationCell(k), file[kFirstConfigIndex + k],
                cells->configuration[k]);
    }
    return comparison;
}

void PrintText(CliContext& context, const std::string& serial, const Comparison& comparison) {
    const std::string name = PrintableText(serial);
    for (const auto& difference : comparison.differences) {
        context.Out(name + "  " + RegisterByte(difference.address) + "  expected " +
                    RegisterByte(difference.expected) + "  read " + RegisterByte(difference.read));
    }
    const std::size_t count = comparison.differences.size();
    context.Out(name + ": " +
                (count == 0
                     ? "OK"
                     : std::to_string(count) + (count == 1 ? " difference" : " differences")));
}

void PrintJson(CliContext& context, const std::string& serial, const Comparison& comparison) {
    std::vector<JsonObject> differences;
    for (const auto& difference : comparison.differences) {
        differences.push_back(RegisterEntry(difference.address, difference.read)
                                  .Add("expected", difference.expected));
    }
    context.Out(JsonEvent("verify")
                    .Add("serial", serial)
                    .Add("outcome", differences.empty() ? "ok" : "fail")
                    .Add("compared", comparison.compared)
                    .Add("differences", differences)
                    .Text());
}

int VerifyModule(CliContext& context, const Invocation& invocation, const RegisterImage& file,
                 const std::string& serial) {
    int status = kExitOk;
    auto module = OpenModuleForCommand(context, serial, status);
    if (!module) return status;
    const auto session = ClaimForCommand(context, *module, serial, invocation, status);
    if (!session) return status;
    const auto comparison = Compare(context, *module, file, invocation.eeprom);
    if (!comparison) return ReportNoAnswer(context, serial);
    if (invocation.json) {
        PrintJson(context, serial, *comparison);
    } else {
        PrintText(context, serial, *comparison);
    }
    return comparison->differences.empty() ? kExitOk : kExitPartialFailure;
}

// Of two modules' statuses, the one a script must hear: a module in use (try again), one
// that did not answer, one not attached, then one that differs.
int Graver(int a, int b) {
    constexpr int kOrder[] = {kExitBusy, kExitIoError, kExitNoSuchModule, kExitPartialFailure};
    for (const int status : kOrder) {
        if (a == status || b == status) return status;
    }
    return std::max(a, b);
}

}  // namespace

int RunVerify(CliContext& context, const Invocation& invocation) {
    int status = kExitOk;
    const auto file =
        LoadConfigFile(context, invocation.operands[0], status, ReadingOf(invocation));
    if (!file) return status;
    for (auto serial = invocation.operands.begin() + 1; serial != invocation.operands.end();
         ++serial) {
        if (context.Interrupted()) {
            // The modules left unchecked are named: none of them may pass for verified.
            std::string unchecked;
            for (; serial != invocation.operands.end(); ++serial) {
                unchecked += (unchecked.empty() ? "" : ", ") + PrintableText(*serial);
            }
            context.Error("interrupted; not verified: " + unchecked);
            return kExitInterrupted;
        }
        if (!context.KeepRunning()) break;
        status = Graver(status, VerifyModule(context, invocation, *file, *serial));
    }
    return status;
}

}  // namespace tiltrix::cli
