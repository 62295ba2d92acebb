/*
 * Hands each request to the HID session or, if that does not handle its verb, to the control
 * commands; a verb neither handles gets an error line with the request's sequence number.
 */
#include "fuzz/in_process_server.h"

namespace tiltrix::fuzz {

InProcessServer::InProcessServer() {
    roster_.Add("TX000001", false);
    roster_.Add("PX000001", true);
}

std::vector<served::Line> InProcessServer::Answer(const served::Line& request) {
    std::vector<served::Line> answers;
    if (request.verb == served::verb::kStop) return answers;
    if (sim::HidSession::Handles(request.verb)) {
        session_.Handle(request, answers);
    } else if (sim::ControlCommands::Handles(request.verb)) {
        answers.push_back(control_.Handle(request));
    } else {
        answers.push_back(served::ErrorLine(request.sequence, "unknown request"));
    }
    // Also runs after control commands and errors, so the answers it adds follow the request's
    // own.
    session_.Progress(answers);
    return answers;
}

}  // namespace tiltrix::fuzz
