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
// cannot be sent, or an answer the form waits for does not come in time. After an answer
// that did not come, the next exchange first discards whatever is queued, so a late answer
// never passes for the answer to a later request.
bool WriteRegister(ModuleDevice& module, const ExchangeForm& form, std::uint8_t address,
                   std::uint8_t value);
std::uint8_t ReadRegister(ModuleDevice& module, const ExchangeForm& form, std::uint8_t address);
bool EndSpecialMode(ModuleDevice& module, const ExchangeForm& form);

// The register's value, or nothing when the exchange did not go through: a failed read is
// not a value, and a sequence that gets nothing stops there.
std::optional<std::uint8_t> TryReadRegister(ModuleDevice& module, const ExchangeForm& form,
                                            std::uint8_t address);

// Discards the answers queued on slot 1, and any answer overdue with them.
void FlushAnswers(ModuleDevice& module);

}  // namespace tiltrix
