#pragma once

#include <chrono>

// The time limits between the simulator and the tools, in one place because each side's
// limit only makes sense next to the other's.
namespace tiltrix::served {

// How long a tool waits for the simulator beyond the time limit of the call itself. A
// live simulator answers within a millisecond; the margin only keeps a hung or stopped
// one from freezing a tool.
inline constexpr std::chrono::milliseconds kAnswerMargin{500};

// tiltrix-sim's wait for the answer to a control command. A stop is confirmed only once
// the socket is gone and a new server may start, which the server waits for at most
// kStopConfirmLimit.
inline constexpr std::chrono::milliseconds kControlAnswerLimit{3000};
inline constexpr std::chrono::milliseconds kStopConfirmLimit{2000};

// How long `tiltrix-sim start` waits for the background server to answer.
inline constexpr std::chrono::milliseconds kStartLimit{10000};

// How long the server lets a line wait to be sent to a tool that does not read; the
// connection is closed after that.
inline constexpr std::chrono::milliseconds kServerSendLimit{1000};

// How often the server looks again for a report that a waiting READ can take. The
// simulated module queues reports with the time they become available, not with a
// signal, so a waiting read looks again at this pace.
inline constexpr std::chrono::milliseconds kPendingReadInterval{2};

// How often a tool on Windows looks for a simulator that has started: a named pipe that
// appears tells nobody, so a tool without a server asks again at this pace.
inline constexpr std::chrono::milliseconds kServerLookInterval{1000};

}  // namespace tiltrix::served
