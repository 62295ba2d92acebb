#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "platform/hid/hid_host.h"
#include "platform/hid/windows/win_hid_calls.h"

namespace tiltrix::hid {

// How long an output report may take to leave: a module that takes no reports must not
// hold the window's thread for ever.
inline constexpr std::chrono::milliseconds kOutputReportTimeLimit{1000};

// Moves reports through a device handle opened for overlapped transfers. Windows hands
// reports over with their report-id byte first and wants them exactly as long as the
// capabilities say, in both directions. A transfer never outlives the call that started
// it: one that runs out of time is cancelled and waited for, so the buffer and record
// Windows writes into are ours again when the call returns.
class OverlappedChannel {
public:
    // Owns `handle`. Lengths of 0 mean the interface has no reports of that direction.
    OverlappedChannel(std::shared_ptr<WinHidCalls> calls, HANDLE handle, HidCaps caps);
    ~OverlappedChannel();
    OverlappedChannel(const OverlappedChannel&) = delete;
    OverlappedChannel& operator=(const OverlappedChannel&) = delete;

    bool Write(std::span<const std::uint8_t> report);
    ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout);
    // How many reports it discarded; nothing when the device failed.
    std::optional<std::size_t> Flush();
    // Ends a Read that is waiting; with none waiting it does nothing.
    void CancelPendingRead();

private:
    struct Transfer;
    struct Ending {
        IoOutcome outcome;
        bool outOfTime = false;  // we cancelled it when its time was up
    };
    Ending Await(Transfer& transfer, IoOutcome started, DWORD milliseconds);

    std::shared_ptr<WinHidCalls> calls_;
    HANDLE handle_;
    HidCaps caps_;
    std::unique_ptr<Transfer> read_;
    std::unique_ptr<Transfer> write_;
    std::mutex readMutex_;
    bool readPending_ = false;
    bool cancelRequested_ = false;
};

}  // namespace tiltrix::hid
