/*
 * Takes a module's special-mode session for one program, waiting while another holds it, and words
 * the message that names the holder. A claim that succeeds prepares the answer ledger before it
 * hands out the ModuleSession. Releasing that session settles the answers still awaited and passes
 * the outcome to the handle, so the next holder knows whether late answers may reach it.
 */
#include "modulelink/session_claim.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "modulelink/register_access.h"
#include "modulelink/utf8_text.h"
#include "platform/hid/process_id.h"

namespace tiltrix {
namespace {

constexpr std::string_view kUnknownProgram = "another program";

std::string DecimalText(std::int64_t value) {
    char text[24];
    // to_chars writes no terminator, so the string is built from the range up to `end`. The
    // longest int64 takes 20 characters, sign included, and fits.
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace

ModuleSession::~ModuleSession() {
    Release();
}

ModuleSession::ModuleSession(ModuleSession&& other) noexcept
    : module_(std::exchange(other.module_, nullptr)) {}

ModuleSession& ModuleSession::operator=(ModuleSession&& other) noexcept {
    // Without this check a self-move would release the session it is meant to keep.
    if (this != &other) {
        Release();
        module_ = std::exchange(other.module_, nullptr);
    }
    return *this;
}

void ModuleSession::Release() {
    // The pointer is cleared first, so a second Release, or the destructor after one, does
    // nothing.
    ModuleDevice* module = std::exchange(module_, nullptr);
    if (module == nullptr) return;
    hid::HidDevice* special = module->SpecialMode();
    if (special == nullptr) return;
    // The argument is evaluated before the call, so the answers are read while the session is
    // still held. Each read may take up to kRegisterAnswerTimeout.
    special->ReleaseSession(SettleSessionAnswers(*module));
}

ModuleSessionClaim ClaimModuleSession(ModuleDevice& module, std::string_view program, Clock& clock,
                                      std::chrono::milliseconds wait,
                                      const std::function<bool()>& keepWaiting) {
    hid::HidDevice* special = module.SpecialMode();
    if (special == nullptr) return {};
    const hid::SessionHolder claimant{std::string(program), hid::CurrentProcessId()};
    const Clock::Duration limit = wait;
    const Clock::Duration start = clock.Now();
    // The first try comes before any pause, so a `wait` of zero still asks once.
    for (;;) {
        auto answer = special->ClaimSession(claimant);
        if (answer.status == hid::SessionStatus::Held) {
            BeginSessionAnswers(module, answer.left);
            return {hid::SessionStatus::Held, std::nullopt, ModuleSession(module)};
        }
        const Clock::Duration waited = clock.Now() - start;
        // Only Busy is worth another try; any other failure returns at once.
        if (answer.status != hid::SessionStatus::Busy || waited >= limit ||
            (keepWaiting && !keepWaiting())) {
            return {answer.status, std::move(answer.holder), {}};
        }
        // The last pause is cut to the time left. If the tries themselves take no time, a wait of
        // 120 ms asks at 0, 50, 100 and 120 ms.
        clock.Sleep(std::min<Clock::Duration>(kModuleSessionRetry, limit - waited));
    }
}

std::string InUseText(const std::optional<hid::SessionHolder>& holder) {
    std::string text = "in use by ";
    text +=
        holder && !holder->program.empty() ? std::string_view(holder->program) : kUnknownProgram;
    // An id of zero or below is left out of the text.
    if (holder && holder->processId > 0)
        text += " (process " + DecimalText(holder->processId) + ")";
    return text;
}

std::string ModuleInUseText(std::string_view serial,
                            const std::optional<hid::SessionHolder>& holder) {
    const std::string module = serial.empty() ? "The module" : "Module " + std::string(serial);
    return module + " is " + InUseText(holder);
}

std::string ModuleInUseText(std::u16string_view serial,
                            const std::optional<hid::SessionHolder>& holder) {
    return ModuleInUseText(std::string_view(Utf8FromUtf16(serial)), holder);
}

}  // namespace tiltrix
