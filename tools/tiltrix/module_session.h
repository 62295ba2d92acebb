#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "modulelink/module_device.h"
#include "modulelink/session_claim.h"
#include "regmodel/config_values_reader.h"
#include "regmodel/register_image.h"
#include "tools/tiltrix/cli_context.h"
#include "tools/tiltrix/command_line.h"

namespace tiltrix::cli {

// Opens the module with this serial for a subcommand. When it is not attached or cannot
// be opened, says so on standard error and gives nothing; `status` then holds the exit
// status.
std::optional<ModuleDevice> OpenModuleForCommand(CliContext& context, const std::string& serial,
                                                 int& status);

// Why a module's work ended without a value, as a "message" says it.
inline constexpr char kNoAnswerText[] = "the module does not answer";

// Says that the module left an exchange unanswered; gives the exit status for it.
int ReportNoAnswer(CliContext& context, const std::string& serial);

// The name other programs see while tiltrix holds a module.
inline constexpr char kProgramName[] = "tiltrix";

// How long the command waits for a module another program drives: --wait-busy, or the
// short while.
std::chrono::milliseconds SessionWait(const Invocation& invocation);

// The module's session for the command's exchanges, waited for as the command says or until
// the user interrupts. When another program keeps it, the module cannot hold one or the user
// interrupted, says so on standard error and gives nothing; `status` then holds kExitBusy,
// kExitIoError or kExitInterrupted.
std::optional<ModuleSession> ClaimForCommand(CliContext& context, ModuleDevice& module,
                                             const std::string& serial,
                                             const Invocation& invocation, int& status);

// That the user interrupted the work on the module before anything was written to it, while
// it waited for the module when `claim` is busy: "Module TX2 is in use by calibration
// (process 4711); the wait for it was interrupted; nothing was written to it". The serial in
// UTF-8; the text printable.
std::string InterruptedText(const std::string& serial, const ModuleSessionClaim& claim);
// Says so on standard error; gives the exit status for it.
int ReportInterrupted(CliContext& context, const std::string& serial,
                      const ModuleSessionClaim& claim);

// Says who keeps the module; gives the exit status for it.
int ReportInUse(CliContext& context, const std::string& serial,
                const std::optional<hid::SessionHolder>& holder);

// The eleven configuration values of a .cfg file, in image positions 2 to 12. Every command
// that reads a configuration file reads it here. Strictly (the default) a line that the
// windows would read as something other than what it says is refused; leniently the file is
// read exactly as Flashline reads it. A file that cannot be read, has an empty line before
// the eleventh or holds fewer than eleven lines is refused either way. A refusal is told on
// standard error with the file's name and the line; `status` then holds the exit status.
std::optional<RegisterImage> LoadConfigFile(CliContext& context, const std::string& path,
                                            int& status,
                                            ConfigReading reading = ConfigReading::Strict);

// How the command reads its configuration file: --lenient or strictly.
ConfigReading ReadingOf(const Invocation& invocation);

}  // namespace tiltrix::cli
