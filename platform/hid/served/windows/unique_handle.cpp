/*
 * Keeps null as the one empty state, so that a handle is closed once: the constructor turns
 * INVALID_HANDLE_VALUE into null, and a move or Release leaves null behind for the destructor to
 * skip.
 */
#include "platform/hid/served/windows/unique_handle.h"

#include <utility>

#include "platform/windows/windows_api.h"

namespace tiltrix::served {

UniqueHandle::UniqueHandle(void* handle)
    : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}

UniqueHandle::~UniqueHandle() {
    Reset();
}

UniqueHandle::UniqueHandle(UniqueHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

UniqueHandle& UniqueHandle::operator=(UniqueHandle&& other) noexcept {
    // Without this check a move onto itself would close the handle it should keep.
    if (this != &other) {
        Reset();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void UniqueHandle::Reset() {
    if (handle_ != nullptr) ::CloseHandle(handle_);
    handle_ = nullptr;
}

void* UniqueHandle::Release() {
    return std::exchange(handle_, nullptr);
}

}  // namespace tiltrix::served
