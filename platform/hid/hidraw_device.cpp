/*
 * Joins what sysfs tells about a hidraw node with an optional channel for its reports, behind the
 * HidDevice interface. OpenHidrawDevice reads the facts first and opens the node only for modes
 * other than Query. A failure gives a device object that answers IsValid with false, not a null
 * pointer.
 */
#include "platform/hid/hidraw_device.h"

#include <fcntl.h>

#include <optional>
#include <utility>

#include "platform/hid/report_channel.h"
#include "platform/hid/sysfs_facts.h"

namespace tiltrix::hid {
namespace {

// O_NOCTTY: a terminal standing in for the node must never become our controlling one.
constexpr int kNodeOpenFlags = O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

class HidrawDevice final : public HidDevice {
public:
    // Without facts the handle is invalid; without a channel it is for queries only.
    HidrawDevice(std::optional<InterfaceFacts> facts, std::unique_ptr<ReportChannel> channel)
        : facts_(std::move(facts)), channel_(std::move(channel)) {}

    bool IsValid() const override { return facts_.has_value(); }

    // Empty both on an invalid handle and when the facts were read but held no attributes; IsValid
    // tells the two apart.
    std::optional<HidAttributes> Attributes() override {
        return facts_ ? facts_->attributes : std::nullopt;
    }

    std::optional<HidCaps> Capabilities() override {
        if (!facts_ || !facts_->layout) {
            return std::nullopt;
        }
        return facts_->layout->caps;
    }

    std::optional<std::u16string> SerialNumber() override {
        return facts_ ? facts_->serialNumber : std::nullopt;
    }

    // A query-only handle has no channel, so Write, Read and Flush report failure at once, while
    // CancelPendingRead does nothing.
    bool Write(std::span<const std::uint8_t> report) override {
        return channel_ && channel_->Write(report);
    }

    ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override {
        if (!channel_) {
            return {ReadStatus::Failed, 0};
        }
        return channel_->Read(buffer, timeout);
    }

    bool Flush() override { return channel_ && channel_->Flush(); }

    void CancelPendingRead() override {
        if (channel_) {
            channel_->CancelPendingRead();
        }
    }

private:
    std::optional<InterfaceFacts> facts_;
    std::unique_ptr<ReportChannel> channel_;
};

// With neither facts nor channel, each method still has an answer: false, an empty optional or
// Failed.
std::unique_ptr<HidDevice> InvalidDevice() {
    return std::make_unique<HidrawDevice>(std::nullopt, nullptr);
}

}  // namespace

std::unique_ptr<HidDevice> OpenHidrawDevice(const std::filesystem::path& sysRoot,
                                            const InterfacePath& path, OpenMode mode) {
    const std::filesystem::path nodePath(path);
    // Only the last path component is looked up in sysfs: /dev/hidraw3 becomes hidraw3.
    auto facts = ReadInterfaceFacts(sysRoot, nodePath.filename().string());
    if (!facts) {
        return InvalidDevice();
    }
    // Queries never open the node, so they work without permission to read or write it.
    if (mode == OpenMode::Query) {
        return std::make_unique<HidrawDevice>(std::move(facts), nullptr);
    }
    // Without the report layout we could neither pad output reports nor place the id byte.
    if (!facts->layout) {
        return InvalidDevice();
    }
    // The result of open is not tested here: a -1 goes into the channel, and IsOpen is asked
    // instead.
    auto channel = std::make_unique<ReportChannel>(
        UniqueFd(::open(nodePath.c_str(), kNodeOpenFlags)), *facts->layout);
    if (!channel->IsOpen()) {
        return InvalidDevice();
    }
    return std::make_unique<HidrawDevice>(std::move(facts), std::move(channel));
}

}  // namespace tiltrix::hid
