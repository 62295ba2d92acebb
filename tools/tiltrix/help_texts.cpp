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
    {"write", "tiltrix write SERIAL FILE.cfg [--eeprom] [--lenient] [--wait-busy SECONDS]",
     "Writes the configuration of FILE.cfg into the module's working registers (or its\n"
     "EEPROM with --eeprom), as Regwright's Write does, then reads every register back\n"
     "and prints OK or Fault for it. Exit status 0 only when every register checks out.\n"
     "As in Regwright, the file is opened into the settings and the bytes are composed\n"
     "from them, so what no setting holds comes from the module, not the file: a first\n"
     "line C3 (interrupt mode 11, which has no setting) is written as 03 to a module in\n"
     "mode 0; register 0x14 keeps the module's bits 7 to 5 (and its range or bandwidth\n"
     "for the codes 11 and 7); register 0x15 is written 80 or C0. tiltrix program writes\n"
     "the file's bytes as they are.\n"
     "The file is read as tiltrix program reads it: strictly, or with --lenient as\n"
     "Flashline does."},
    {"save", "tiltrix save SERIAL FILE.cfg [--wait-busy SECONDS]",
     "Saves the module's configuration as FILE.cfg, byte for byte as Regwright saves it."},
    {"program", "tiltrix program FILE.cfg [SERIAL... | --all | --watch [--count N]] [OPTIONS]",
     "Programs the project FILE.cfg into the EEPROM of the first module attached, checks\n"
     "it and prints one line \"SN: <serial>   C: Ok|Fail\", as Flashline does.\n"
     "  SERIAL...       the modules with these serials, at once; when one is not\n"
     "                  attached, none is programmed (exit status 69)\n"
     "  --all           every attached module at once, one worker each\n"
     "  --watch         every module attached now and each one plugged in later, until\n"
     "                  interrupted (Ctrl+C). A module pulled and plugged in again, however\n"
     "                  quickly, is programmed again; a pulled module is told as\n"
     "                  \"SN: <serial>   removed\". Modules plugged in during a run have\n"
     "                  theirs when it is over.\n"
     "  --count N       with --watch: stop once N modules have had their run\n"
     "  --json          one JSON object a line, each with \"schema\", \"event\" and\n"
     "                  \"serial\": added (with \"family\", --watch only), started, result,\n"
     "                  removed (--watch only); a result has \"outcome\": ok, fail, busy or\n"
     "                  aborted, for a failed check \"mismatch\" with the first differing\n"
     "                  register's \"address\", the value \"expected\" and the value \"read\",\n"
     "                  and a \"message\" when it did not go through. Last a summary with\n"
     "                  \"count\", \"ok\", \"failed\", \"busy\" and \"aborted\".\n"
     "  --results FILE  appends to FILE one line per programmed module: its result object\n"
     "                  with \"time\" (UTC, ISO 8601), \"host\", \"file\" and the eleven\n"
     "                  \"registers\" programmed ([{\"address\":11,\"value\":5},...]). Each\n"
     "                  line is on the disk before the module's result is printed; a line\n"
     "                  that cannot be written ends the command (exit status 74).\n"
     "  --lenient       reads FILE exactly as Flashline does\n"
     "  --wait-busy SECONDS  waits up to that long for a module another program uses\n"
     "FILE is read strictly: a line that Flashline would read as something other than\n"
     "what it says is refused with its number and what is wrong: a lower-case digit (0a\n"
     "gives 00), a character that is no hexadecimal digit (GG gives 00), one digit alone\n"
     "(7 gives 70), a byte-order mark, a third character right after the two digits, an\n"
     "8-bit file, or a value after the eleventh line. A remark after the two digits and a\n"
     "blank is fine. With --lenient such characters count as 0, as Flashline counts them.\n"
     "Ctrl+C lets the runs under way finish, then ends. A second Ctrl+C aborts them: EEPROM\n"
     "writing is turned off, each module stopped between its first and last cell is named\n"
     "as partly written (on standard output too), and the exit status is 130.\n"
     "A module in use by another program is left alone and counts as failed; so does a\n"
     "module that does not answer or is pulled during its run. A count follows at the end;\n"
     "the exit status is 75 when any module was in use, else 1 when any module failed."},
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
        "69 no such module, 74 a module did not answer (for program: 1, as for any module\n"
        "whose run failed) or a file could not be read or written, 75 a module was in use\n"
        "by another program (try again later), 130 program aborted by a second Ctrl+C.\n";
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
