/*
 * Decides whether the process at the other end of a pipe runs as the same user as this one. The
 * pipe gives a process ID, the process its token, and the token a SID, which is compared as text.
 * A step that fails yields nothing, and nothing never matches.
 */
#include "platform/hid/served/windows/user_identity.h"

#include "platform/windows/windows_api.h"
// After windows.h, which it needs.
#include <sddl.h>

#include <vector>

#include "platform/hid/served/windows/unique_handle.h"

namespace tiltrix::served {
namespace {

std::optional<std::wstring> TokenUserSid(HANDLE process) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
    const UniqueHandle owned(token);
    // The first call has no buffer and is expected to fail; it is made for the size it reports.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return std::nullopt;
    std::vector<unsigned char> buffer(size);
    if (!::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return std::nullopt;
    // The SID pointer in TOKEN_USER points into `buffer`, which must therefore outlive the
    // conversion to text.
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(user->User.Sid, &text)) return std::nullopt;
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

}  // namespace

std::optional<std::wstring> OwnUserSid() {
    return TokenUserSid(::GetCurrentProcess());
}

std::optional<std::wstring> ProcessUserSid(unsigned long processId) {
    // The limited right is enough to open the token and is granted for more processes than the
    // full query right.
    const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process.IsOpen()) return std::nullopt;
    return TokenUserSid(process.Get());
}

bool IsTrustedPeer(const std::optional<std::wstring>& peer,
                   const std::optional<std::wstring>& own) {
    // Two empty optionals compare equal, so both are checked first: two unknown users are not the
    // same user.
    return peer.has_value() && own.has_value() && !own->empty() && *peer == *own;
}

bool PipeServerIsOurs(void* pipe) {
    ULONG server = 0;
    if (!::GetNamedPipeServerProcessId(pipe, &server)) return false;
    return IsTrustedPeer(ProcessUserSid(server), OwnUserSid());
}

bool PipeClientIsOurs(void* pipe) {
    ULONG client = 0;
    if (!::GetNamedPipeClientProcessId(pipe, &client)) return false;
    return IsTrustedPeer(ProcessUserSid(client), OwnUserSid());
}

}  // namespace tiltrix::served
