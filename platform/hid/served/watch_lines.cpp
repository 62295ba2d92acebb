/*
 * Follows one watch connection as a small state machine: the answer to WATCH must come first, and
 * only then are CHANGED notices accepted. The last count is kept so that losing the server can be
 * reported.
 */
#include "platform/hid/served/watch_lines.h"

#include <limits>
#include <optional>

namespace tiltrix::served {
namespace {

constexpr std::uint32_t kWatchSequence = 1;
constexpr std::uint64_t kMaxInterfaceCount = std::numeric_limits<std::uint32_t>::max();

std::optional<std::uint64_t> InterfaceCount(const Line& line) {
    if (line.arguments.size() != 1) return std::nullopt;
    return DecodeNumber(line.arguments[0], kMaxInterfaceCount);
}

}  // namespace

Line WatchRequest() {
    return {std::string(verb::kWatch), kWatchSequence, {}};
}

bool WatchLines::Take(const Line& line, const std::function<void()>& notify) {
    const auto count = InterfaceCount(line);
    if (!count) return false;
    if (!acknowledged_ && line.verb == verb::kOk && line.sequence == kWatchSequence) {
        acknowledged_ = true;
        servedInterfaces_ = *count;
        // A server with no interfaces brings no news, so a count of 0 stays silent even when
        // announcing.
        if (announce_ && *count > 0) notify();
        return true;
    }
    if (acknowledged_ && line.verb == verb::kChanged && line.sequence == 0) {
        servedInterfaces_ = *count;
        notify();
        return true;
    }
    return false;
}

void WatchLines::Dropped(const std::function<void()>& notify) {
    if (servedInterfaces_ > 0) notify();
    servedInterfaces_ = 0;
    // Lets the same object take the answer to a fresh WATCH on the next connection.
    acknowledged_ = false;
}

}  // namespace tiltrix::served
