#pragma once

namespace tiltrix::served {

// Owns one kernel object handle and closes it when it goes. Null and
// INVALID_HANDLE_VALUE both stand for none.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(void* handle);
    ~UniqueHandle();
    UniqueHandle(UniqueHandle&& other) noexcept;
    UniqueHandle& operator=(UniqueHandle&& other) noexcept;
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    void* Get() const { return handle_; }
    bool IsOpen() const { return handle_ != nullptr; }
    void Reset();
    // Gives the handle up without closing it.
    void* Release();

private:
    void* handle_ = nullptr;
};

}  // namespace tiltrix::served
