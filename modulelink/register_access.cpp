#include "modulelink/register_access.h"

#include <algorithm>
#include <atomic>
#include <random>
#include <vector>

#include "modulelink/sensor_protocol.h"

namespace tiltrix {
namespace {

using Report = std::vector<std::uint8_t>;
using Ledger = ModuleDevice::AnswerLedger;

// However many stale answers come before a marked request's own: every report a queue can
// hold, and as many again still on their way.
constexpr int kMostAnswersBeforeTheMarked = 256;

// The ledger of the handle now in slot 1; a handle put in its place starts afresh.
Ledger& LedgerOf(ModuleDevice& module) {
    const hid::HidDevice* special = module.SpecialMode();
    const std::uint64_t handleId = special != nullptr ? special->OpenId() : 0;
    if (module.m_Answers.handleId != handleId) module.m_Answers = {handleId, {}, true, false};
    return module.m_Answers;
}

void LoseStep(Ledger& ledger) {
    ledger.inStep = false;
    ledger.awaited.clear();
}

// The module repeats every byte of its request but the report id and the content byte.
bool Answers(std::span<const std::uint8_t> answer, std::span<const std::uint8_t> request) {
    const std::size_t length = std::min(answer.size(), request.size());
    if (length <= kValueByte) return false;
    for (std::size_t i = kCommandByte; i < length; ++i) {
        if (i != kValueByte && answer[i] != request[i]) return false;
    }
    return true;
}

// A new mark for every marked request. The count starts at random so that another
// program's marks, whose answers may still be on their way, are not met again; 0 is what
// an unmarked request carries.
std::uint32_t NextMark() {
    static std::atomic<std::uint32_t> last{std::random_device{}()};
    std::uint32_t mark = 0;
    while (mark == 0) mark = ++last;
    return mark;
}

Report Request(const ModuleDevice& module, std::uint8_t command, std::uint8_t address,
               std::uint8_t value) {
    Report report(module.m_Caps.outputReportLength, 0);
    report[0] = kReportId;
    report[kCommandByte] = command;
    report[kAddressByte] = address;
    report[kValueByte] = value;
    return report;
}

bool CanExchange(const ModuleDevice& module) {
    return module.SpecialMode() != nullptr &&
           module.m_Caps.outputReportLength >= kMinimumRegisterReportLength;
}

bool Send(ModuleDevice& module, const Report& request) {
    if (!module.SpecialMode()->Write(request)) return false;
    Ledger& ledger = LedgerOf(module);
    if (ledger.inStep) ledger.awaited.push_back(request);
    return true;
}

// The answer to the request sent last. The module answers in order, so the answers to the
// earlier requests awaited come first and are dropped here. Each must be the answer to the
// request it is awaited for: one that is not, or that does not come within the time limit,
// puts the handle out of step (it may be an earlier holder's, or this handle's own come
// late, with more to follow), and the exchange gets nothing.
std::optional<Report> TakeOwnAnswer(ModuleDevice& module) {
    Ledger& ledger = LedgerOf(module);
    while (ledger.inStep && !ledger.awaited.empty()) {
        Report answer(module.m_Caps.inputReportLength, 0);
        const auto status = module.SpecialMode()->Read(answer, kRegisterAnswerTimeout).status;
        if (status != hid::ReadStatus::Ok || !Answers(answer, ledger.awaited.front())) {
            LoseStep(ledger);
            return std::nullopt;
        }
        ledger.awaited.pop_front();
        if (ledger.awaited.empty()) return answer;
    }
    return std::nullopt;
}

// Out of step, any answer may be another request's. A marked end report is sent and
// everything is dropped until its own answer comes back: the module answers in order, so
// no answer to an earlier request can come after it. The end report changes no register.
// Costs nothing while the handle is in step, which it always is with a module that
// answers in time.
bool RegainStep(ModuleDevice& module) {
    Ledger& ledger = LedgerOf(module);
    if (ledger.inStep) return true;
    if (module.m_Caps.outputReportLength < kMarkedReportLength ||
        module.m_Caps.inputReportLength < kMarkedReportLength) {
        return false;
    }
    Report probe = Request(module, kCmdEndSpecialMode, 0x00, 0x00);
    const std::uint32_t mark = NextMark();
    for (std::size_t i = 0; i < kMarkLength; ++i) {
        probe[kMarkFirstByte + i] = static_cast<std::uint8_t>(mark >> (8 * i));
    }
    hid::HidDevice* special = module.SpecialMode();
    if (!special->Write(probe)) return false;
    for (int read = 0; read < kMostAnswersBeforeTheMarked; ++read) {
        Report answer(module.m_Caps.inputReportLength, 0);
        if (special->Read(answer, kRegisterAnswerTimeout).status != hid::ReadStatus::Ok) break;
        if (Answers(answer, probe)) {
            ledger = {ledger.handleId, {}, true, ledger.holding};
            return true;
        }
    }
    return false;
}

// A write goes out as the form says even when its answer could not be told from another
// request's: a module that has stopped answering may still carry it out, and a sequence
// that ends early still closes the EEPROM that way.
bool SendAndSettle(ModuleDevice& module, const ExchangeForm& form, std::uint8_t command,
                   std::uint8_t address, std::uint8_t value) {
    if (!CanExchange(module)) return false;
    const bool answerKnowable = !form.readAnswerAfterWrite || RegainStep(module);
    if (!Send(module, Request(module, command, address, value))) return false;
    if (!form.readAnswerAfterWrite) return true;
    return answerKnowable && TakeOwnAnswer(module).has_value();
}

}  // namespace

bool WriteRegister(ModuleDevice& module, const ExchangeForm& form, std::uint8_t address,
                   std::uint8_t value) {
    return SendAndSettle(module, form, kCmdRegisterAccess, address, value);
}

std::uint8_t ReadRegister(ModuleDevice& module, const ExchangeForm& form, std::uint8_t address) {
    return TryReadRegister(module, form, address).value_or(0);
}

std::optional<std::uint8_t> TryReadRegister(ModuleDevice& module, const ExchangeForm& form,
                                            std::uint8_t address) {
    if (!CanExchange(module) || !RegainStep(module)) return std::nullopt;
    if (form.flushBeforeRead) FlushAnswers(module);
    const auto request = static_cast<std::uint8_t>(address | kRegisterReadFlag);
    if (!Send(module, Request(module, kCmdRegisterAccess, request, 0))) return std::nullopt;
    const auto answer = TakeOwnAnswer(module);
    if (!answer) return std::nullopt;
    return (*answer)[kValueByte];
}

// A flush cannot show what it drops. In step, every answer queued is one awaited, oldest
// first; more dropped than were awaited means something else was queued, and the handle
// can no longer tell whose the next answers are.
void FlushAnswers(ModuleDevice& module) {
    hid::HidDevice* special = module.SpecialMode();
    if (!special) return;
    Ledger& ledger = LedgerOf(module);
    const auto dropped = special->Flush();
    if (!dropped || !ledger.inStep) return;
    if (*dropped > ledger.awaited.size()) return LoseStep(ledger);
    ledger.awaited.erase(ledger.awaited.begin(),
                         ledger.awaited.begin() + static_cast<std::ptrdiff_t>(*dropped));
}

std::size_t AnswersOwed(const ModuleDevice& module) {
    const hid::HidDevice* special = module.SpecialMode();
    const bool current = special != nullptr && module.m_Answers.handleId == special->OpenId();
    return current ? module.m_Answers.awaited.size() : 0;
}

bool AnswersInStep(const ModuleDevice& module) {
    const hid::HidDevice* special = module.SpecialMode();
    return special == nullptr || module.m_Answers.handleId != special->OpenId() ||
           module.m_Answers.inStep;
}

bool EndSpecialMode(ModuleDevice& module, const ExchangeForm& form) {
    return SendAndSettle(module, form, kCmdEndSpecialMode, 0x00, 0x00);
}

void BeginSessionAnswers(ModuleDevice& module, hid::AnswersDue left) {
    hid::HidDevice* special = module.SpecialMode();
    if (!special) return;
    Ledger& ledger = LedgerOf(module);
    if (ledger.holding) return;
    ledger.holding = true;
    // Every handle receives every answer: what is queued answered the last holder.
    special->Flush();
    ledger.awaited.clear();
    if (left == hid::AnswersDue::MayStillCome) LoseStep(ledger);
}

hid::AnswersDue SettleSessionAnswers(ModuleDevice& module) {
    if (!module.SpecialMode()) return hid::AnswersDue::None;
    Ledger& ledger = LedgerOf(module);
    if (!ledger.awaited.empty()) TakeOwnAnswer(module);
    ledger.holding = false;
    return ledger.inStep ? hid::AnswersDue::None : hid::AnswersDue::MayStillCome;
}

}  // namespace tiltrix
