#include <chrono>

#include "platform/hid/served/line_socket.h"
#include "platform/hid/served/served_limits.h"
#include "platform/hid/served/windows/user_identity.h"
#include "platform/windows/windows_api.h"

namespace tiltrix::served {

StreamHandle ConnectToServer(const std::filesystem::path& socket) {
    // Every instance busy: the server makes a new one as it takes each connection, so the
    // wait is short; it is bounded all the same.
    const Deadline deadline = DeadlineAfter(kAnswerMargin);
    for (;;) {
        // Identification only: the server may learn who we are, not act as us.
        UniqueHandle pipe(::CreateFileW(
            socket.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (pipe.IsOpen()) {
            if (!PipeServerIsOurs(pipe.Get())) return {};
            return pipe;
        }
        if (::GetLastError() != ERROR_PIPE_BUSY) return {};
        const int left = PollTimeoutUntil(deadline);
        if (left <= 0) return {};
        ::WaitNamedPipeW(socket.c_str(), static_cast<DWORD>(left));
        if (std::chrono::steady_clock::now() >= deadline) return {};
    }
}

}  // namespace tiltrix::served
