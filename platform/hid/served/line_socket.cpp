/*
 * Carries protocol lines over a ByteStream, each wait bounded by a deadline. Going out, a line is
 * encoded once and pushed piece by piece until all of it has left. Coming in, chunks go into the
 * framer, and NextLine cuts them into lines and decodes them, so a chunk may hold several lines or
 * part of one. Both receiving methods share the framer and closed_, so they belong to one thread,
 * while sending touches only sendFailed_ and the stream.
 */
#include "platform/hid/served/line_socket.h"

#include <array>
#include <chrono>

namespace tiltrix::served {
namespace {

constexpr std::size_t kReceiveChunk = 4096;

}  // namespace

LineSocket::LineSocket(StreamHandle socket) : stream_(std::move(socket)) {
    closed_ = !stream_.IsOpen();
    sendFailed_ = closed_;
}

bool LineSocket::Send(const Line& line, Deadline deadline) {
    if (sendFailed_) return false;
    const std::string text = EncodeLine(line);
    std::size_t sent = 0;
    for (;;) {
        const auto left = stream_.Push(std::string_view(text).substr(sent));
        if (!left) break;
        // Push may take only part: of a 100-byte line it may take 60, and the next turn offers the
        // remaining 40 from offset 60.
        sent += *left;
        if (sent == text.size()) return true;
        const auto woke = stream_.Wait(false, true, PollTimeoutUntil(deadline)).what;
        if (woke == ByteStream::Woke::Failed) break;
        // TimedOut alone does not end the send, since an interrupted wait reports it too; only the
        // clock decides.
        if (woke == ByteStream::Woke::TimedOut && std::chrono::steady_clock::now() >= deadline) {
            break;
        }
    }
    sendFailed_ = true;
    return false;
}

LineSocket::Fill LineSocket::FillOnce() {
    std::array<char, kReceiveChunk> chunk;
    std::size_t got = 0;
    switch (stream_.Receive(chunk, got)) {
        case ByteStream::Took::Got:
            framer_.Append(std::string_view(chunk.data(), got));
            return Fill::Got;
        case ByteStream::Took::Empty:
            return Fill::Empty;
        case ByteStream::Took::Closed:
            break;
    }
    return Fill::Closed;
}

// An empty result has two meanings: with `broken` untouched, more bytes are needed; with it set, a
// line did not decode or the framer overflowed, and the callers close for good.
std::optional<Line> LineSocket::NextLine(bool& broken) {
    if (auto text = framer_.Next()) {
        auto line = DecodeLine(*text);
        if (!line) broken = true;
        return line;
    }
    if (framer_.Overflowed()) broken = true;
    return std::nullopt;
}

LineSocket::Received LineSocket::Receive(Line& line, Deadline deadline, hid::NoticeWaitable wake) {
    for (;;) {
        bool broken = false;
        if (auto next = NextLine(broken)) {
            line = std::move(*next);
            return Received::Line;
        }
        if (broken) closed_ = true;
        if (closed_) return Received::Closed;

        // What has arrived already is taken before waiting.
        const Fill filled = FillOnce();
        if (filled == Fill::Closed) closed_ = true;
        // Got goes back to the framer, which may now hold a whole line; Closed goes back to the
        // check above, which ends the call.
        if (filled != Fill::Empty) continue;

        const std::array<hid::NoticeWaitable, 1> others{wake};
        const auto woke = stream_.Wait(true, false, PollTimeoutUntil(deadline),
                                       wake == hid::kNoNoticeWaitable
                                           ? std::span<const hid::NoticeWaitable>()
                                           : std::span<const hid::NoticeWaitable>(others));
        switch (woke.what) {
            case ByteStream::Woke::Stream:
                continue;
            case ByteStream::Woke::Other:
                return Received::Woken;
            case ByteStream::Woke::Failed:
                closed_ = true;
                // The next turn sees closed_ and returns Closed.
                continue;
            case ByteStream::Woke::TimedOut:
                if (std::chrono::steady_clock::now() >= deadline) return Received::TimedOut;
                continue;
        }
    }
}

bool LineSocket::ReceiveAvailable(std::vector<Line>& lines) {
    for (;;) {
        bool broken = false;
        while (auto next = NextLine(broken)) lines.push_back(std::move(*next));
        if (broken) closed_ = true;
        if (closed_) return false;
        switch (FillOnce()) {
            case Fill::Got:
                break;
            case Fill::Empty:
                return true;
            case Fill::Closed:
                // This leaves only the switch; the next turn hands out what the framer still holds
                // and then returns false.
                closed_ = true;
                break;
        }
    }
}

}  // namespace tiltrix::served
