// tiltrix-sim's command line: any words. Each gives exactly one outcome; a request it
// makes travels unchanged, and the server never finds it malformed: what is wrong with
// an argument is said where it is typed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/in_process_server.h"
#include "simulator/server/module_roster.h"
#include "tools/tiltrix-sim/command_line.h"

using tiltrix::fuzz::Check;
namespace served = tiltrix::served;

namespace {

// Takes a request as the command line built it, checks that it can be sent, then has a server
// answer it in-process.
void CheckRequest(const served::Line& request) {
    for (const auto& argument : request.arguments) {
        Check(served::IsToken(argument), "every argument travels as it was typed");
    }
    const std::string text = served::EncodeLine(request);
    Check(text.size() <= served::kMaxLineLength + 1, "a request fits a line");
    // The server is new for each request, so no earlier input can influence the answer and a
    // failing input reproduces alone.
    tiltrix::fuzz::InProcessServer server;
    for (const auto& answer : server.Answer(request)) {
        // Other errors are allowed, since a well-formed request may still be refused. The reason
        // is looked at only when the answer is not OK.
        Check(answer.verb == served::verb::kOk ||
                  !served::ErrorReason(answer).starts_with("malformed"),
              "the server never finds a request of the command line malformed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto words =
        tiltrix::fuzz::ArgumentWords(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto parsed = tiltrix::simtool::ParseCommandLine(words);
    // Each outcome counts as 1, so a sum of 0 means the words were silently dropped and 2 or more
    // that the result is ambiguous. An error counts by its text, so a refusal without a message
    // would fail here too.
    const int outcomes = int{parsed.help} + int{parsed.version} + int{parsed.serve.has_value()} +
                         int{parsed.control.has_value()} + int{!parsed.error.empty()};
    Check(outcomes == 1, "a command line gives exactly one outcome");
    if (parsed.control) CheckRequest(parsed.control->request);
    if (parsed.serve) {
        Check(parsed.serve->options.modules <= tiltrix::sim::kMaxServedModules,
              "no more modules than a server holds");
        // Checked on the parsed options alone; no server is started for them.
        for (const auto& serial : parsed.serve->options.serials) {
            Check(served::IsToken(serial) && serial.size() <= tiltrix::sim::kMaxServedSerialLength,
                  "every serial is one the server takes");
        }
    }
    return 0;
}
