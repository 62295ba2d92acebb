/*
 * Turns the words after the program name into a ParsedCommand: a server to run, a request for the
 * running server, a help or version flag, or an error text. ParseCommandLine looks at the first
 * word, checks the serial of commands that name a module, and hands the remaining words to one
 * parser per shape of command. Requests are built by Control and mistakes by Error, so a parser
 * returns at its first mistake. Nothing here prints or connects; angles are already turned into
 * gravity when the request is built.
 */
#include "tools/tiltrix-sim/command_line.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "simulator/server/fault_setting.h"
#include "simulator/server/module_roster.h"

namespace tiltrix::simtool {

const char* const kUsage =
    "usage: tiltrix-sim start [--modules N] [--serial S]... [--pointrix]\n"
    "       tiltrix-sim serve [--modules N] [--serial S]... [--pointrix]   (in the foreground)\n"
    "       tiltrix-sim list            one line per module: serial family plugged|unplugged\n"
    "                                   gx gy gz fault\n"
    "       tiltrix-sim add [--serial S] [--pointrix]\n"
    "       tiltrix-sim plug SERIAL\n"
    "       tiltrix-sim unplug SERIAL\n"
    "       tiltrix-sim tilt SERIAL XDEG YDEG       the angle the X and the Y axis make with the\n"
    "                                               horizontal (-90 to 90), as Inclino and\n"
    "                                               Levelscope show them; 0 0 lies flat, face up\n"
    "       tiltrix-sim rotate SERIAL XDEG YDEG     turn the flat module about X, then about Y\n"
    "       tiltrix-sim gravity SERIAL GX GY GZ     in g\n"
    "       tiltrix-sim bias SERIAL BX BY BZ        the module's own error, in g\n"
    "       tiltrix-sim fault SERIAL FAULT          FAULT is one of:\n"
    "           none           clears every fault\n"
    "           no-answer      the module hangs: it takes output reports but answers none\n"
    "                          and sends no joystick reports\n"
    "           slow MS        each answer comes MS milliseconds late\n"
    "           slow MIN-MAX   each answer comes a random MIN to MAX milliseconds late; the\n"
    "                          answers keep their order\n"
    "           drop N         every Nth answer is never sent, though its report is carried\n"
    "                          out; drop 1 sends none\n"
    "           selftest-fail  the self test fails; selftest-pass lets it pass again\n"
    "           Faults add up: slow goes with drop, either with selftest-fail; no-answer and\n"
    "           drop replace each other.\n"
    "       tiltrix-sim stop\n"
    "       tiltrix-sim --version\n";

namespace {

namespace verb = served::verb;
using Words = std::span<const std::string>;

// The words a user types, kept apart from the verb names sent to the server because the two sets
// differ: list is sent as verb::kModules, and tilt and rotate have no verb of their own.
constexpr std::string_view kStart = "start";
constexpr std::string_view kServe = "serve";
constexpr std::string_view kList = "list";
constexpr std::string_view kStop = "stop";
constexpr std::string_view kAdd = "add";
constexpr std::string_view kPlug = "plug";
constexpr std::string_view kUnplug = "unplug";
constexpr std::string_view kTilt = "tilt";
constexpr std::string_view kRotate = "rotate";
constexpr std::string_view kGravity = "gravity";
constexpr std::string_view kBias = "bias";
constexpr std::string_view kFault = "fault";
constexpr std::string_view kModulesOption = "--modules";
constexpr std::string_view kSerialOption = "--serial";
constexpr std::string_view kPointrixOption = "--pointrix";
constexpr std::string_view kVersionOption = "--version";

// The other fields keep their defaults. A caller must therefore test help, version, serve and
// control before it takes the error text, as Run in main.cpp does.
ParsedCommand Error(std::string error) {
    ParsedCommand parsed;
    parsed.error = std::move(error);
    return parsed;
}

// Serial numbers travel as one token; anything else would arrive changed. A serial the
// server would refuse is refused here, with a word about its length rather than a quote
// of it.
std::optional<std::string> SerialMistake(const std::string& serial) {
    if (!served::IsToken(serial)) {
        return "\"" + serial + "\" is no serial number: printable characters without spaces";
    }
    // A serial of exactly the limit passes; one character more is refused.
    if (serial.size() > sim::kMaxServedSerialLength) {
        return "a serial number has at most " + std::to_string(sim::kMaxServedSerialLength) +
               " characters; this one has " + std::to_string(serial.size());
    }
    return std::nullopt;
}

// Degrees beyond a full turn say nothing more, and far beyond it the sine has no value.
constexpr double kLargestTurnDegrees = 360.0;
// An axis points at most straight up or straight down.
constexpr double kLargestTiltDegrees = 90.0;

// The 0 in the request line is only a filler here: RunControlCommand passes the verb and the
// arguments on and leaves that field out.
ParsedCommand Control(std::string_view name, std::vector<std::string> arguments,
                      ControlCommand::Output output = ControlCommand::Output::Nothing) {
    ParsedCommand parsed;
    parsed.control = ControlCommand{{std::string(name), 0, std::move(arguments)}, output};
    return parsed;
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Turning a module lying flat about its X axis by x degrees, then about its Y axis by y,
// turns the gravity it feels from (0, 0, 1) to this.
std::vector<double> GravityFromRotation(double xDegrees, double yDegrees) {
    // The squares add up to 1 for every pair of angles, so unlike GravityFromTilt this needs no
    // way to fail. Rotating by 30 and 0 gives about (0, 0.5, 0.866); rotating by 0 and 90 gives
    // about (1, 0, 0), where the turn about X no longer shows.
    const double x = Radians(xDegrees);
    const double y = Radians(yDegrees);
    return {std::sin(y), std::sin(x) * std::cos(y), std::cos(x) * std::cos(y)};
}

// An axis at a degrees to the horizontal feels sin(a) of gravity along itself: the count
// that the tools turn back into a by asin(count / one g). The Z axis takes the rest, face
// up, so the three make one g. Nothing when no orientation has both angles.
std::optional<std::vector<double>> GravityFromTilt(double xDegrees, double yDegrees) {
    const double gx = std::sin(Radians(xDegrees));
    const double gy = std::sin(Radians(yDegrees));
    // Rounding leaves 30 and 60 degrees (sines squared 1/4 and 3/4) a hair above one g.
    constexpr double kRoundingSlack = 1e-12;
    // What the X and Y axes leave of one g squared. Tilts of 30 and 30 leave 1 - 0.25 - 0.25 =
    // 0.5, so Z feels about 0.707; tilts of 60 and 45 leave 1 - 0.75 - 0.5 = -0.25, which no
    // orientation has.
    const double rest = 1.0 - gx * gx - gy * gy;
    if (rest < -kRoundingSlack) return std::nullopt;
    // A remainder within the slack may still be slightly negative, and its square root would be
    // NaN, so it is raised to 0 first.
    return std::vector<double>{gx, gy, std::sqrt(std::max(rest, 0.0))};
}

// Reads the options in any order and settles the module count only after the loop, when both
// --modules and the number of serials are known.
ParsedCommand ParseServe(Words options, bool background) {
    ServeCommand serve{background, {}};
    // Stays empty unless --modules is given, so that a count the user asked for can be told from
    // the default.
    std::optional<std::size_t> modules;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string& option = options[i];
        // An option that needs a value but is the last word fails both value branches and ends as
        // unexpected: "start --serial" complains about "--serial".
        const bool hasValue = i + 1 < options.size();
        if (option == kPointrixOption) {
            serve.options.pointrix = true;
        } else if (option == kSerialOption && hasValue) {
            // The next word is taken as the value whatever it looks like, and the extra step of i
            // keeps the loop from reading it again as an option.
            const std::string& serial = options[++i];
            if (const auto mistake = SerialMistake(serial)) return Error(*mistake);
            serve.options.serials.push_back(serial);
        } else if (option == kModulesOption && hasValue) {
            const auto count = served::DecodeNumber(options[++i], sim::kMaxServedModules);
            if (!count) {
                return Error("--modules takes a number up to " +
                             std::to_string(sim::kMaxServedModules));
            }
            // A repeated --modules replaces the earlier count, whereas each --serial adds another
            // name.
            modules = static_cast<std::size_t>(*count);
        } else {
            return Error("unexpected \"" + option + "\"");
        }
    }
    const std::size_t named = serve.options.serials.size();
    // Checked after the loop so that "--modules 1 --serial A --serial B" and the same options in
    // another order are refused alike.
    if (modules && *modules < named) return Error("more serial numbers than modules");
    // Each named serial is a module of its own, so they are bound as --modules is.
    if (named > sim::kMaxServedModules) {
        return Error("at most " + std::to_string(sim::kMaxServedModules) + " serial numbers");
    }
    // Without --modules there are as many modules as serials, but at least one: no options give 1,
    // two serials give 2. With --modules 5 and two serials it is 5, and Prepare gives the serials
    // to the first two.
    serve.options.modules = modules.value_or(std::max<std::size_t>(1, named));
    ParsedCommand parsed;
    parsed.serve = serve;
    return parsed;
}

// The request always carries two arguments, serial then family, so a serial that was not given is
// sent as served::kNone. If --serial is repeated, the last one counts.
ParsedCommand ParseAdd(Words options) {
    std::string serial(served::kNone);
    std::string family(served::kTiltrixFamilyToken);
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i] == kPointrixOption) {
            family = served::kPointrixFamilyToken;
        } else if (options[i] == kSerialOption && i + 1 < options.size()) {
            serial = options[++i];
            if (const auto mistake = SerialMistake(serial)) return Error(*mistake);
        } else {
            return Error("unexpected \"" + options[i] + "\"");
        }
    }
    // Asks for the serial to be printed, because the user may not have chosen one and needs it for
    // later commands.
    return Control(verb::kAdd, {serial, family}, ControlCommand::Output::Serial);
}

// SERIAL and three numbers; tilt and rotate take two angles instead.
ParsedCommand ParseVector(std::string_view command, Words arguments) {
    const bool tilt = command == kTilt;
    const bool angles = tilt || command == kRotate;
    const std::size_t numbers = angles ? 2 : 3;
    // The extra word is the serial: tilt and rotate need three words after the command, gravity
    // and bias four. The indexes used below rely on this check.
    if (arguments.size() != numbers + 1) {
        return Error(std::string(command) + " takes a serial number and " +
                     std::to_string(numbers) + " numbers");
    }
    // For gravity and bias this limit is set but not applied, since the range check below looks at
    // angles only.
    const double largestAngle = tilt ? kLargestTiltDegrees : kLargestTurnDegrees;
    std::vector<double> values;
    for (std::size_t i = 1; i <= numbers; ++i) {
        const auto value = served::DecodeReal(arguments[i]);
        if (!value) return Error("\"" + arguments[i] + "\" is not a number");
        // The limits themselves are allowed: tilt takes 90 and -90 but not 90.5, while rotate
        // takes that and goes up to 360.
        if (angles && std::abs(*value) > largestAngle) {
            return Error("\"" + arguments[i] + "\" is no " + std::string(command) + " angle: -" +
                         served::EncodeReal(largestAngle) + " to " +
                         served::EncodeReal(largestAngle) + " degrees");
        }
        values.push_back(*value);
    }
    std::vector<std::string> request{arguments[0]};
    if (angles) {
        // Only tilt can come back empty here, which is why the message below speaks of tilting
        // alone.
        const auto gravity = tilt ? GravityFromTilt(values[0], values[1])
                                  : GravityFromRotation(values[0], values[1]);
        if (!gravity) {
            return Error("no orientation tilts X by " + arguments[1] + " and Y by " + arguments[2] +
                         " degrees: the squares of their sines exceed 1");
        }
        for (const double component : *gravity) request.push_back(served::EncodeReal(component));
    } else {
        // The typed text is sent once DecodeReal has accepted it, so these numbers are not rounded
        // by a second conversion.
        for (std::size_t i = 1; i <= numbers; ++i) request.push_back(arguments[i]);
    }
    // Tilt and rotate have become gravity vectors by now and share the verb of gravity; bias is
    // the one command here that goes elsewhere.
    return Control(command == kBias ? verb::kBias : verb::kGravity, std::move(request));
}

// The fault's words travel as typed once they name a fault, so the server reads the same.
ParsedCommand ParseFaultCommand(Words arguments) {
    // Must come before subspan(1) below, which needs at least one word to skip. It also ensures
    // that ParseFault is given at least one word.
    if (arguments.size() < 2) return Error("fault takes a serial number and a fault");
    const auto parsed = sim::ParseFault(arguments.subspan(1));
    if (!parsed.setting) return Error(parsed.mistake);
    return Control(verb::kFault, {arguments.begin(), arguments.end()});
}

// The command is the typed word for the message, the name is the verb to send. The count is
// checked before arguments[0] is read, as ParseCommandLine lets a missing serial through.
ParsedCommand ParseSerialOnly(std::string_view command, std::string_view name, Words arguments) {
    if (arguments.size() != 1) return Error(std::string(command) + " takes a serial number");
    return Control(name, {arguments[0]});
}

// Also refuses extra words, so a mistyped "stop SERIAL" does not stop the whole server.
ParsedCommand ParseBare(std::string_view command, std::string_view name, Words arguments,
                        ControlCommand::Output output = ControlCommand::Output::Nothing) {
    if (!arguments.empty()) return Error(std::string(command) + " takes no arguments");
    return Control(name, {}, output);
}

}  // namespace

ParsedCommand ParseCommandLine(Words words) {
    if (words.empty()) return Error("no command given");
    const std::string& command = words[0];
    const Words rest = words.subspan(1);
    // Words after a help request are ignored, unlike those after --version.
    if (command == "help" || command == "--help" || command == "-h") {
        ParsedCommand parsed;
        parsed.help = true;
        return parsed;
    }
    if (command == kVersionOption) {
        if (!rest.empty()) return Error("--version takes no arguments");
        ParsedCommand parsed;
        parsed.version = true;
        return parsed;
    }
    // Both take the same options and differ only in the background flag.
    if (command == kStart || command == kServe) return ParseServe(rest, command == kStart);
    if (command == kList) {
        return ParseBare(command, verb::kModules, rest, ControlCommand::Output::ModuleList);
    }
    if (command == kStop) return ParseBare(command, verb::kStop, rest);
    if (command == kAdd) return ParseAdd(rest);
    const bool namesAModule = command == kPlug || command == kUnplug || command == kTilt ||
                              command == kRotate || command == kGravity || command == kBias ||
                              command == kFault;
    if (!namesAModule) return Error("unknown command \"" + command + "\"");
    // A missing serial is left to the command's own parser, whose message says what the command
    // takes.
    if (!rest.empty()) {
        if (const auto mistake = SerialMistake(rest[0])) return Error(*mistake);
    }
    if (command == kPlug) return ParseSerialOnly(command, verb::kPlug, rest);
    if (command == kUnplug) return ParseSerialOnly(command, verb::kUnplug, rest);
    if (command == kFault) return ParseFaultCommand(rest);
    // Only tilt, rotate, gravity and bias get this far. A new command added to namesAModule needs
    // its own branch above, or it is read as a vector.
    return ParseVector(command, rest);
}

}  // namespace tiltrix::simtool
