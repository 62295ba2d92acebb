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
// answers every output report once, in order, repeating the request, so slot 1's handle
// keeps the requests whose answers it awaits: an answer to an earlier request (a write
// whose answer the form does not read, the end report) is dropped wherever it arrives, and
// a value is only ever taken from its own request's answer. After an answer that did not
// come in time or was not the one awaited, the next exchange that needs an answer first
// sends a marked end report and waits for its answer (see RegainStep): only a module in
// fault sees traffic that its form does not send.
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

// The answers slot 1's handle still awaits.
std::size_t AnswersOwed(const ModuleDevice& module);
// Whether the next answer on slot 1's handle can be told to be the one awaited.
bool AnswersInStep(const ModuleDevice& module);

// The first and last steps of a session on slot 1 (see session_claim.h). A session begins
// from an empty queue, out of step when the last holder left answers due. It ends once the
// answers awaited have come, each within the time limit; the result says whether any may
// still come, for the next holder.
void BeginSessionAnswers(ModuleDevice& module, hid::AnswersDue left);
hid::AnswersDue SettleSessionAnswers(ModuleDevice& module);

}  // namespace tiltrix
