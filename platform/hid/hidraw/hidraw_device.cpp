#include "platform/hid/hidraw/hidraw_device.h"

#include <fcntl.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/hid/hidraw/node_session.h"
#include "platform/hid/hidraw/report_channel.h"
#include "platform/hid/hidraw/sysfs_facts.h"

namespace tiltrix::hid {
namespace {

// O_NOCTTY: a terminal standing in for the node must never become our controlling one.
constexpr int kNodeOpenFlags = O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

class HidrawDevice final : public HidDevice {
public:
    // Without facts the handle is invalid; without a channel it is for queries only.
    HidrawDevice(std::filesystem::path sysRoot, std::string nodeName,
                 std::optional<InterfaceFacts> facts, std::unique_ptr<ReportChannel> channel,
                 NodeSession session)
        : sysRoot_(std::move(sysRoot)),
          nodeName_(std::move(nodeName)),
          facts_(std::move(facts)),
          channel_(std::move(channel)),
          session_(std::move(session)) {}

    bool IsValid() const override { return facts_.has_value(); }

    std::optional<HidAttributes> Attributes() override {
        return facts_ ? facts_->attributes : std::nullopt;
    }

    std::optional<HidCaps> Capabilities() override {
        if (!facts_ || !facts_->layout) {
            return std::nullopt;
        }
        return facts_->layout->caps;
    }

    // The device is asked each time, as a module would be: once it is gone the handle no
    // longer names one, whatever serial it had when opened.
    std::optional<std::u16string> SerialNumber() override {
        if (!facts_ || NodeDirectory(sysRoot_, nodeName_) != facts_->nodeDirectory) {
            return std::nullopt;
        }
        return facts_->serialNumber;
    }

    bool Write(std::span<const std::uint8_t> report) override {
        return channel_ && channel_->Write(report);
    }

    ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override {
        if (!channel_) {
            return {ReadStatus::Failed, 0};
        }
        return channel_->Read(buffer, timeout);
    }

    std::optional<std::size_t> Flush() override {
        if (!channel_) {
            return std::nullopt;
        }
        return channel_->Flush();
    }

    void CancelPendingRead() override {
        if (channel_) {
            channel_->CancelPendingRead();
        }
    }

    SessionClaim ClaimSession(const SessionHolder& /*claimant*/) override {
        return session_.Claim();
    }

    // The lock carries no word to the next holder: a late answer that comes after the
    // holder's wait is recognised by the next holder's answer checks instead.
    void ReleaseSession(AnswersDue /*due*/) override { session_.Release(); }

private:
    std::filesystem::path sysRoot_;
    std::string nodeName_;
    std::optional<InterfaceFacts> facts_;
    std::unique_ptr<ReportChannel> channel_;
    NodeSession session_;
};

NodeSession NoSession() {
    return NodeSession(UniqueFd(), std::filesystem::path());
}

std::unique_ptr<HidDevice> InvalidDevice() {
    return std::make_unique<HidrawDevice>(std::filesystem::path(), std::string(), std::nullopt,
                                          nullptr, NoSession());
}

// A device's attributes stay as they are while it is plugged in, so the scan's facts hold
// for as long as the node leads where it led then.
std::optional<InterfaceFacts> CurrentFacts(const std::filesystem::path& sysRoot,
                                           std::string_view nodeName,
                                           std::optional<InterfaceFacts> scanned) {
    if (scanned && NodeDirectory(sysRoot, nodeName) == scanned->nodeDirectory) {
        return scanned;
    }
    return ReadInterfaceFacts(sysRoot, nodeName);
}

bool SameIds(const std::optional<HidAttributes>& a, const std::optional<HidAttributes>& b) {
    return a && b && a->vendorId == b->vendorId && a->productId == b->productId;
}

}  // namespace

std::unique_ptr<HidDevice> OpenHidrawDevice(const std::filesystem::path& sysRoot,
                                            const std::filesystem::path& procRoot,
                                            const InterfacePath& path, OpenMode mode,
                                            std::optional<InterfaceFacts> scanned,
                                            const NodeIdentityReader& identify) {
    std::string nodeName = path.substr(path.rfind('/') + 1);
    const std::optional<HidAttributes> described = scanned ? scanned->attributes : std::nullopt;
    auto facts = CurrentFacts(sysRoot, nodeName, std::move(scanned));
    if (!facts) {
        return InvalidDevice();
    }
    if (mode == OpenMode::Query) {
        return std::make_unique<HidrawDevice>(sysRoot, std::move(nodeName), std::move(facts),
                                              nullptr, NoSession());
    }
    // Without the report layout we could neither pad output reports nor place the id byte.
    if (!facts->layout) {
        return InvalidDevice();
    }
    // The node number may have gone to another device since discovery looked, or since
    // sysfs was read just now; only the open node can tell which device it really is.
    const auto expected = described ? described : facts->attributes;
    if (!SameIds(expected, facts->attributes)) {
        return InvalidDevice();
    }
    UniqueFd node(::open(path.c_str(), kNodeOpenFlags));
    if (!node.IsOpen() || !SameIds(identify(node.Get()), expected)) {
        return InvalidDevice();
    }
    // The session's lock belongs to this open of the node, which both descriptors share.
    UniqueFd sessionNode(::fcntl(node.Get(), F_DUPFD_CLOEXEC, 0));
    auto channel = std::make_unique<ReportChannel>(std::move(node), *facts->layout);
    if (!channel->IsOpen() || !sessionNode.IsOpen()) {
        return InvalidDevice();
    }
    return std::make_unique<HidrawDevice>(sysRoot, std::move(nodeName), std::move(facts),
                                          std::move(channel),
                                          NodeSession(std::move(sessionNode), procRoot));
}

}  // namespace tiltrix::hid
