/*
 * Plays the HID calls from memory, so that the host's transfer handling can be tested without a
 * device. A test queues steps; starting a read or write takes the next one, which either ends
 * there or is filed under the address of its OVERLAPPED, where waiting and cancelling look it up
 * and finishing removes it. Handles map to positions in the interface list, and unplugging a path
 * makes lookups through its handles fail. One mutex guards this state, and one condition variable
 * joins a blocked wait to its cancel and to the test thread watching for it.
 */
#include "platform/hid/windows/tests/scripted_hid_calls.h"

#include <algorithm>
#include <chrono>

namespace tiltrix::hid {
namespace {

using State = IoOutcome::State;

// Only a broken test waits this long: a read that waits for its cancel gets it at once.
constexpr std::chrono::seconds kScriptWaitLimit{10};

// The zero byte counts are placeholders: Deliver puts in the real count when a transfer is Done.
constexpr IoOutcome kPending{State::Pending, 0, 0};
constexpr IoOutcome kDone{State::Done, 0, 0};
constexpr IoOutcome kAborted{State::Failed, 0, ERROR_OPERATION_ABORTED};

}  // namespace

// Ends at the start call, so it is not filed as running and its wait and finish parts are not
// used.
TransferStep TransferStep::Queued(std::vector<std::uint8_t> report) {
    return {kDone, WAIT_OBJECT_0, kDone, std::move(report), false};
}
TransferStep TransferStep::Arrives(std::vector<std::uint8_t> report) {
    return {kPending, WAIT_OBJECT_0, kDone, std::move(report), false};
}
// The wait reports a timeout at once, without the time passing; finishing then shows the transfer
// aborted, as after a cancel.
TransferStep TransferStep::Silent() {
    return {kPending, WAIT_TIMEOUT, kAborted, {}, false};
}
// The wait times out but finishing still succeeds: the race in which a report lands between the
// timeout and the cancel, and must not be dropped.
TransferStep TransferStep::ArrivesAtTheLimit(std::vector<std::uint8_t> report) {
    return {kPending, WAIT_TIMEOUT, kDone, std::move(report), false};
}
// The wait succeeds, since the event is signalled by a failure too; the error shows only on
// finishing.
TransferStep TransferStep::EndsWith(DWORD error) {
    return {kPending, WAIT_OBJECT_0, {State::Failed, 0, error}, {}, false};
}
// Not filed as running, so a later wait on it gives WAIT_FAILED and finishing it gives
// ERROR_INVALID_PARAMETER.
TransferStep TransferStep::RefusedAtStart(DWORD error) {
    return {{State::Failed, 0, error}, WAIT_OBJECT_0, {State::Failed, 0, error}, {}, false};
}
TransferStep TransferStep::UntilCancelled() {
    return {kPending, WAIT_OBJECT_0, kAborted, {}, true};
}

ScriptedHidCalls::ScriptedHidCalls(std::vector<ScriptedInterface> interfaces)
    : interfaces_(std::move(interfaces)) {}

void ScriptedHidCalls::AddRead(TransferStep step) {
    std::lock_guard lock(mutex_);
    reads_.push_back(std::move(step));
}

void ScriptedHidCalls::AddWrite(TransferStep step) {
    std::lock_guard lock(mutex_);
    writes_.push_back(std::move(step));
}

// Handles already open stay in the table until closed, so OpenHandles still counts them after the
// device has gone.
void ScriptedHidCalls::Unplug(const std::wstring& path) {
    std::lock_guard lock(mutex_);
    unplugged_.push_back(path);
}

std::vector<std::vector<std::uint8_t>> ScriptedHidCalls::Written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

std::vector<DWORD> ScriptedHidCalls::Waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
}

int ScriptedHidCalls::Cancels() const {
    std::lock_guard lock(mutex_);
    return cancels_;
}

int ScriptedHidCalls::OpenHandles() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(handles_.size());
}

// The flag covers a read that was already waiting before this call. False means that the limit
// passed first.
bool ScriptedHidCalls::AwaitReadWaiting() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kScriptWaitLimit, [this] { return readWaiting_; });
}

std::vector<PresentInterface> ScriptedHidCalls::PresentInterfaces() {
    std::lock_guard lock(mutex_);
    std::vector<PresentInterface> present;
    for (const auto& scripted : interfaces_) {
        if (std::find(unplugged_.begin(), unplugged_.end(), scripted.path) == unplugged_.end()) {
            present.push_back({scripted.path, scripted.usbDevice});
        }
    }
    return present;
}

HANDLE ScriptedHidCalls::OpenInterface(const std::wstring& path, bool /*readWrite*/) {
    std::lock_guard lock(mutex_);
    for (std::size_t index = 0; index < interfaces_.size(); ++index) {
        const bool present =
            std::find(unplugged_.begin(), unplugged_.end(), path) == unplugged_.end();
        if (interfaces_[index].path != path || !interfaces_[index].opens || !present) continue;
        // Values go 0x1000, 0x1004 and so on and are not reused after Close, so a stale handle
        // cannot reach an interface opened later.
        const auto handle = reinterpret_cast<HANDLE>(nextHandle_);
        nextHandle_ += 4;
        handles_.emplace(handle, index);
        return handle;
    }
    return INVALID_HANDLE_VALUE;
}

void ScriptedHidCalls::Close(HANDLE handle) {
    std::lock_guard lock(mutex_);
    handles_.erase(handle);
}

// The caller must hold mutex_, which is not recursive. Null covers a handle that is closed or
// unknown as well as one whose interface is unplugged. The pointer stays good because the
// interface list is not changed after construction.
const ScriptedInterface* ScriptedHidCalls::Live(HANDLE handle) const {
    const auto found = handles_.find(handle);
    if (found == handles_.end()) return nullptr;
    const ScriptedInterface& scripted = interfaces_[found->second];
    const bool gone =
        std::find(unplugged_.begin(), unplugged_.end(), scripted.path) != unplugged_.end();
    return gone ? nullptr : &scripted;
}

std::optional<HidAttributes> ScriptedHidCalls::Attributes(HANDLE handle) {
    std::lock_guard lock(mutex_);
    const auto* scripted = Live(handle);
    return scripted ? scripted->attributes : std::nullopt;
}

std::optional<std::u16string> ScriptedHidCalls::SerialNumber(HANDLE handle) {
    std::lock_guard lock(mutex_);
    const auto* scripted = Live(handle);
    return scripted ? scripted->serial : std::nullopt;
}

std::optional<HidCaps> ScriptedHidCalls::Capabilities(HANDLE handle) {
    std::lock_guard lock(mutex_);
    const auto* scripted = Live(handle);
    return scripted ? scripted->caps : std::nullopt;
}

// Outcomes other than Done pass through unchanged. For a read, as much of the report as fits is
// copied and counted: 12 scripted bytes into a buffer of 9 give 9. A null buffer marks a write,
// which counts as sent in full. Called with mutex_ held.
IoOutcome ScriptedHidCalls::Deliver(Running& running, const IoOutcome& outcome) {
    if (outcome.state != State::Done) return outcome;
    const auto& report = running.step.report;
    if (running.buffer != nullptr) {
        std::copy_n(report.begin(), std::min(report.size(), running.size), running.buffer);
        return {State::Done, static_cast<DWORD>(std::min(report.size(), running.size)), 0};
    }
    return {State::Done, static_cast<DWORD>(running.size), 0};
}

IoOutcome ScriptedHidCalls::StartRead(HANDLE handle, std::span<std::uint8_t> buffer,
                                      OVERLAPPED& overlapped) {
    std::lock_guard lock(mutex_);
    // Checked before a step is taken, so a start on a lost device uses up none of the script.
    if (!Live(handle)) return {State::Failed, 0, ERROR_DEVICE_NOT_CONNECTED};
    // With no step queued a read finds nothing and times out, whereas a write, below, succeeds at
    // once.
    TransferStep step = TransferStep::Silent();
    if (!reads_.empty()) {
        step = std::move(reads_.front());
        reads_.pop_front();
    }
    Running running{std::move(step), buffer.data(), buffer.size(), false};
    const IoOutcome started = Deliver(running, running.step.start);
    // The record's address is the key, so the caller has to pass the same OVERLAPPED to wait,
    // cancel and finish, and keep the read buffer alive until then.
    if (started.state == State::Pending) running_[&overlapped] = std::move(running);
    return started;
}

IoOutcome ScriptedHidCalls::StartWrite(HANDLE handle, std::span<const std::uint8_t> report,
                                       OVERLAPPED& overlapped) {
    std::lock_guard lock(mutex_);
    if (!Live(handle)) return {State::Failed, 0, ERROR_DEVICE_NOT_CONNECTED};
    TransferStep step = TransferStep::Queued({});
    if (!writes_.empty()) {
        step = std::move(writes_.front());
        writes_.pop_front();
    }
    // Recorded before the outcome is known: a write that is refused or aborted also appears in
    // Written.
    written_.emplace_back(report.begin(), report.end());
    Running running{std::move(step), nullptr, report.size(), false};
    const IoOutcome started = Deliver(running, running.step.start);
    if (started.state == State::Pending) running_[&overlapped] = std::move(running);
    return started;
}

DWORD ScriptedHidCalls::WaitForTransfer(OVERLAPPED& overlapped, DWORD milliseconds) {
    std::unique_lock lock(mutex_);
    // The requested time is only recorded for Waits; it does not set how long this call takes.
    waits_.push_back(milliseconds);
    const auto found = running_.find(&overlapped);
    if (found == running_.end()) return WAIT_FAILED;
    if (!found->second.step.waitsForCancel) return found->second.step.wait;
    readWaiting_ = true;
    changed_.notify_all();
    // Waiting releases the mutex, which lets CancelTransfer in. A cancel that came before this
    // point has already set the flag, so the wait ends at once.
    const bool cancelled = changed_.wait_for(lock, kScriptWaitLimit,
                                             [&] { return running_.at(&overlapped).cancelled; });
    readWaiting_ = false;
    return cancelled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

void ScriptedHidCalls::CancelTransfer(HANDLE /*handle*/, OVERLAPPED& overlapped) {
    std::lock_guard lock(mutex_);
    // Counted even when no such transfer is running, so tests see each cancel the host asks for.
    ++cancels_;
    if (const auto found = running_.find(&overlapped); found != running_.end()) {
        found->second.cancelled = true;
    }
    changed_.notify_all();
}

IoOutcome ScriptedHidCalls::FinishTransfer(HANDLE /*handle*/, OVERLAPPED& overlapped,
                                           bool /*wait*/) {
    std::lock_guard lock(mutex_);
    const auto found = running_.find(&overlapped);
    if (found == running_.end()) return {State::Failed, 0, ERROR_INVALID_PARAMETER};
    // Moved out and erased first, so the same OVERLAPPED can start another transfer; finishing
    // twice fails.
    Running running = std::move(found->second);
    running_.erase(found);
    return Deliver(running, running.step.finish);
}

}  // namespace tiltrix::hid
