#pragma once

namespace tiltrix::sampling {
class Sampler;
}

namespace tiltrix::cli {

// Ctrl+C, and the system's other requests to end (SIGTERM; Ctrl+Break or a closing console
// window on Windows), as the running command hears them: a recording ends after its tick, a
// program run is finished (or, at a second Ctrl+C, aborted); one beyond what the command
// answers ends the program at once, as if no handler were there. Installed while it lives;
// main() holds it until the command has ended.
class InterruptHandling {
public:
    InterruptHandling();
    ~InterruptHandling();
    InterruptHandling(const InterruptHandling&) = delete;
    InterruptHandling& operator=(const InterruptHandling&) = delete;
};
// How many have come so far.
int InterruptCount();
// How many the running command answers itself.
void AnswerInterrupts(int count);
// The recording that an interrupt stops before its next tick, or none.
void AnnounceSampler(sampling::Sampler* sampler);
// Called by the system's handler for each one: counts it and stops a running recording.
// False when it is beyond what the command answers.
bool CountInterrupt();

}  // namespace tiltrix::cli
