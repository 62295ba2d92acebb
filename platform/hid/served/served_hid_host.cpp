/*
 * Finds and opens the simulator's interfaces by asking its server over the socket, and passes on
 * changes seen by the change watch. Listing uses a connection that ends with the call, while a
 * successful open hands its connection to the new device. Paths carry a prefix outside this class
 * and lose it before they go to the server.
 */
#include "platform/hid/served/served_hid_host.h"

#include "platform/hid/served/served_change_watch.h"
#include "platform/hid/served/served_connection.h"
#include "platform/hid/served/served_device.h"
#include "platform/hid/served/served_limits.h"
#include "platform/hid/served/served_paths.h"
#include "platform/hid/served/socket_location.h"

namespace tiltrix::hid {
namespace {

using served::ServedConnection;

// Open reports its failures with this handle, never with a null pointer: without facts IsValid is
// false, and without a connection the transfers fail at once.
std::unique_ptr<HidDevice> InvalidDevice() {
    return std::make_unique<ServedDevice>(std::nullopt, nullptr, false);
}

}  // namespace

ServedHidHost::ServedHidHost() : watch_(std::make_unique<served::ServedChangeWatch>()) {}

ServedHidHost::~ServedHidHost() = default;

std::vector<InterfacePath> ServedHidHost::EnumerateInterfaces() {
    const auto connection = ServedConnection::Open(served::SocketPath());
    if (!connection) return {};
    const auto answer =
        connection->Call(served::verb::kList, {}, served::DeadlineAfter(served::kAnswerMargin));
    if (answer.kind != ServedConnection::Answer::Kind::Ok) return {};
    std::vector<InterfacePath> paths;
    for (const auto& path : answer.values) paths.push_back(ServedPath(path));
    return paths;
}

std::unique_ptr<HidDevice> ServedHidHost::Open(const InterfacePath& path, OpenMode mode) {
    // ServerPathOf cuts off the prefix without checking for it, and substr throws on a path
    // shorter than the prefix, so this test has to come first.
    if (!IsServedPath(path)) return InvalidDevice();
    auto connection = ServedConnection::Open(served::SocketPath());
    if (!connection) return InvalidDevice();
    const auto verb = mode == OpenMode::Query ? served::verb::kFacts : served::verb::kOpen;
    const auto answer = connection->Call(verb, {std::string(ServerPathOf(path))},
                                         served::DeadlineAfter(served::kAnswerMargin));
    if (answer.kind != ServedConnection::Answer::Kind::Ok) return InvalidDevice();
    auto facts = served::DecodeFacts(answer.values);
    if (!facts) return InvalidDevice();
    // The device must take over this very connection, because the server ties the interface it
    // opened to it. On the failing paths above it closes on return.
    return std::make_unique<ServedDevice>(std::move(facts), std::move(connection),
                                          mode == OpenMode::ReadWrite);
}

void ServedHidHost::SetDeviceChangeCallback(DeviceChangeCallback callback) {
    callback_ = std::move(callback);
}

NoticeWaitable ServedHidHost::DeviceChangeWaitable() const {
    return watch_->Waitable();
}

void ServedHidHost::ProcessDeviceChanges() {
    // Notices with nobody listening are still taken, or the descriptor would stay readable.
    watch_->ProcessPending([this] {
        // The callback is looked up at each notice, so one set between two calls of
        // ProcessDeviceChanges serves the next.
        if (callback_) callback_();
    });
}

}  // namespace tiltrix::hid
