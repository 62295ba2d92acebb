#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "modulelink/module_device.h"
#include "platform/clock.h"
#include "platform/hid/hid_host.h"

namespace tiltrix {

// How long a program waits for a module that another program drives before it says so:
// enough for a short sequence under way to end, too short to pass for a hang.
inline constexpr std::chrono::milliseconds kModuleSessionWait{1000};
// How often it asks again meanwhile.
inline constexpr std::chrono::milliseconds kModuleSessionRetry{50};

struct ModuleSessionClaim;

// The special-mode session of a module, held for this program until it goes or is
// released. It refers to the module rather than to a handle: a module dropped meanwhile
// gave its session up with its handles, and releasing then touches only what it holds now.
// The module must outlive it.
class ModuleSession {
public:
    ModuleSession() = default;
    ~ModuleSession();
    ModuleSession(ModuleSession&& other) noexcept;
    ModuleSession& operator=(ModuleSession&& other) noexcept;
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;

    bool IsHeld() const { return module_ != nullptr; }
    void Release();

private:
    friend ModuleSessionClaim ClaimModuleSession(ModuleDevice& module, std::string_view program,
                                                 Clock& clock, std::chrono::milliseconds wait,
                                                 const std::function<bool()>& keepWaiting);
    explicit ModuleSession(ModuleDevice& module) : module_(&module) {}

    ModuleDevice* module_ = nullptr;
};

struct ModuleSessionClaim {
    // Held: `session` holds it. Busy: another program kept it all through the wait.
    // Failed: slot 1 is empty or cannot hold one, as a module that is gone.
    hid::SessionStatus status = hid::SessionStatus::Failed;
    // Who kept it, when busy and known.
    std::optional<hid::SessionHolder> holder;
    ModuleSession session;
};

// Claims the session of the module's special-mode interface for `program`, asking again
// every kModuleSessionRetry on `clock` while another program holds it, for at most `wait`.
// `keepWaiting`, when given, is asked before each pause between tries; false ends the wait
// there (the claim is Busy), so that a user who gives up is heard within one pause.
ModuleSessionClaim ClaimModuleSession(ModuleDevice& module, std::string_view program, Clock& clock,
                                      std::chrono::milliseconds wait = kModuleSessionWait,
                                      const std::function<bool()>& keepWaiting = {});

// "in use by calibration (process 4711)", or "in use by another program" when the holder is
// not known.
std::string InUseText(const std::optional<hid::SessionHolder>& holder);
// "Module TX000002 is in use by calibration (process 4711)"; the serial in UTF-8.
std::string ModuleInUseText(std::string_view serial,
                            const std::optional<hid::SessionHolder>& holder);
std::string ModuleInUseText(std::u16string_view serial,
                            const std::optional<hid::SessionHolder>& holder);

}  // namespace tiltrix
