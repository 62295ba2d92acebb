#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/hid/windows/win_hid_calls.h"

namespace tiltrix::hid {

// One HID interface as the scripted calls show it.
struct ScriptedInterface {
    std::wstring path;
    std::optional<HidAttributes> attributes;
    std::optional<std::u16string> serial;
    std::optional<HidCaps> caps;
    bool opens = true;
    std::wstring usbDevice = {};
};

// How one overlapped transfer goes: what starting it says, what the wait on its event
// says, and what finishing it says. A finished read hands over `report`.
struct TransferStep {
    IoOutcome start;
    DWORD wait = WAIT_OBJECT_0;
    IoOutcome finish;
    std::vector<std::uint8_t> report;
    // The wait blocks until the transfer is cancelled (as a read with nothing to read).
    bool waitsForCancel = false;

    static TransferStep Queued(std::vector<std::uint8_t> report);
    static TransferStep Arrives(std::vector<std::uint8_t> report);
    static TransferStep Silent();
    // Arrives just as the time limit cancels it.
    static TransferStep ArrivesAtTheLimit(std::vector<std::uint8_t> report);
    // Ends on its own with `error`, as when the device goes.
    static TransferStep EndsWith(DWORD error);
    static TransferStep RefusedAtStart(DWORD error);
    static TransferStep UntilCancelled();
};

// The Win32 calls of the HID host played from a script: interfaces that are present, and
// the course of each read and write in turn. Nothing waits for real except a step that
// waits for its cancel. Handles are made-up values, never closed twice.
class ScriptedHidCalls final : public WinHidCalls {
public:
    explicit ScriptedHidCalls(std::vector<ScriptedInterface> interfaces = {});

    // Script and records; safe from any thread.
    void AddRead(TransferStep step);
    void AddWrite(TransferStep step);
    // From now on every call on the interface's handles fails as for a device unplugged.
    void Unplug(const std::wstring& path);
    std::vector<std::vector<std::uint8_t>> Written() const;
    std::vector<DWORD> Waits() const;
    int Cancels() const;
    int OpenHandles() const;
    // Blocks until a read waits for its cancel (at most a few seconds).
    bool AwaitReadWaiting();

    std::vector<PresentInterface> PresentInterfaces() override;
    HANDLE OpenInterface(const std::wstring& path, bool readWrite) override;
    void Close(HANDLE handle) override;
    std::optional<HidAttributes> Attributes(HANDLE handle) override;
    std::optional<std::u16string> SerialNumber(HANDLE handle) override;
    std::optional<HidCaps> Capabilities(HANDLE handle) override;
    IoOutcome StartRead(HANDLE handle, std::span<std::uint8_t> buffer,
                        OVERLAPPED& overlapped) override;
    IoOutcome StartWrite(HANDLE handle, std::span<const std::uint8_t> report,
                         OVERLAPPED& overlapped) override;
    DWORD WaitForTransfer(OVERLAPPED& overlapped, DWORD milliseconds) override;
    void CancelTransfer(HANDLE handle, OVERLAPPED& overlapped) override;
    IoOutcome FinishTransfer(HANDLE handle, OVERLAPPED& overlapped, bool wait) override;

private:
    struct Running {
        TransferStep step;
        std::uint8_t* buffer = nullptr;
        std::size_t size = 0;
        bool cancelled = false;
    };
    const ScriptedInterface* Live(HANDLE handle) const;
    IoOutcome Deliver(Running& running, const IoOutcome& outcome);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ScriptedInterface> interfaces_;
    std::vector<std::wstring> unplugged_;
    std::map<HANDLE, std::size_t> handles_;
    std::uintptr_t nextHandle_ = 0x1000;
    std::deque<TransferStep> reads_;
    std::deque<TransferStep> writes_;
    std::map<OVERLAPPED*, Running> running_;
    std::vector<std::vector<std::uint8_t>> written_;
    std::vector<DWORD> waits_;
    int cancels_ = 0;
    bool readWaiting_ = false;
};

}  // namespace tiltrix::hid
