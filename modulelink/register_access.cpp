#include "modulelink/register_access.h"

#include <algorithm>
#include <vector>

#include "modulelink/sensor_protocol.h"

namespace tiltrix {
namespace {

using Report = std::vector<std::uint8_t>;

// The answers owed on the handle now in slot 1; a handle put in its place owes nothing.
std::size_t& OwedOnSlot(ModuleDevice& module) {
    if (module.m_Answers.handle != module.SpecialMode()) module.m_Answers = {module.SpecialMode()};
    return module.m_Answers.owed;
}

// The answer to the request sent last. The module answers in order, so every answer owed
// to an earlier request comes first and is dropped here, wherever it arrives. When the
// last request was the only one owed and its answer is not in time, it stays owed: it may
// still come, and must then not pass for the next request's. When earlier answers were
// owed too, the wait goes on past the time limit, and only a further whole time limit of
// silence counts every owed answer as lost: one the module dropped, so that the handle
// comes back, while one merely late is still recognised as long as it comes within twice
// the time limit of its request.
std::optional<Report> TakeOwnAnswer(ModuleDevice& module) {
    hid::HidDevice* special = module.SpecialMode();
    std::size_t& owed = OwedOnSlot(module);
    const bool earlierOwed = owed > 1;
    bool overdue = false;
    for (;;) {
        Report answer(module.m_Caps.inputReportLength, 0);
        if (answer.empty()) return std::nullopt;
        const auto status = special->Read(answer, kRegisterAnswerTimeout).status;
        if (status == hid::ReadStatus::Ok) {
            if (owed > 0) --owed;
            if (owed == 0) return answer;
            continue;
        }
        if (status != hid::ReadStatus::TimedOut || !earlierOwed) return std::nullopt;
        if (overdue) {
            owed = 0;
            return std::nullopt;
        }
        overdue = true;
    }
}

bool SendReport(ModuleDevice& module, std::uint8_t command, std::uint8_t address,
                std::uint8_t value) {
    hid::HidDevice* special = module.SpecialMode();
    const std::size_t length = module.m_Caps.outputReportLength;
    if (!special || length < kMinimumRegisterReportLength) return false;
    Report report(length, 0);
    report[0] = kReportId;
    report[kCommandByte] = command;
    report[kAddressByte] = address;
    report[kValueByte] = value;
    if (!special->Write(report)) return false;
    ++OwedOnSlot(module);
    return true;
}

bool SendAndSettle(ModuleDevice& module, const ExchangeForm& form, std::uint8_t command,
                   std::uint8_t address, std::uint8_t value) {
    if (!SendReport(module, command, address, value)) return false;
    return !form.readAnswerAfterWrite || TakeOwnAnswer(module).has_value();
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
    if (!module.SpecialMode()) return std::nullopt;
    if (form.flushBeforeRead) FlushAnswers(module);
    const auto request = static_cast<std::uint8_t>(address | kRegisterReadFlag);
    if (!SendReport(module, kCmdRegisterAccess, request, 0)) return std::nullopt;
    const auto answer = TakeOwnAnswer(module);
    if (!answer || answer->size() <= kValueByte) return std::nullopt;
    return (*answer)[kValueByte];
}

void FlushAnswers(ModuleDevice& module) {
    hid::HidDevice* special = module.SpecialMode();
    if (!special) return;
    std::size_t& owed = OwedOnSlot(module);
    // What else was queued was no answer of the module's, and owed nothing.
    if (const auto dropped = special->Flush()) owed -= std::min(owed, *dropped);
}

std::size_t AnswersOwed(const ModuleDevice& module) {
    return module.m_Answers.handle == module.SpecialMode() ? module.m_Answers.owed : 0;
}

bool EndSpecialMode(ModuleDevice& module, const ExchangeForm& form) {
    return SendAndSettle(module, form, kCmdEndSpecialMode, 0x00, 0x00);
}

}  // namespace tiltrix
