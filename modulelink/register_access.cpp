#include "modulelink/register_access.h"

#include <vector>

#include "modulelink/sensor_protocol.h"

namespace tiltrix {
namespace {

using Report = std::vector<std::uint8_t>;

// Reads one answer into a cleared buffer; a failed or late read leaves it cleared.
Report ReadAnswer(ModuleDevice& module) {
    Report answer(module.m_Caps.inputReportLength, 0);
    if (!answer.empty()) module.SpecialMode()->Read(answer, kRegisterAnswerTimeout);
    return answer;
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
    return special->Write(report);
}

bool SendAndSettle(ModuleDevice& module, const ExchangeForm& form, std::uint8_t command,
                   std::uint8_t address, std::uint8_t value) {
    if (!SendReport(module, command, address, value)) return false;
    if (form.readAnswerAfterWrite) ReadAnswer(module);
    return true;
}

}  // namespace

bool WriteRegister(ModuleDevice& module, const ExchangeForm& form, std::uint8_t address,
                   std::uint8_t value) {
    return SendAndSettle(module, form, kCmdRegisterAccess, address, value);
}

std::uint8_t ReadRegister(ModuleDevice& module, const ExchangeForm& form, std::uint8_t address) {
    hid::HidDevice* special = module.SpecialMode();
    if (!special) return 0;
    if (form.flushBeforeRead) special->Flush();
    const auto request = static_cast<std::uint8_t>(address | kRegisterReadFlag);
    if (!SendReport(module, kCmdRegisterAccess, request, 0)) return 0;
    const Report answer = ReadAnswer(module);
    return answer.size() > kValueByte ? answer[kValueByte] : 0;
}

bool EndSpecialMode(ModuleDevice& module, const ExchangeForm& form) {
    return SendAndSettle(module, form, kCmdEndSpecialMode, 0x00, 0x00);
}

}  // namespace tiltrix
