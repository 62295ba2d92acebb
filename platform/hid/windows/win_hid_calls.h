#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/hid/hid_host.h"
#include "platform/windows/windows_api.h"

namespace tiltrix::hid {

// Where one overlapped transfer stands after a call that starts or finishes it.
struct IoOutcome {
    enum class State {
        Done,     // complete; `bytes` moved
        Pending,  // under way; its event turns signalled when it ends
        Failed,   // ended with `error`
    };
    State state = State::Failed;
    DWORD bytes = 0;
    DWORD error = 0;
};

// One present HID interface as SetupAPI lists it.
struct PresentInterface {
    std::wstring path;
    // The device instance of the USB device the interface belongs to (the composite device
    // above a device of several interfaces); empty when it cannot be told.
    std::wstring usbDevice;
};

// The Win32 calls the HID host makes, one function each, so that the host's own decisions
// (order, lengths, time limits, what a failure means) can be tried against a script. Every
// handle is a device handle opened for overlapped transfers.
class WinHidCalls {
public:
    virtual ~WinHidCalls() = default;

    // The present HID interfaces, in the order SetupAPI lists them.
    virtual std::vector<PresentInterface> PresentInterfaces() = 0;
    // Opens without access for queries, or for reading and writing; INVALID_HANDLE_VALUE
    // when it fails.
    virtual HANDLE OpenInterface(const std::wstring& path, bool readWrite) = 0;
    virtual void Close(HANDLE handle) = 0;

    virtual std::optional<HidAttributes> Attributes(HANDLE handle) = 0;
    // Nothing when the device has no serial string or the call fails.
    virtual std::optional<std::u16string> SerialNumber(HANDLE handle) = 0;
    virtual std::optional<HidCaps> Capabilities(HANDLE handle) = 0;

    // ReadFile and WriteFile with `overlapped`, whose event the caller made.
    virtual IoOutcome StartRead(HANDLE handle, std::span<std::uint8_t> buffer,
                                OVERLAPPED& overlapped) = 0;
    virtual IoOutcome StartWrite(HANDLE handle, std::span<const std::uint8_t> report,
                                 OVERLAPPED& overlapped) = 0;
    // WaitForSingleObject on the transfer's event: WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
    virtual DWORD WaitForTransfer(OVERLAPPED& overlapped, DWORD milliseconds) = 0;
    // CancelIoEx for this one transfer.
    virtual void CancelTransfer(HANDLE handle, OVERLAPPED& overlapped) = 0;
    // GetOverlappedResult; with `wait`, only after the transfer has ended.
    virtual IoOutcome FinishTransfer(HANDLE handle, OVERLAPPED& overlapped, bool wait) = 0;
};

// The calls as Windows answers them.
std::shared_ptr<WinHidCalls> MakeSystemWinHidCalls();

}  // namespace tiltrix::hid
