// tiltrix record: the data logger's sampling without the window.
#include <cstdio>
#include <ctime>
#include <fstream>

#include "tools/tiltrix/commands.h"
#include "tools/tiltrix/exit_status.h"
#include "tools/tiltrix/module_session.h"
#include "tools/tiltrix/record_format.h"
#include "tools/tiltrix/sampling_loop.h"

namespace tiltrix::cli {

int RunRecord(CliContext& context, const Invocation& invocation) {
    const std::string& serial = invocation.operands[0];
    int status = kExitOk;
    auto module = OpenModuleForCommand(context, serial, status);
    if (!module) return status;

    std::ofstream file;
    if (invocation.outFile) {
        file.open(*invocation.outFile, std::ios::binary | std::ios::trunc);
        if (!file) {
            context.Error(*invocation.outFile + ": the file cannot be created");
            return kExitIoError;
        }
    }
    auto write = [&](const std::string& bytes) {
        if (file.is_open()) {
            file << bytes;
        } else {
            context.OutBytes(bytes);
        }
    };
    if (invocation.format == RecordFormat::Csv) write(CsvHeader());

    const auto duration = std::chrono::duration_cast<Clock::Duration>(
        std::chrono::duration<double>(*invocation.seconds));
    const auto result = RunSamplingLoop(
        *module, context.clock(), duration,
        [&](Clock::Duration at, const AccelSample& sample) {
            write(invocation.format == RecordFormat::Csv
                      ? CsvLine(at, sample)
                      : LogLine(CalendarSeconds(context.clock().CalendarNow()), sample));
        },
        context.keepRunning);
    if (file.is_open()) {
        file.flush();
        if (!file) {
            context.Error(*invocation.outFile + ": the readings cannot be written");
            return kExitIoError;
        }
    }

    const std::string summary = RecordSummary(result);
    if (file.is_open()) {
        context.Out(summary);
    } else {
        context.Note(summary);
    }
    if (result.moduleFailed) return ReportNoAnswer(context, serial);
    return kExitOk;
}

}  // namespace tiltrix::cli
