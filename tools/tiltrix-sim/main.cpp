// tiltrix-sim: virtual modules for every tool of this user, without hardware.
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "suite_version.h"
#include "tools/tiltrix-sim/command_line.h"
#include "tools/tiltrix-sim/control_client.h"
#include "tools/tiltrix-sim/serve_command.h"
#include "tools/tiltrix-sim/tool_messages.h"

namespace {

int Run(const std::vector<std::string>& words) {
    using namespace tiltrix::simtool;
    const ParsedCommand parsed = ParseCommandLine(words);
    if (parsed.help) {
        std::fputs(kUsage, stdout);
        return kExitSuccess;
    }
    if (parsed.version) {
        std::printf("%s %s\n", kProgramName, tiltrix::kSuiteVersion);
        return kExitSuccess;
    }
    if (parsed.serve) return RunServeCommand(*parsed.serve);
    if (parsed.control) return RunControlCommand(*parsed.control);
    Complain(parsed.error);
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

}  // namespace

// A list or a message that did not reach its file is a failure, not a success: a script
// that reads the output must not take an empty file for "no modules".
int main(int argc, char** argv) {
    using namespace tiltrix::simtool;
    const int status = Run({argv + 1, argv + argc});
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    const int error = errno != 0 ? errno : EIO;
    Complain("cannot write standard output: " +
             std::error_code(error, std::generic_category()).message());
    return kExitOutputFailed;
}
