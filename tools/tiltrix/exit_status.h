#pragma once

namespace tiltrix::cli {

// The conventional exit statuses of command-line programs.
inline constexpr int kExitOk = 0;
inline constexpr int kExitPartialFailure = 1;  // some module or register did not check out
inline constexpr int kExitUsage = 64;
inline constexpr int kExitNoSuchModule = 69;
inline constexpr int kExitIoError = 74;
inline constexpr int kExitBusy = 75;  // another program drives the module; try again later
// The reader of standard output went away (a closed pipe): what a shell reports for a
// program that SIGPIPE ended, 128 + 13, though tiltrix ends by itself.
inline constexpr int kExitOutputClosed = 141;
inline constexpr int kExitInterrupted = 130;  // the user aborted the work (128 + SIGINT)

}  // namespace tiltrix::cli
