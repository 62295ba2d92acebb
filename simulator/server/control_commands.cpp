/*
 * Turns one parsed control request into one answer line that carries the request's sequence
 * number. Handles says whether a verb belongs here, and Handle passes the request to the method
 * for that verb. Each method checks the shape of its arguments before it touches the roster or the
 * stop signal, so a malformed request changes nothing. Whether a serial number exists or a value
 * is in range is left to the roster, whose refusal text goes back to the peer as an error.
 */
#include "simulator/server/control_commands.h"

#include <span>

#include "platform/hid/served/served_limits.h"
#include "simulator/server/fault_setting.h"

namespace tiltrix::sim {
namespace {

using served::Line;
namespace verb = served::verb;

Line Malformed(const Line& request) {
    return served::ErrorLine(request.sequence, "malformed " + request.verb + " request");
}

// A Refusal with a text means the roster declined and says why; an empty one means the change was
// made.
Line Outcome(const Line& request, const Refusal& refusal) {
    return refusal ? served::ErrorLine(request.sequence, *refusal)
                   : served::OkLine(request.sequence);
}

}  // namespace

bool ControlCommands::Handles(std::string_view name) {
    // Keep this list in step with the chain in Handle, which has no branch for a verb it does not
    // know.
    for (const auto known : {verb::kAdd, verb::kModules, verb::kPlug, verb::kUnplug, verb::kGravity,
                             verb::kBias, verb::kFault, verb::kStop}) {
        if (name == known) return true;
    }
    return false;
}

Line ControlCommands::Handle(const Line& request) {
    const std::string_view name = request.verb;
    if (name == verb::kAdd) return Add(request);
    if (name == verb::kModules) return Modules(request);
    if (name == verb::kPlug || name == verb::kUnplug) return Plugging(request);
    if (name == verb::kGravity || name == verb::kBias) return Vector(request);
    if (name == verb::kFault) return Fault(request);
    // Whatever matched none of the tests ends up here, so a verb added to Handles but not above
    // would stop the server.
    return Stop(request);
}

Line ControlCommands::Add(const Line& request) {
    const auto& arguments = request.arguments;
    // The family token is checked against both names because the code below takes anything other
    // than Pointrix for Tiltrix.
    if (arguments.size() != 2 || (arguments[1] != served::kTiltrixFamilyToken &&
                                  arguments[1] != served::kPointrixFamilyToken)) {
        return Malformed(request);
    }
    // The placeholder token becomes an empty serial number, which makes the roster choose a free
    // one.
    const std::string serial = arguments[0] == served::kNone ? "" : arguments[0];
    const auto added = roster_.Add(serial, arguments[1] == served::kPointrixFamilyToken);
    if (added.refusal) return served::ErrorLine(request.sequence, *added.refusal);
    // The serial number is sent back because the peer cannot know it when the roster chose it.
    return served::OkLine(request.sequence, {added.serial});
}

Line ControlCommands::Modules(const Line& request) {
    if (!request.arguments.empty()) return Malformed(request);
    return served::OkLine(request.sequence, served::EncodeSummaries(roster_.Summaries()));
}

Line ControlCommands::Plugging(const Line& request) {
    if (request.arguments.size() != 1) return Malformed(request);
    const auto& serial = request.arguments[0];
    return Outcome(request,
                   request.verb == verb::kPlug ? roster_.Plug(serial) : roster_.Unplug(serial));
}

Line ControlCommands::Vector(const Line& request) {
    const auto& arguments = request.arguments;
    if (arguments.size() != 4) return Malformed(request);
    const auto x = served::DecodeReal(arguments[1]);
    const auto y = served::DecodeReal(arguments[2]);
    const auto z = served::DecodeReal(arguments[3]);
    // One undecodable number rejects the whole vector, so a module never gets only some of its
    // axes.
    if (!x || !y || !z) return Malformed(request);
    const Gravity vector{*x, *y, *z};
    return Outcome(request, request.verb == verb::kGravity
                                ? roster_.SetGravity(arguments[0], vector)
                                : roster_.SetBias(arguments[0], vector));
}

Line ControlCommands::Fault(const Line& request) {
    const auto& arguments = request.arguments;
    if (arguments.size() < 2) return Malformed(request);
    // The first argument is the module's serial number, so of "TX000001 slow 200-450" the parser
    // sees "slow 200-450".
    const auto parsed = ParseFault(std::span(arguments).subspan(1));
    if (!parsed.setting) return served::ErrorLine(request.sequence, parsed.mistake);
    return Outcome(request, roster_.SetFault(arguments[0], *parsed.setting));
}

Line ControlCommands::Stop(const Line& request) {
    if (!request.arguments.empty()) return Malformed(request);
    // The request has to come before the wait, which blocks this call for up to the limit. When
    // the wait fails, the stop stays requested; the error only says that it was not confirmed.
    stop_.Request();
    // Confirmed once another server could start, so that a script may stop and start again.
    if (!stop_.WaitReleased(served::kStopConfirmLimit)) {
        return served::ErrorLine(request.sequence, "the server did not stop in time");
    }
    return served::OkLine(request.sequence);
}

}  // namespace tiltrix::sim
