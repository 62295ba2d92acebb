#include "platform/hid/windows/overlapped_channel.h"

#include <algorithm>
#include <vector>

namespace tiltrix::hid {
namespace {

// The most input reports the HID class driver keeps for one handle: a flush that has read
// this many has read what was queued when it began, and stops rather than chase a device
// that keeps sending.
constexpr std::size_t kMostQueuedReports = 512;

// WaitForSingleObject takes INFINITE (all ones) as "no limit"; a limit just below it is
// still one.
DWORD WaitMilliseconds(std::chrono::milliseconds timeout) {
    const auto count = std::max<std::chrono::milliseconds::rep>(timeout.count(), 0);
    return static_cast<DWORD>(std::min<std::chrono::milliseconds::rep>(count, INFINITE - 1));
}

}  // namespace

// One overlapped record with its own event, reused for every transfer of its direction.
struct OverlappedChannel::Transfer {
    Transfer() { overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~Transfer() {
        if (overlapped.hEvent != nullptr) ::CloseHandle(overlapped.hEvent);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    bool IsReady() const { return overlapped.hEvent != nullptr; }
    void Reset() {
        const HANDLE event = overlapped.hEvent;
        overlapped = OVERLAPPED{};
        overlapped.hEvent = event;
        ::ResetEvent(event);
    }

    OVERLAPPED overlapped{};
    std::vector<std::uint8_t> buffer;
};

OverlappedChannel::OverlappedChannel(std::shared_ptr<WinHidCalls> calls, HANDLE handle,
                                     HidCaps caps)
    : calls_(std::move(calls)),
      handle_(handle),
      caps_(caps),
      read_(std::make_unique<Transfer>()),
      write_(std::make_unique<Transfer>()) {
    read_->buffer.resize(caps_.inputReportLength);
    write_->buffer.resize(caps_.outputReportLength);
}

OverlappedChannel::~OverlappedChannel() {
    calls_->Close(handle_);
}

OverlappedChannel::Ending OverlappedChannel::Await(Transfer& transfer, IoOutcome started,
                                                   DWORD milliseconds) {
    if (started.state != IoOutcome::State::Pending) return {started, false};
    const bool outOfTime =
        calls_->WaitForTransfer(transfer.overlapped, milliseconds) != WAIT_OBJECT_0;
    if (outOfTime) calls_->CancelTransfer(handle_, transfer.overlapped);
    // After a cancel the transfer may still have completed first; either way it is over
    // once this returns.
    return {calls_->FinishTransfer(handle_, transfer.overlapped, true), outOfTime};
}

bool OverlappedChannel::Write(std::span<const std::uint8_t> report) {
    const std::size_t length = caps_.outputReportLength;
    if (length == 0 || !write_->IsReady()) return false;
    std::fill(write_->buffer.begin(), write_->buffer.end(), std::uint8_t{0});
    std::copy_n(report.begin(), std::min(report.size(), length), write_->buffer.begin());
    write_->Reset();
    const IoOutcome outcome =
        Await(*write_, calls_->StartWrite(handle_, write_->buffer, write_->overlapped),
              WaitMilliseconds(kOutputReportTimeLimit))
            .outcome;
    return outcome.state == IoOutcome::State::Done && outcome.bytes == length;
}

ReadResult OverlappedChannel::Read(std::span<std::uint8_t> buffer,
                                   std::chrono::milliseconds timeout) {
    if (caps_.inputReportLength == 0 || buffer.empty() || !read_->IsReady()) {
        return {ReadStatus::Failed, 0};
    }
    read_->Reset();
    {
        std::lock_guard lock(readMutex_);
        readPending_ = true;
        cancelRequested_ = false;
    }
    const IoOutcome started = calls_->StartRead(handle_, read_->buffer, read_->overlapped);
    bool cancelled = false;
    {
        // A cancel that came before the read was under way had nothing to cancel yet.
        std::lock_guard lock(readMutex_);
        if (cancelRequested_ && started.state == IoOutcome::State::Pending) {
            calls_->CancelTransfer(handle_, read_->overlapped);
        }
    }
    const auto [outcome, outOfTime] = Await(*read_, started, WaitMilliseconds(timeout));
    {
        std::lock_guard lock(readMutex_);
        readPending_ = false;
        cancelled = cancelRequested_;
    }
    if (outcome.state == IoOutcome::State::Done) {
        const std::size_t length = std::min<std::size_t>(outcome.bytes, buffer.size());
        std::copy_n(read_->buffer.begin(), length, buffer.begin());
        return {ReadStatus::Ok, length};
    }
    // An aborted read is ours when we asked for it, by a cancel or at the time limit;
    // otherwise Windows aborted it because the device went.
    if (outcome.error == ERROR_OPERATION_ABORTED) {
        if (cancelled) return {ReadStatus::Cancelled, 0};
        if (outOfTime) return {ReadStatus::TimedOut, 0};
    }
    return {ReadStatus::Failed, 0};
}

std::optional<std::size_t> OverlappedChannel::Flush() {
    if (caps_.inputReportLength == 0 || !read_->IsReady()) return std::nullopt;
    // A read finds a queued report at once; the first read that has to wait finds the
    // queue empty. Counted this way, each report discarded is known to the caller.
    std::size_t count = 0;
    while (count < kMostQueuedReports) {
        read_->Reset();
        const auto [outcome, outOfTime] =
            Await(*read_, calls_->StartRead(handle_, read_->buffer, read_->overlapped), 0);
        if (outcome.state == IoOutcome::State::Done) {
            ++count;
            continue;
        }
        if (outOfTime && outcome.error == ERROR_OPERATION_ABORTED) return count;
        return std::nullopt;
    }
    return count;
}

void OverlappedChannel::CancelPendingRead() {
    std::lock_guard lock(readMutex_);
    if (!readPending_) return;
    cancelRequested_ = true;
    calls_->CancelTransfer(handle_, read_->overlapped);
}

}  // namespace tiltrix::hid
