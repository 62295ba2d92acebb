// The suite's programs as the tests run them, on every system.
#include "platform/testing/child_process.h"
#include "simulator/server/tests/sim_test_support.h"

namespace tiltrix::sim::test_support {

std::string AsLines(std::string text) {
#ifdef _WIN32
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
#endif
    return text;
}

ToolRun RunTool(const std::vector<std::string>& arguments) {
    return RunProgram(TILTRIX_SIM_PROGRAM, arguments);
}

ToolRun RunProgram(std::string program, const std::vector<std::string>& arguments) {
    tiltrix::test_support::ChildProcess child(program, arguments);
    // Both outputs to their end, which comes when the program (and anything it left
    // running, which lets go of them) is done with them.
    const auto ending = child.Wait(kProcessLimit);
    if (!ending) child.Kill();
    ToolRun run;
    run.exitCode = ending && ending->exited ? ending->status : -1;
    run.out = AsLines(child.Output());
    run.err = AsLines(child.Errors());
    return run;
}

ServeProcess::ServeProcess(const std::vector<std::string>& arguments) {
    std::vector<std::string> serve{"serve"};
    serve.insert(serve.end(), arguments.begin(), arguments.end());
    process_ = std::make_unique<tiltrix::test_support::ChildProcess>(TILTRIX_SIM_PROGRAM, serve);
}

ServeProcess::~ServeProcess() {
    Kill();
}

void ServeProcess::Kill() {
    if (!process_) return;
    process_->Kill();
    process_->Wait(kProcessLimit);
    process_.reset();
}

std::optional<int> ServeProcess::AwaitExit(std::chrono::milliseconds limit) {
    if (!process_) return std::nullopt;
    const auto ending = process_->Wait(limit);
    if (!ending) return std::nullopt;
    process_.reset();
    return ending->exited ? ending->status : -1;
}

}  // namespace tiltrix::sim::test_support
