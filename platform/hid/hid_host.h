#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/hid/notice_waitable.h"

namespace tiltrix::hid {

// Identifies one HID interface for as long as it stays plugged in. The text is the
// backend's own (a device node for hidraw, a made-up address for simulated modules).
using InterfacePath = std::string;

struct HidAttributes {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// Report lengths in bytes, the report-id byte included; 0 when the interface has no
// report of that direction.
struct HidCaps {
    std::size_t inputReportLength = 0;
    std::size_t outputReportLength = 0;
};

enum class OpenMode {
    Query,      // facts only: attributes, capabilities, serial; no transfers
    ReadWrite,  // facts and transfers
};

enum class ReadStatus {
    Ok,         // one report is in the buffer
    TimedOut,   // nothing arrived within the time limit
    Cancelled,  // CancelPendingRead ended the wait
    Failed,     // the handle is invalid or the device is gone
};

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    std::size_t length = 0;  // bytes placed in the buffer, report-id byte included
};

// A program that drives an interface's register traffic, as a session shows it to others.
struct SessionHolder {
    std::string program;
    std::int64_t processId = 0;

    bool operator==(const SessionHolder&) const = default;
};

enum class SessionStatus {
    Held,    // this handle has the session
    Busy,    // another handle has it, in this process or another
    Failed,  // the handle cannot hold one: invalid, for queries only, or its device gone
};

// Whether a holder let go of a session while answers it had asked for could still come.
enum class AnswersDue {
    None,          // every answer it was owed had come
    MayStillCome,  // some were late or lost: the next holder may receive them
};

struct SessionClaim {
    SessionStatus status = SessionStatus::Failed;
    // Who has the session, when it is busy and the backend can tell.
    std::optional<SessionHolder> holder;
    // Held: the last holder let go with answers still due, so the first answers on this
    // handle may be its. Backends that cannot carry the word across programs leave it None.
    AnswersDue left = AnswersDue::None;
};

// One open handle on an interface. Closing happens in the destructor. A handle whose open
// failed still exists (it counts as present to its holder) but every query and transfer
// on it fails.
class HidDevice {
public:
    HidDevice() : openId_(NextOpenId()) {}
    virtual ~HidDevice() = default;
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    // Tells this handle apart from every other the process opened, even one that now
    // lives at the same address: what is kept about a handle is kept under this.
    std::uint64_t OpenId() const { return openId_; }

    virtual bool IsValid() const = 0;
    virtual std::optional<HidAttributes> Attributes() = 0;
    virtual std::optional<HidCaps> Capabilities() = 0;
    // The serial number string as the device reports it, or nothing when it has none or
    // it cannot be read. Callers that keep a fixed-size copy cut it themselves.
    virtual std::optional<std::u16string> SerialNumber() = 0;

    // Sends one output report; report[0] is the report id (0 for unnumbered reports).
    // Shorter buffers are padded with zeros to the interface's output report length.
    virtual bool Write(std::span<const std::uint8_t> report) = 0;
    // Receives one input report with its report-id byte at buffer[0], whatever the
    // device does on the wire. Waits at most `timeout`.
    virtual ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) = 0;
    // Discards the input reports received and not yet read, and says how many it
    // discarded: on the special-mode interface each is an answer no longer owed. Nothing
    // when the handle is invalid or the device is gone.
    virtual std::optional<std::size_t> Flush() = 0;
    // Ends a Read that is waiting on another thread; it returns Cancelled. With no Read
    // waiting it does nothing.
    virtual void CancelPendingRead() = 0;

    // One program at a time on an interface, across processes: a request and its answer
    // from two programs would interleave on the module. Does not wait. Claiming again
    // through the handle that holds the session keeps it. `claimant` is what others are
    // told of the holder; where the kernel knows the holder's process (hidraw, served) its
    // word is taken instead of claimant.processId.
    virtual SessionClaim ClaimSession(const SessionHolder& claimant) = 0;
    // Gives the session up; without one it does nothing. Closing the handle, the holder's
    // process ending and the device going give it up as well. `due` is passed on to the
    // next holder where the backend can.
    virtual void ReleaseSession(AnswersDue due) = 0;

private:
    static std::uint64_t NextOpenId() {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }

    std::uint64_t openId_;
};

// The host's HID stack: which interfaces are present, opening them, and notices when
// devices come and go.
class HidHost {
public:
    using DeviceChangeCallback = std::function<void()>;

    virtual ~HidHost() = default;

    // The present interfaces in a stable order: by the USB device they belong to, then by
    // interface number, so a module's joystick interface precedes its special-mode one.
    virtual std::vector<InterfacePath> EnumerateInterfaces() = 0;
    // Never null: an open that fails gives a handle whose IsValid() is false.
    virtual std::unique_ptr<HidDevice> Open(const InterfacePath& path, OpenMode mode) = 0;

    // Called once for every device arrival or removal the backend learns of.
    virtual void SetDeviceChangeCallback(DeviceChangeCallback callback) = 0;
    // What turns ready when notices are pending, or kNoNoticeWaitable when there is nothing
    // to watch (the backend calls back by itself, or cannot learn of changes at all). An
    // event loop watches it and calls ProcessDeviceChanges.
    virtual NoticeWaitable DeviceChangeWaitable() const { return kNoNoticeWaitable; }
    virtual void ProcessDeviceChanges() {}
};

}  // namespace tiltrix::hid
