/*
 * Serves one open handle on an interface of a simulated module. The methods that reach the module
 * take the bus mutex first, and those that need it present then compare the generation noted at
 * open with the module's own. Write passes an output report to the bus to be answered, while Read
 * takes input reports from the handle's queue once their time on the bus clock has come. A
 * session, claimed through the handle, is kept in the handle's state so that other handles on the
 * bus can find it.
 */
#include "simulator/simulated_device.h"

#include <algorithm>
#include <utility>

#include "simulator/module_profile.h"

namespace tiltrix::sim {

SimulatedDevice::SimulatedDevice(std::shared_ptr<SimulatedBus> bus,
                                 std::shared_ptr<ModuleState> module,
                                 const hid::InterfacePath& path, int interfaceNumber,
                                 hid::OpenMode mode)
    : bus_(std::move(bus)), module_(std::move(module)), mode_(mode) {
    std::lock_guard lock(bus_->mutex());
    // Counted even when the open failed, because the destructor lowers the count without a
    // condition.
    ++bus_->openHandles();
    if (!module_) return;
    handle_.module = module_;
    handle_.interfaceNumber = interfaceNumber;
    handle_.generation = module_->generation;
    handle_.path = path;
    if (mode_ == hid::OpenMode::ReadWrite) {
        // The first report comes at the module's next tick after the open.
        const Clock::Duration period = module_->joystickReportPeriod;
        // Rounds down to a whole period and adds one: with a 10 ms period, an open at 25 ms gives
        // 30 ms, and one at exactly 30 ms gives 40 ms. The period is a divisor, so it must not be
        // zero.
        handle_.nextJoystickReport = (bus_->clock().Now() / period + 1) * period;
        bus_->Attach(&handle_);
    }
}

SimulatedDevice::~SimulatedDevice() {
    std::lock_guard lock(bus_->mutex());
    --bus_->openHandles();
    // The condition mirrors the one under which the constructor attached the handle.
    if (module_ && mode_ == hid::OpenMode::ReadWrite) bus_->Detach(&handle_);
}

// The caller must hold the bus mutex. Plug raises the module's generation, so a handle from before
// a replug no longer matches it.
bool SimulatedDevice::LiveLocked() const {
    return module_ && bus_->IsLive(*module_, handle_.generation);
}

std::optional<hid::HidAttributes> SimulatedDevice::Attributes() {
    if (!module_) return std::nullopt;
    std::lock_guard lock(bus_->mutex());
    if (!LiveLocked()) return std::nullopt;
    return hid::HidAttributes{module_->identity.vendorId, module_->identity.productId};
}

std::optional<hid::HidCaps> SimulatedDevice::Capabilities() {
    if (!module_) return std::nullopt;
    std::lock_guard lock(bus_->mutex());
    if (!LiveLocked()) return std::nullopt;
    if (handle_.interfaceNumber == kJoystickInterface) {
        return hid::HidCaps{kJoystickInputLength, kJoystickOutputLength};
    }
    return hid::HidCaps{kSpecialModeInputLength, kSpecialModeOutputLength};
}

std::optional<std::u16string> SimulatedDevice::SerialNumber() {
    if (!module_) return std::nullopt;
    std::lock_guard lock(bus_->mutex());
    if (!LiveLocked() || module_->identity.serial.empty()) return std::nullopt;
    return module_->identity.serial;
}

bool SimulatedDevice::Write(std::span<const std::uint8_t> report) {
    if (!module_ || mode_ != hid::OpenMode::ReadWrite) return false;
    std::lock_guard lock(bus_->mutex());
    if (!LiveLocked() || handle_.interfaceNumber != kSpecialModeInterface) return false;
    // Zero-filled or cut to the full report length, so the record and the answer both work from a
    // report of one size.
    std::vector<std::uint8_t> padded(kSpecialModeOutputLength, 0);
    std::copy_n(report.begin(), std::min(report.size(), padded.size()), padded.begin());
    bus_->Record(handle_.path, WireDirection::Out, padded);
    bus_->AnswerOutputReport(*module_, padded);
    // Says only that the report was taken; a module set to give no answers still gets here.
    return true;
}

hid::ReadResult SimulatedDevice::Read(std::span<std::uint8_t> buffer,
                                      std::chrono::milliseconds timeout) {
    if (!module_ || mode_ != hid::OpenMode::ReadWrite) return {};
    std::unique_lock lock(bus_->mutex());
    // Stays set through the whole wait, including the stretches where the mutex is free, so that
    // CancelPendingRead can tell a read is under way.
    handle_.readPending = true;
    const hid::ReadResult result = WaitForReport(lock, buffer, timeout);
    handle_.readPending = false;
    // Cleared even when a report won over the cancel; otherwise the leftover request would end the
    // next read.
    handle_.cancelRequested = false;
    return result;
}

// Enters and returns with the lock held, letting go of it only to sleep. Each round starts from
// fresh state, since the queue, the plug and the cancel flag may all have changed meanwhile.
hid::ReadResult SimulatedDevice::WaitForReport(std::unique_lock<std::mutex>& lock,
                                               std::span<std::uint8_t> buffer,
                                               std::chrono::milliseconds timeout) {
    Clock& clock = bus_->clock();
    const auto deadline = clock.Now() + timeout;
    for (;;) {
        bus_->QueueJoystickReports(handle_);
        const auto now = clock.Now();
        auto& queue = handle_.queue;
        // Looked at before the failure, cancel and deadline checks, so a zero timeout still yields
        // a report that has already arrived.
        if (!queue.empty() && queue.front().availableAt <= now) {
            const auto report = std::move(queue.front().bytes);
            queue.pop_front();
            // A report longer than the buffer is cut, and its tail is lost because the entry has
            // left the queue.
            const std::size_t length = std::min(report.size(), buffer.size());
            std::copy_n(report.begin(), length, buffer.begin());
            bus_->Record(handle_.path, WireDirection::In, std::span(report).first(length));
            return {hid::ReadStatus::Ok, length};
        }
        // A pulled module hands out what had arrived, then fails; answers still on their
        // way never come.
        if (!LiveLocked()) return {hid::ReadStatus::Failed, 0};
        if (handle_.cancelRequested) return {hid::ReadStatus::Cancelled, 0};
        if (now >= deadline) return {hid::ReadStatus::TimedOut, 0};
        // Sleeps until the earliest event that could matter: at 100 ms, with the deadline at 150,
        // a queued answer due at 120 and a joystick tick at 110, it sleeps 10 ms.
        auto next = deadline;
        if (!queue.empty()) next = std::min(next, queue.front().availableAt);
        if (bus_->SendsJoystickReports(handle_)) next = std::min(next, handle_.nextJoystickReport);
        lock.unlock();
        clock.Sleep(next - now);
        lock.lock();
    }
}

std::optional<std::size_t> SimulatedDevice::Flush() {
    if (!module_ || mode_ != hid::OpenMode::ReadWrite) return std::nullopt;
    std::lock_guard lock(bus_->mutex());
    if (!LiveLocked()) return std::nullopt;
    bus_->QueueJoystickReports(handle_);
    const auto now = bus_->clock().Now();
    // Only what has arrived goes. At 100 ms, entries available at 90 and 100 are dropped and one
    // at 105 stays, giving 2. Zero means nothing was waiting, whereas no value means the flush
    // failed.
    const std::size_t dropped = std::erase_if(
        handle_.queue, [now](const QueuedReport& report) { return report.availableAt <= now; });
    bus_->Record(handle_.path, WireDirection::Flush, {});
    return dropped;
}

void SimulatedDevice::CancelPendingRead() {
    if (!module_) return;
    std::lock_guard lock(bus_->mutex());
    // Like cancelling pending I/O: a read that starts later is not affected.
    if (handle_.readPending) handle_.cancelRequested = true;
}

hid::SessionClaim SimulatedDevice::ClaimSession(const hid::SessionHolder& claimant) {
    if (!module_ || mode_ != hid::OpenMode::ReadWrite) return {hid::SessionStatus::Failed, {}};
    std::lock_guard lock(bus_->mutex());
    if (!LiveLocked()) return {hid::SessionStatus::Failed, {}};
    // A repeated claim on the same handle changes nothing: the first claimant stays, and no
    // answers due are handed over.
    if (handle_.session) return {hid::SessionStatus::Held, {}};
    if (const HandleState* holder = bus_->SessionHolderBeside(handle_)) {
        return {hid::SessionStatus::Busy, holder->session};
    }
    handle_.session = claimant;
    // The exchange hands over the previous holder's note once; a later claim gets None unless
    // another release leaves a new one.
    return {hid::SessionStatus::Held,
            {},
            std::exchange(module_->answersDueAtHandover, hid::AnswersDue::None)};
}

// There is no live check, so a handle on a pulled module can still give up its session. A handle
// without a session returns early and cannot overwrite the note left for the next claimant.
void SimulatedDevice::ReleaseSession(hid::AnswersDue due) {
    if (!module_ || mode_ != hid::OpenMode::ReadWrite) return;
    std::lock_guard lock(bus_->mutex());
    if (!handle_.session) return;
    handle_.session.reset();
    module_->answersDueAtHandover = due;
}

}  // namespace tiltrix::sim
