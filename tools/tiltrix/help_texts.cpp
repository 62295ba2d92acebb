#include "tools/tiltrix/help_texts.h"

#include <array>

namespace tiltrix::cli {
namespace {

struct CommandText {
    std::string_view name;
    std::string_view synopsis;
    std::string_view description;
};

constexpr std::array<CommandText, 9> kCommands{{
    {"list", "tiltrix list [--json]",
     "Lists every attached module, real and virtual: serial, family, and whether it\n"
     "answers a register read, or which program it is in use by."},
    {"show", "tiltrix show SERIAL [--json] [--wait-busy SECONDS]",
     "Shows what Regwright and Probeview show of the module: the 13 registers, the\n"
     "settings they hold, offset and gain per axis, and the status bits."},
    {"write", "tiltrix write SERIAL FILE.cfg [--eeprom] [--wait-busy SECONDS]",
     "Writes the configuration of FILE.cfg into the module's working registers (or its\n"
     "EEPROM with --eeprom), as Regwright's Write does, then reads every register back\n"
     "and prints OK or Fault for it. Exit status 0 only when every register checks out."},
    {"save", "tiltrix save SERIAL FILE.cfg [--wait-busy SECONDS]",
     "Saves the module's configuration as FILE.cfg, byte for byte as Regwright saves it."},
    {"program", "tiltrix program FILE.cfg [--all | --watch] [--wait-busy SECONDS]",
     "Programs the project FILE.cfg into the EEPROM of the first module attached, checks\n"
     "it and prints one line \"SN: <serial>   C: Ok|Fail\", as Flashline does.\n"
     "  --all    every attached module at once, one worker each\n"
     "  --watch  every module attached now and each one plugged in later, until\n"
     "           interrupted (Ctrl+C)\n"
     "A module in use by another program is left alone and counts as failed.\n"
     "A count follows at the end; the exit status is 75 when any module was in use,\n"
     "else 1 when any module failed."},
    {"selftest", "tiltrix selftest SERIAL [--wait-busy SECONDS]",
     "Runs the sensor's self test 0, as Regwright's \"Selftest 0\" does. Exit status 1\n"
     "when the test fails."},
    {"reset", "tiltrix reset SERIAL [--wait-busy SECONDS]",
     "Resets the sensor, which reloads its working registers from the EEPROM, as\n"
     "Regwright's \"Soft Reset\" does."},
    {"record", "tiltrix record SERIAL --seconds N [--out FILE] [--format csv|log]",
     "Records every reading of the module, one each 8 ms, for N seconds, to FILE or to\n"
     "standard output. csv: UTF-8 with the header time,x,y,z (seconds with milliseconds);\n"
     "log: Analyser's log format (UTF-16LE). At the end it prints the readings taken, the\n"
     "measured rate and the readings lost."},
    {"help", "tiltrix help [COMMAND]", "Shows this help, or a command's."},
}};

const CommandText* Find(std::string_view command) {
    for (const auto& text : kCommands) {
        if (text.name == command) return &text;
    }
    return nullptr;
}

}  // namespace

std::string GeneralHelp() {
    std::string help =
        "tiltrix: the Tiltrix suite from the command line.\n"
        "\n"
        "usage:\n";
    for (const auto& text : kCommands) help += "  " + std::string(text.synopsis) + "\n";
    help +=
        "\n"
        "Each command has its own help: tiltrix COMMAND --help.\n"
        "Modules are found as the windowed tools find them, virtual modules of a running\n"
        "tiltrix-sim included.\n"
        "\n"
        "One program at a time talks to a module's registers. A module that another\n"
        "program (a tool's window, another tiltrix) is using is waited for a second; then\n"
        "tiltrix says who uses it and leaves it alone. --wait-busy SECONDS waits up to that\n"
        "long instead (0: not at all). record reads only the module's readings and needs\n"
        "no turn.\n"
        "\n"
        "Exit status: 0 done, 1 a module or register failed its check, 64 wrong usage,\n"
        "69 no such module, 74 a module did not answer or a file could not be read or\n"
        "written, 75 a module was in use by another program (try again later).\n";
    return help;
}

std::string CommandHelp(std::string_view command) {
    const CommandText* text = Find(command);
    if (!text) return {};
    return "usage: " + std::string(text->synopsis) + "\n\n" + std::string(text->description) + "\n";
}

std::string CommandSynopsis(std::string_view command) {
    const CommandText* text = Find(command);
    return text ? "usage: " + std::string(text->synopsis) : std::string();
}

}  // namespace tiltrix::cli
