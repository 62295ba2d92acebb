/*
 * Holds the wording of the command-line help in one constant table and builds three kinds of text
 * from it. The general help walks the whole table for its usage lines and adds fixed paragraphs
 * around them. The help and the synopsis of a single command look their entry up by name through
 * the same search, and an unknown name gives an empty string. Nothing here changes after
 * compilation, so the functions can be called in any order.
 */
#include "tools/tiltrix/help_texts.h"

#include <array>

namespace tiltrix::cli {
namespace {

// The members are views, not copies. That works because they refer to string literals, which last
// as long as the program; a view of a temporary string must not be put here.
struct CommandText {
    // Compared as it stands with what the caller passes, so it has to be exactly the word that
    // selects the command, without the leading "tiltrix".
    std::string_view name;
    // Stored without "usage: ", because CommandHelp and CommandSynopsis put it in front while
    // GeneralHelp indents by two spaces instead. It may contain a line break, as the one for
    // record does; the continuation line then brings its own indentation, since nobody adds it
    // later.
    std::string_view synopsis;
    // Broken into lines by hand, as the text is printed without any wrapping. It ends without a
    // newline, which CommandHelp appends; one at the end here would leave an empty line after the
    // help.
    std::string_view description;
};

// The size is written out and must match the number of entries. One entry too many does not
// compile, but one too few does: it leaves an entry with empty views, which Find would return for
// an empty name and GeneralHelp would show as a blank usage line. The order here is the order of
// the usage lines. The texts also repeat facts that the code decides, such as exit statuses and
// JSON member names, so a change there needs one here: RunWrite, for instance, returns 0 only when
// the module answered and all registers match.
constexpr std::array<CommandText, 11> kCommands{{
    {"list", "tiltrix list [--json]",
     "Lists every attached module, real and virtual: serial, family, and whether it\n"
     "answers a register read, or which program it is in use by.\n"
     "  --json  one object: {\"event\":\"list\",\"modules\":[{\"serial\",\"family\",\n"
     "          \"answers\" (null when in use), \"inUse\":{\"program\",\"process\"}}]}"},
    {"show", "tiltrix show SERIAL [--eeprom] [--json] [--wait-busy SECONDS]",
     "Shows what Regwright and Probeview show of the module: the 13 registers, the\n"
     "settings they hold, offset and gain per axis, and the status bits.\n"
     "  --eeprom  also what the EEPROM holds for them: the cells 0x2B to 0x35 of the\n"
     "            configuration and the offset and gain cells of each axis\n"
     "  --json    one object: {\"event\":\"show\",\"serial\",\"family\",\"registers\",\n"
     "            \"settings\",\"calibration\",\"status\"} and with --eeprom \"eeprom\":\n"
     "            {\"registers\",\"calibration\"}"},
    {"write", "tiltrix write SERIAL FILE.cfg [--eeprom] [--lenient] [--json] [--wait-busy SECONDS]",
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
     "Flashline does.\n"
     "  --json  one object: {\"event\":\"write\",\"serial\",\"target\",\"registers\":\n"
     "          [{\"address\",\"value\" (read back),\"expected\"}],\"outcome\":\"ok\"|\"fail\"}"},
    {"save", "tiltrix save SERIAL FILE.cfg [--json] [--wait-busy SECONDS]",
     "Saves the module's configuration as FILE.cfg, byte for byte as Regwright saves it.\n"
     "  --json  one object: {\"event\":\"save\",\"serial\",\"file\",\"registers\"}"},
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
     "                  removed (--watch only); a result has \"outcome\": ok, fail, busy,\n"
     "                  aborted or unrecorded, for a failed check \"mismatch\" with the first\n"
     "                  differing register's \"address\", the \"value\" read and the value\n"
     "                  \"expected\", and a \"message\" when it did not go through. Last a\n"
     "                  summary with \"count\", \"ok\", \"failed\", \"busy\", \"aborted\" and\n"
     "                  \"unrecorded\".\n"
     "  --results FILE  appends to FILE one line per programmed module: its result object\n"
     "                  with \"time\" (UTC, ISO 8601), \"host\", \"file\" and the eleven\n"
     "                  \"registers\" programmed ([{\"address\":11,\"value\":5},...]). Each\n"
     "                  line is on the disk before the module's result is printed. A line\n"
     "                  that cannot be written (a full disk) is taken back off, its module is\n"
     "                  told as unrecorded (\"C: Unrecorded\"), never as ok, no further module\n"
     "                  is programmed and the exit status is 74. An unfinished line that a run\n"
     "                  cut off left at the end of FILE is removed, and said, before the next.\n"
     "  --lenient       reads FILE exactly as Flashline does\n"
     "  --wait-busy SECONDS  waits up to that long for a module another program uses\n"
     "FILE is read strictly: a line that Flashline would read as something other than\n"
     "what it says is refused with its number and what is wrong: a lower-case digit (0a\n"
     "gives 00), a character that is no hexadecimal digit (GG gives 00), one digit alone\n"
     "(7 gives 70), a byte-order mark, a third character right after the two digits, an\n"
     "8-bit file, or a value after the eleventh line. A remark after the two digits and a\n"
     "blank is fine. With --lenient such characters count as 0, as Flashline counts them.\n"
     "Ctrl+C lets the runs under way finish, then ends; a run still waiting for a module in\n"
     "use stops waiting at once and is aborted with nothing written. A second Ctrl+C aborts\n"
     "the runs: EEPROM writing is turned off, each module stopped between its first and last\n"
     "cell is named as partly written (on standard output too). A watch that Ctrl+C ends\n"
     "between runs ends with the status of its runs.\n"
     "A module in use by another program is left alone and counts as failed; so does a\n"
     "module that does not answer or is pulled during its run. A count follows at the end;\n"
     "the exit status is 130 when any run was aborted, else 74 when a result could not be\n"
     "recorded, else 75 when any module was in use, else 74 when any module did not answer\n"
     "or its run could not be started, else 1 when any module failed its check."},
    {"verify",
     "tiltrix verify FILE.cfg SERIAL... [--eeprom] [--lenient] [--json] [--wait-busy SECONDS]",
     "Reads the configuration registers 0x0B to 0x15 of each module and compares them\n"
     "with FILE.cfg, read as program reads it; writes nothing. Prints each difference\n"
     "(register, value expected, value read), then \"<serial>: OK\" or the number of\n"
     "differences. Exit status 0 when every module matches, 1 when any differs.\n"
     "  --eeprom  the EEPROM cells 0x2B to 0x35 behind them too\n"
     "  --json    one object a module: {\"event\":\"verify\",\"serial\",\"outcome\",\n"
     "            \"compared\",\"differences\":[{\"address\",\"value\" (read),\"expected\"}]}"},
    {"selftest", "tiltrix selftest SERIAL [--json] [--wait-busy SECONDS]",
     "Runs the sensor's self test 0, as Regwright's \"Selftest 0\" does. Exit status 1\n"
     "when the test fails.\n"
     "  --json  one object: {\"event\":\"selftest\",\"serial\",\"outcome\":\"ok\"|\"fail\"}"},
    {"reset", "tiltrix reset SERIAL [--json] [--wait-busy SECONDS]",
     "Resets the sensor, which reloads its working registers from the EEPROM, as\n"
     "Regwright's \"Soft Reset\" does.\n"
     "  --json  one object: {\"event\":\"reset\",\"serial\",\"outcome\":\"ok\"}"},
    {"record",
     "tiltrix record SERIAL --seconds N [--out FILE|-] [--format csv|log] [--time start|unix]\n"
     "                [--json]",
     "Records every reading of the module, one each 8 ms, for N seconds, to FILE or to\n"
     "standard output (also with --out -). csv: UTF-8 with the header time,x,y,z, the\n"
     "time in seconds with milliseconds since the first reading, or with --time unix\n"
     "the wall clock's (seconds since 1970-01-01 UTC); log: Analyser's log format\n"
     "(UTF-16LE). At the end it prints the readings taken, the measured rate and the\n"
     "readings lost: on standard output when the readings go to a file, else on\n"
     "standard error.\n"
     "  --json  with --out FILE: the end as one object {\"event\":\"record\",\"serial\",\n"
     "          \"file\",\"readings\",\"rate\",\"lost\"}"},
    {"wait", "tiltrix wait [SERIAL] [--timeout SECONDS] [--json]",
     "Waits until the module SERIAL, or any module, is attached, and prints its serial.\n"
     "Exit status 0 when it is, 69 when it is not within the time limit (60 seconds\n"
     "unless --timeout says otherwise; 0 looks once), 130 when interrupted.\n"
     "  --json  one object: {\"event\":\"wait\",\"serial\",\"family\"}"},
    {"help", "tiltrix help [COMMAND]", "Shows this help, or a command's."},
}};

// Compares the names one after the other and takes the first that is equal, case included: "save"
// is found at the fourth entry, while "Save" and "sav" give null. The pointer leads into the
// constant table, so it stays valid and nobody has to free it. Callers must test it before use.
const CommandText* Find(std::string_view command) {
    for (const auto& text : kCommands) {
        if (text.name == command) return &text;
    }
    return nullptr;
}

}  // namespace

std::string GeneralHelp() {
    // Made a std::string at once so that the usage lines can be appended to it. The text ends
    // right after "usage:" and its newline, where the first of them follows.
    std::string help =
        "tiltrix: the Tiltrix suite from the command line.\n"
        "\n"
        "usage:\n";
    // The lines come from the table, so a new entry shows up here without further work. The
    // explicit std::string is needed because a literal and a string_view cannot be joined with +.
    // The entry for help, for example, becomes "  tiltrix help [COMMAND]" and a newline.
    for (const auto& text : kCommands) help += "  " + std::string(text.synopsis) + "\n";
    help +=
        "\n"
        "  tiltrix --version\n"
        "\n"
        "Each command has its own help: tiltrix COMMAND --help.\n"
        "Modules are found as the windowed tools find them, virtual modules of a running\n"
        "tiltrix-sim included.\n"
        "\n"
        "One program at a time talks to a module's registers. A module that another\n"
        "program (a tool's window, another tiltrix) is using is waited for a second; then\n"
        "tiltrix says who uses it and leaves it alone. --wait-busy SECONDS waits up to that\n"
        "long instead (0: not at all); Ctrl+C ends the wait at once. record reads only the\n"
        "module's readings and needs no turn.\n"
        "\n"
        "--json: every line on standard output is one JSON object with \"schema\" (the\n"
        "version of the shape) and \"event\" (what it reports); numbers are numbers,\n"
        "register addresses and values included; every line is UTF-8, a byte of a name that\n"
        "is not (a Latin-1 file name) given as the character of its value (\\u00E9).\n"
        "Messages stay on standard error. A module's serial, and whatever another program\n"
        "calls itself, is printed with its control and invisible characters escaped (\\x1B,\n"
        "\\u200B) and a backslash doubled (\\\\).\n"
        "\n"
        "Exit status: 0 done, 1 a module or register failed its check, 64 wrong usage,\n"
        "69 no such module, 74 a module did not answer or a file or standard output\n"
        "could not be read or written, 75 a module was in use by another program (try\n"
        "again later), 130 interrupted by Ctrl+C (program: a run was aborted),\n"
        "141 the reader of standard output went away (a closed pipe; said nowhere).\n";
    return help;
}

// Puts the synopsis first, then an empty line, then the description. For "help" the result is
// "usage: tiltrix help [COMMAND]", an empty line and "Shows this help, or a command's." with a
// newline at its end.
std::string CommandHelp(std::string_view command) {
    const CommandText* text = Find(command);
    // The empty string is a clear sign of an unknown name, since the text for a known one starts
    // with "usage: ". A caller can therefore use empty() as the test and needs no separate lookup.
    if (!text) return {};
    return "usage: " + std::string(text->synopsis) + "\n\n" + std::string(text->description) + "\n";
}

// Gives the usage text without a newline at its end, unlike CommandHelp, so whoever prints it ends
// the line. For record the text spans two lines, because the synopsis contains a break.
std::string CommandSynopsis(std::string_view command) {
    const CommandText* text = Find(command);
    // Both branches must have the same type, hence the explicit empty std::string for the unknown
    // name instead of a bare pair of braces.
    return text ? "usage: " + std::string(text->synopsis) : std::string();
}

}  // namespace tiltrix::cli
