#pragma once

#include <optional>
#include <string>

#include "modulelink/module_device.h"
#include "regmodel/register_image.h"
#include "tools/tiltrix/cli_context.h"

namespace tiltrix::cli {

// Opens the module with this serial for a subcommand. When it is not attached or cannot
// be opened, says so on standard error and gives nothing; `status` then holds the exit
// status.
std::optional<ModuleDevice> OpenModuleForCommand(CliContext& context, const std::string& serial,
                                                 int& status);

// Says that the module left an exchange unanswered; gives the exit status for it.
int ReportNoAnswer(CliContext& context, const std::string& serial);

// The eleven configuration values of a .cfg file, in image positions 2 to 12. A file that
// cannot be read, has an empty line before the eleventh or holds fewer than eleven lines
// is refused with a message naming it; `status` then holds the exit status.
std::optional<RegisterImage> LoadConfigFile(CliContext& context, const std::string& path,
                                            int& status);

}  // namespace tiltrix::cli
