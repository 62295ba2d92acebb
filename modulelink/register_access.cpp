#include "modulelink/register_access.h"

#include <vector>

#include "modulelink/sensor_protocol.h"

namespace tiltrix {
namespace {

using Report = std::vector<std::uint8_t>;

// One answer, or nothing when it did not come in time.
std::optional<Report> ReadAnswer(ModuleDevice& module) {
    Report answer(module.m_Caps.inputReportLength, 0);
    if (answer.empty()) return std::nullopt;
    if (module.SpecialMode()->Read(answer, kRegisterAnswerTimeout).status != hid::ReadStatus::Ok) {
        module.m_bAnswerOverdue = true;
        return std::nullopt;
    }
    return answer;
}

bool SendReport(ModuleDevice& module, std::uint8_t command, std::uint8_t address,
                std::uint8_t value) {
    hid::HidDevice* special = module.SpecialMode();
    const std::size_t length = module.m_Caps.outputReportLength;
    if (!special || length < kMinimumRegisterReportLength) return false;
    if (module.m_bAnswerOverdue) FlushAnswers(module);
    Report report(length, 0);
    report[0] = kReportId;
    report[kCommandByte] = command;
    report[kAddressByte] = address;
    report[kValueByte] = value;
    return special->Write(report);
}

bool SendAndSettle(ModuleDevice& module, const ExchangeForm& form, std::uint8_t command,
                   std::uint8_t address, std::uint8_t value) {
    if (!SendReport(module, command, address, value)) return false;
    return !form.readAnswerAfterWrite || ReadAnswer(module).has_value();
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
    hid::HidDevice* special = module.SpecialMode();
    if (!special) return std::nullopt;
    if (form.flushBeforeRead) FlushAnswers(module);
    const auto request = static_cast<std::uint8_t>(address | kRegisterReadFlag);
    if (!SendReport(module, kCmdRegisterAccess, request, 0)) return std::nullopt;
    const auto answer = ReadAnswer(module);
    if (!answer || answer->size() <= kValueByte) return std::nullopt;
    return (*answer)[kValueByte];
}

void FlushAnswers(ModuleDevice& module) {
    if (hid::HidDevice* special = module.SpecialMode()) special->Flush();
    module.m_bAnswerOverdue = false;
}

bool EndSpecialMode(ModuleDevice& module, const ExchangeForm& form) {
    return SendAndSettle(module, form, kCmdEndSpecialMode, 0x00, 0x00);
}

}  // namespace tiltrix
