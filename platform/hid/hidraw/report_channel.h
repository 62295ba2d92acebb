#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

#include "platform/hid/hid_host.h"
#include "platform/hid/report_descriptor.h"
#include "platform/hid/posix/unique_fd.h"

namespace tiltrix::hid {

// Moves reports through an open hidraw node, keeping the report-id byte at buffer[0]
// whether or not the device puts it on the wire.
class ReportChannel {
public:
    // A closed `node` (an open that failed) gives a channel on which every transfer fails.
    ReportChannel(UniqueFd node, ReportLayout layout);

    bool IsOpen() const { return node_.IsOpen() && cancel_.IsOpen(); }

    bool Write(std::span<const std::uint8_t> report);
    ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout);
    // How many reports it discarded; nothing when the node failed.
    std::optional<std::size_t> Flush();
    // Ends a Read that is waiting; with none waiting it does nothing, so a later Read can
    // never be cut short by a stale cancel.
    void CancelPendingRead();

private:
    enum class Readiness { Report, Cancelled, TimedOut, Failed };

    Readiness WaitForReport(std::chrono::steady_clock::time_point deadline);
    void DrainCancel();
    void SetReadPending(bool pending);
    ReadResult ReadPending(std::span<std::uint8_t> buffer, std::size_t idOffset,
                           std::chrono::steady_clock::time_point deadline);

    UniqueFd node_;
    UniqueFd cancel_;
    ReportLayout layout_;
    std::mutex pendingMutex_;
    bool readPending_ = false;
};

}  // namespace tiltrix::hid
