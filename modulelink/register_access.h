#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "modulelink/module_device.h"

namespace tiltrix {

// How a tool pairs requests and answers on the special-mode interface.
struct ExchangeForm {
    // Discard queued answers first, so the answer read is the one to this request.
    bool flushBeforeRead = false;
    // Read and drop the answer to every write, so none is left queued.
    bool readAnswerAfterWrite = false;
};

inline constexpr ExchangeForm kRegwrightExchange{true, false};
inline constexpr ExchangeForm kFlashlineExchange{true, false};
inline constexpr ExchangeForm kCalibrationExchange{false, true};
inline constexpr ExchangeForm kProbeviewExchange{false, true};
inline constexpr ExchangeForm kInclinoExchange{false, false};

// A live module answers within a few milliseconds; the limit only keeps a hung or slow
// module from freezing the window for good.
inline constexpr std::chrono::milliseconds kRegisterAnswerTimeout{300};

// Each returns false (or reads 0) when slot 1 is empty, the handle is dead, the report
// cannot be sent, or an answer the form waits for does not come in time. The module
// answers every output report once, in order, so slot 1's handle counts the answers it is
// owed: an answer to an earlier request (one that came late, a write whose answer the form
// does not read, the end report) is dropped wherever it arrives, and a value is only ever
// taken from its own request's answer.
bool WriteRegister(ModuleDevice& module, const ExchangeForm& form, std::uint8_t address,
                   std::uint8_t value);
std::uint8_t ReadRegister(ModuleDevice& module, const ExchangeForm& form, std::uint8_t address);
bool EndSpecialMode(ModuleDevice& module, const ExchangeForm& form);

// The register's value, or nothing when the exchange did not go through: a failed read is
// not a value, and a sequence that gets nothing stops there.
std::optional<std::uint8_t> TryReadRegister(ModuleDevice& module, const ExchangeForm& form,
                                            std::uint8_t address);

// Discards the answers queued on slot 1; those still on their way stay owed.
void FlushAnswers(ModuleDevice& module);

// The answers slot 1's handle is still owed.
std::size_t AnswersOwed(const ModuleDevice& module);

}  // namespace tiltrix
