// tiltrix-sim: virtual modules for every tool of this user, without hardware.
#include <cstdio>
#include <string>
#include <vector>

#include "suite_version.h"
#include "tools/tiltrix-sim/command_line.h"
#include "tools/tiltrix-sim/control_client.h"
#include "tools/tiltrix-sim/serve_command.h"
#include "tools/tiltrix-sim/tool_messages.h"

int main(int argc, char** argv) {
    using namespace tiltrix::simtool;
    const std::vector<std::string> words(argv + 1, argv + argc);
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
