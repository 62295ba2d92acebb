#pragma once

#include <chrono>
#include <cstdint>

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

// Each returns false (or reads 0) when slot 1 is empty, the handle is dead, or the report
// cannot be sent; a read whose answer does not come in time also reads 0.
bool WriteRegister(ModuleDevice& module, const ExchangeForm& form, std::uint8_t address,
                   std::uint8_t value);
std::uint8_t ReadRegister(ModuleDevice& module, const ExchangeForm& form, std::uint8_t address);
bool EndSpecialMode(ModuleDevice& module, const ExchangeForm& form);

}  // namespace tiltrix
