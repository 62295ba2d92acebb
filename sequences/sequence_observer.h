#pragma once

#include <cstddef>
#include <cstdint>

namespace tiltrix::sequences {

// The points of a sequence a face (a window, the command line) may want to show. A
// sequence names them; what they look like is the face's business.
enum class SequenceStep {
    Writing,        // the configuration is about to be written
    Written,        // all writes went out; the pause before the check follows
    WriteComplete,  // halfway through that pause
    Checking,       // the read-back is about to start
    CheckFinished,  // every register read back; a last pause follows
    Finished,       // the sequence is over
    Programming,    // a project is about to go into the EEPROM
};

// Hears a sequence while it runs, on the sequence's own thread. Every callback may block
// (a window repaints in it); none may start register traffic of its own.
class SequenceObserver {
public:
    virtual ~SequenceObserver() = default;

    virtual void OnStep(SequenceStep /*step*/) {}
    // How far a run of register transfers has come, 0 for its first register.
    virtual void OnProgress(std::size_t /*position*/) {}
    // One register read back: its index in the register image, the value read and whether
    // it is the value written.
    virtual void OnRegisterChecked(std::size_t /*imageIndex*/, std::uint8_t /*value*/,
                                   bool /*matches*/) {}
};

// For callers that want the result only.
inline SequenceObserver& SilentObserver() {
    static SequenceObserver silent;
    return silent;
}

}  // namespace tiltrix::sequences
