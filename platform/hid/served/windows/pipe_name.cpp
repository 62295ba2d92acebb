/*
 * Derives the pipe path from the SID of the user this process runs as and an optional instance
 * taken from the environment. Both sides of a connection must arrive at the same string to meet.
 * The two parts are checked differently: unfit characters are dropped from the SID, while an unfit
 * instance is ignored as a whole.
 */
#include "platform/hid/served/windows/pipe_name.h"

#include <cstdlib>

#include "platform/hid/served/socket_location.h"
#include "platform/hid/served/windows/user_identity.h"

namespace tiltrix::served {
namespace {

bool IsNameCharacter(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ||
           c == L'-' || c == L'_';
}

// A user we cannot name gets a name no SID has, which no server of ours listens on.
constexpr std::wstring_view kUnknownUser = L"unknown-user";

}  // namespace

std::wstring PipeNameFor(std::wstring_view userSid, std::string_view instance) {
    std::wstring name(kPipePrefix);
    std::wstring user;
    for (const wchar_t c : userSid) {
        if (IsNameCharacter(c)) user += c;
    }
    name += user.empty() ? std::wstring(kUnknownUser) : user;
    // The SID S-1-5-18 with the instance ci ends in "S-1-5-18-ci"; without an instance the last
    // dash is missing too.
    if (!instance.empty()) {
        name += L'-';
        // Copied unfiltered: the caller passes an instance that InstanceFromEnvironment would
        // accept.
        for (const char c : instance) name += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return name;
}

std::string InstanceFromEnvironment() {
    const char* value = std::getenv(kInstanceVariable);
    if (value == nullptr) return {};
    const std::string instance(value);
    if (instance.size() > kMaxInstanceLength) return {};
    for (const char c : instance) {
        // One unfit character refuses the whole value, so "a/b" does not end up sharing the
        // instance "ab".
        if (!IsNameCharacter(static_cast<wchar_t>(static_cast<unsigned char>(c)))) return {};
    }
    return instance;
}

SocketLocation ServedSocketLocation() {
    const auto sid = OwnUserSid();
    return {{}, PipeNameFor(sid.value_or(L""), InstanceFromEnvironment()), std::nullopt};
}

std::filesystem::path SocketPath() {
    return ServedSocketLocation().socket;
}

}  // namespace tiltrix::served
