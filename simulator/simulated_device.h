#pragma once

#include <memory>
#include <mutex>

#include "platform/hid/hid_host.h"
#include "simulator/simulated_bus.h"

namespace tiltrix::sim {

// A handle on one interface of a simulated module. A query handle answers the facts; a
// read/write handle also has its own queue of input reports, filled only while it is open.
class SimulatedDevice final : public hid::HidDevice {
public:
    // module null: the open failed and the handle is invalid.
    SimulatedDevice(std::shared_ptr<SimulatedBus> bus, std::shared_ptr<ModuleState> module,
                    const hid::InterfacePath& path, int interfaceNumber, hid::OpenMode mode);
    ~SimulatedDevice() override;

    bool IsValid() const override { return module_ != nullptr; }
    std::optional<hid::HidAttributes> Attributes() override;
    std::optional<hid::HidCaps> Capabilities() override;
    std::optional<std::u16string> SerialNumber() override;
    bool Write(std::span<const std::uint8_t> report) override;
    hid::ReadResult Read(std::span<std::uint8_t> buffer,
                         std::chrono::milliseconds timeout) override;
    std::optional<std::size_t> Flush() override;
    void CancelPendingRead() override;
    // Held for `claimant` as given: a test names the holder's program and process.
    hid::SessionClaim ClaimSession(const hid::SessionHolder& claimant) override;
    void ReleaseSession(hid::AnswersDue due) override;

private:
    bool LiveLocked() const;
    hid::ReadResult WaitForReport(std::unique_lock<std::mutex>& lock,
                                  std::span<std::uint8_t> buffer,
                                  std::chrono::milliseconds timeout);

    std::shared_ptr<SimulatedBus> bus_;
    std::shared_ptr<ModuleState> module_;
    hid::OpenMode mode_;
    HandleState handle_;
};

}  // namespace tiltrix::sim
