#pragma once

#include <memory>
#include <optional>

#include "platform/hid/hid_host.h"
#include "platform/hid/served/served_connection.h"
#include "platform/hid/served/served_protocol.h"

namespace tiltrix::hid {

// A handle on a served interface. Its facts are those the server gave at the open, but for
// the serial, which the server is asked for each time. Every valid handle has a connection
// of its own: on a read/write handle's the server keeps the interface open with its own
// queue of input reports, on a query handle's it keeps the interface it was asked about.
class ServedDevice final : public HidDevice {
public:
    // No facts: the open failed and the handle is invalid. Without `transfers` it is a
    // query handle.
    ServedDevice(std::optional<served::InterfaceFacts> facts,
                 std::unique_ptr<served::ServedConnection> connection, bool transfers);
    ~ServedDevice() override;

    bool IsValid() const override { return facts_.has_value(); }
    std::optional<HidAttributes> Attributes() override;
    std::optional<HidCaps> Capabilities() override;
    std::optional<std::u16string> SerialNumber() override;

    bool Write(std::span<const std::uint8_t> report) override;
    ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
    std::optional<std::size_t> Flush() override;
    void CancelPendingRead() override;
    // The server takes the holder's process from the kernel, not from `claimant`.
    SessionClaim ClaimSession(const SessionHolder& claimant) override;
    void ReleaseSession(AnswersDue due) override;

private:
    std::optional<served::InterfaceFacts> facts_;
    std::unique_ptr<served::ServedConnection> connection_;
    bool transfers_;
};

}  // namespace tiltrix::hid
