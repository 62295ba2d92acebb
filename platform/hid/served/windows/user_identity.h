#pragma once

#include <optional>
#include <string>

namespace tiltrix::served {

// The user this process runs as, as a SID string ("S-1-5-21-..."); nothing when the
// system does not say.
std::optional<std::wstring> OwnUserSid();
// The user the process `processId` runs as; nothing when it cannot be asked.
std::optional<std::wstring> ProcessUserSid(unsigned long processId);

// Only the user's own processes are served and trusted, in both directions: another
// user's tool could reach into our modules, another user's server could hand our tools
// modules that are not ours.
bool IsTrustedPeer(const std::optional<std::wstring>& peer, const std::optional<std::wstring>& own);

// Whether the server, or the client, at the other end of the pipe `pipe` (a HANDLE) runs
// as this user.
bool PipeServerIsOurs(void* pipe);
bool PipeClientIsOurs(void* pipe);

}  // namespace tiltrix::served
