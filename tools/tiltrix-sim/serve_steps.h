#pragma once

#include <optional>
#include <string>

#include "simulator/server/sim_server.h"
#include "tools/tiltrix-sim/command_line.h"

namespace tiltrix::simtool {

// The background server tells the waiting command how its start went: this for success,
// or the reason it could not start.
inline constexpr char kReady[] = "\n";

// The modules first, so the first tool to connect finds them all; then the socket. The
// reason when the server cannot start.
std::optional<std::string> Prepare(sim::SimServer& server, const ServeOptions& options);
// Said once, as the server starts: a socket away from its usual place is hard to guess.
void ReportDetour(const sim::SimServer& server);
// Whether a server of this user answers now.
bool ServerAnswers();
// What `start` says once the background server answers, or why it failed, from what the
// background process reported (nothing when it said nothing in time).
int FinishStart(const ServeOptions& options, const std::optional<std::string>& reported);

// Stops `server` on the signals (POSIX) or console events (Windows) that ask a program to
// end, until the server is no longer there to stop.
void StopOnSignals(sim::SimServer& server);
void StopOnSignalsEnd();

// Serves in a process of its own and returns once that server answers.
int StartInBackground(const ServeOptions& options);
// In a process that StartInBackground started in the manner of its system: serves and
// gives the exit code. Nothing in any other process.
std::optional<int> ServeIfBackground(const ServeOptions& options);

}  // namespace tiltrix::simtool
