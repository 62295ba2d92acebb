#include "platform/hid/windows/windows_hid_device.h"

#include <utility>

#include "platform/hid/process_id.h"
#include "platform/hid/windows/overlapped_channel.h"
#include "platform/hid/windows/session_mutex.h"

namespace tiltrix::hid {
namespace {

class WindowsHidDevice final : public HidDevice {
public:
    // A query handle has no channel; an invalid one has neither handle nor channel.
    WindowsHidDevice(std::shared_ptr<WinHidCalls> calls, HANDLE handle,
                     std::unique_ptr<OverlappedChannel> channel, std::wstring path)
        : calls_(std::move(calls)),
          handle_(handle),
          channel_(std::move(channel)),
          session_(channel_ ? std::make_unique<SessionMutex>(SessionNamesFor(path)) : nullptr) {}

    ~WindowsHidDevice() override {
        session_.reset();
        // The channel owns a transfer handle and closes it itself.
        if (!channel_ && handle_ != INVALID_HANDLE_VALUE) calls_->Close(handle_);
    }

    bool IsValid() const override { return handle_ != INVALID_HANDLE_VALUE; }

    // Asked of the device each time: once it is gone, the handle tells nothing more.
    std::optional<HidAttributes> Attributes() override {
        return IsValid() ? calls_->Attributes(handle_) : std::nullopt;
    }
    std::optional<HidCaps> Capabilities() override {
        return IsValid() ? calls_->Capabilities(handle_) : std::nullopt;
    }
    std::optional<std::u16string> SerialNumber() override {
        return IsValid() ? calls_->SerialNumber(handle_) : std::nullopt;
    }

    bool Write(std::span<const std::uint8_t> report) override {
        return channel_ && channel_->Write(report);
    }
    ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override {
        return channel_ ? channel_->Read(buffer, timeout) : ReadResult{ReadStatus::Failed, 0};
    }
    std::optional<std::size_t> Flush() override {
        return channel_ ? channel_->Flush() : std::nullopt;
    }
    void CancelPendingRead() override {
        if (channel_) channel_->CancelPendingRead();
    }

    // Windows knows the claimant's process better than the claimant's word does.
    SessionClaim ClaimSession(const SessionHolder& claimant) override {
        if (!session_ || !calls_->Attributes(handle_)) return {SessionStatus::Failed, std::nullopt};
        return session_->Claim({claimant.program, CurrentProcessId()});
    }
    // The mutex carries no word to the next holder: a late answer is recognised by the
    // next holder's answer checks instead.
    void ReleaseSession(AnswersDue /*due*/) override {
        if (session_) session_->Release();
    }

private:
    std::shared_ptr<WinHidCalls> calls_;
    HANDLE handle_;
    std::unique_ptr<OverlappedChannel> channel_;
    // Only a handle for transfers can hold a session.
    std::unique_ptr<SessionMutex> session_;
};

}  // namespace

std::unique_ptr<HidDevice> OpenWindowsHidDevice(std::shared_ptr<WinHidCalls> calls,
                                                const std::wstring& path, OpenMode mode) {
    const HANDLE handle = calls->OpenInterface(path, mode == OpenMode::ReadWrite);
    if (handle == INVALID_HANDLE_VALUE || mode == OpenMode::Query) {
        return std::make_unique<WindowsHidDevice>(std::move(calls), handle, nullptr, path);
    }
    const auto caps = calls->Capabilities(handle);
    if (!caps) {
        calls->Close(handle);
        return std::make_unique<WindowsHidDevice>(std::move(calls), INVALID_HANDLE_VALUE, nullptr,
                                                  path);
    }
    auto channel = std::make_unique<OverlappedChannel>(calls, handle, *caps);
    return std::make_unique<WindowsHidDevice>(std::move(calls), handle, std::move(channel), path);
}

}  // namespace tiltrix::hid
