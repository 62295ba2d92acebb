#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/hid/served/served_protocol.h"

namespace tiltrix::simtool {

struct ServeOptions {
    std::size_t modules = 1;
    std::vector<std::string> serials;  // for the first modules; the others get free ones
    bool pointrix = false;
};

struct ServeCommand {
    bool background = true;  // start; serve stays in the foreground
    ServeOptions options;
};

// A request to the running server, and what to print of its answer.
struct ControlCommand {
    enum class Output { Nothing, Serial, ModuleList };
    served::Line request;
    Output output = Output::Nothing;
};

struct ParsedCommand {
    std::optional<ServeCommand> serve;
    std::optional<ControlCommand> control;
    bool help = false;
    bool version = false;
    std::string error;  // when the words make no command
};

// The words after the program name.
ParsedCommand ParseCommandLine(std::span<const std::string> words);

extern const char* const kUsage;

}  // namespace tiltrix::simtool
