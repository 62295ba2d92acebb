/*
 * Carries out start and serve, and holds the steps both share. RunServeCommand picks the way; in
 * either process the order is Prepare, ReportDetour, StopOnSignals, Run, StopOnSignalsEnd. For
 * start, FinishStart then turns the child's report into a message and an exit code.
 */
#include "tools/tiltrix-sim/serve_command.h"

#include <cstdio>
#include <string>

#include "platform/hid/served/deadline.h"
#include "platform/hid/served/served_connection.h"
#include "platform/hid/served/served_limits.h"
#include "platform/hid/served/socket_location.h"
#include "simulator/server/sim_server.h"
#include "tools/tiltrix-sim/serve_steps.h"
#include "tools/tiltrix-sim/tool_messages.h"

namespace tiltrix::simtool {
namespace {

std::string Announcement(const sim::SimServer& server, const ServeOptions& options) {
    return "serving " + std::to_string(options.modules) + " module(s) at \"" +
           server.SocketFile().string() + "\"";
}

int Serve(const ServeOptions& options) {
    // Asked before a server is made, as a process started for the background has its whole run
    // behind this call.
    if (const auto background = ServeIfBackground(options)) return *background;
    sim::SimServer server;
    if (const auto refusal = Prepare(server, options)) {
        Complain(*refusal);
        return kExitFailure;
    }
    ReportDetour(server);
    std::printf("tiltrix-sim: %s\n", Announcement(server, options).c_str());
    // Run returns only when the server stops, and a redirected output would hold the line back
    // until then.
    std::fflush(stdout);
    StopOnSignals(server);
    server.Run();
    StopOnSignalsEnd();
    return kExitSuccess;
}

}  // namespace

std::optional<std::string> Prepare(sim::SimServer& server, const ServeOptions& options) {
    for (std::size_t i = 0; i < options.modules; ++i) {
        // With three modules and one serial, the first module gets that serial and the other two
        // are added without one.
        const std::string serial = i < options.serials.size() ? options.serials[i] : "";
        const auto added = server.Roster().Add(serial, options.pointrix);
        // The first refusal ends the start before the socket is opened.
        if (added.refusal) return added.refusal;
    }
    return server.Start();
}

void ReportDetour(const sim::SimServer& server) {
    if (const auto& detour = server.Location().detour) Complain(*detour);
}

bool ServerAnswers() {
    const auto connection = served::ServedConnection::Open(served::SocketPath());
    // Tests the connection first, so no call is made when none could be opened.
    return connection &&
           connection->Call(served::verb::kList, {}, served::DeadlineAfter(served::kAnswerMargin))
                   .kind == served::ServedConnection::Answer::Kind::Ok;
}

int FinishStart(const ServeOptions& options, const std::optional<std::string>& reported) {
    if (!reported) {
        Complain("the server did not start in time");
        return kExitFailure;
    }
    // Anything but kReady is the reason for the failure, printed as it came.
    if (*reported != kReady) {
        Complain(reported->empty() ? "the server ended before it could start" : *reported);
        return kExitFailure;
    }
    // Checked from outside as a client, beyond the child's own word.
    if (!ServerAnswers()) {
        Complain("the server started but does not answer");
        return kExitFailure;
    }
    std::printf("tiltrix-sim: started, serving %zu module(s) at \"%s\"\n", options.modules,
                served::SocketPath().string().c_str());
    return kExitSuccess;
}

int RunServeCommand(const ServeCommand& command) {
    return command.background ? StartInBackground(command.options) : Serve(command.options);
}

}  // namespace tiltrix::simtool
