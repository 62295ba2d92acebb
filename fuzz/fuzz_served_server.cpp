// The server's side of the served protocol: any bytes from a client. Every answer is a
// line the client can take, which reads back as the message it was made from.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/in_process_server.h"

using tiltrix::fuzz::Check;
namespace served = tiltrix::served;

namespace {

void CheckAnswer(const served::Line& answer) {
    const std::string text = served::EncodeLine(answer);
    Check(text.size() <= served::kMaxLineLength + 1, "an answer fits a line");
    const auto decoded = served::DecodeLine(std::string_view(text).substr(0, text.size() - 1));
    Check(decoded && *decoded == answer, "an answer reads back as itself");
    Check(answer.verb == served::verb::kOk || answer.verb == served::verb::kError,
          "an answer is OK or ERR");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    tiltrix::fuzz::InProcessServer server;
    served::LineFramer framer;
    for (const auto piece : tiltrix::fuzz::Pieces(std::span(data + 1, size - 1), data[0])) {
        framer.Append(std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
        while (const auto text = framer.Next()) {
            const auto request = served::DecodeLine(*text);
            if (!request) return 0;  // the server hangs up
            const auto answers = server.Answer(*request);
            for (const auto& answer : answers) CheckAnswer(answer);
            // A READ may wait, a CANCEL answers through its READ and a STOP is not taken
            // here; every other request is answered at once, before the reads it let finish.
            const std::string_view verb = request->verb;
            if (verb != served::verb::kRead && verb != served::verb::kCancel &&
                verb != served::verb::kStop) {
                Check(!answers.empty() && answers.front().sequence == request->sequence,
                      "a request is answered at once under its own number");
            }
        }
        if (framer.Overflowed()) return 0;
    }
    return 0;
}
