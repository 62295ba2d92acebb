/*
 * Opens a pseudo-terminal pair in raw mode and moves bytes through its master as the device would.
 * The constructor leaves the master non-blocking and keeps a slave descriptor open, and it throws
 * if either end cannot be opened.
 */
#include "platform/hid/hidraw/tests/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace tiltrix::hid::test_support {

PseudoTerminal::PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The slave cannot be opened until it has been granted and unlocked.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    slavePath_ = ::ptsname(master_);
    slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave_ < 0 || ::tcgetattr(slave_, &settings) != 0) {
        throw std::runtime_error("cannot open the pseudo-terminal's slave");
    }
    // No echo, no line editing, no signals, no newline translation: bytes pass as they are.
    ::cfmakeraw(&settings);
    ::tcsetattr(slave_, TCSANOW, &settings);
}

PseudoTerminal::~PseudoTerminal() {
    Hangup();
    ::close(slave_);
}

void PseudoTerminal::SendToHost(std::span<const std::uint8_t> bytes) {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("pseudo-terminal took only part of a report");
    }
}

std::vector<std::uint8_t> PseudoTerminal::TakeFromHost() {
    std::vector<std::uint8_t> taken;
    std::array<std::uint8_t, 256> chunk{};
    for (;;) {
        const ssize_t got = ::read(master_, chunk.data(), chunk.size());
        // The master does not block, so an empty terminal ends the loop with an error from read,
        // as does a master already hung up.
        if (got <= 0) {
            return taken;
        }
        taken.insert(taken.end(), chunk.begin(), chunk.begin() + got);
    }
}

void PseudoTerminal::Hangup() {
    if (master_ >= 0) {
        ::close(master_);
        // Lets the destructor call Hangup again without closing the descriptor twice.
        master_ = -1;
    }
}

}  // namespace tiltrix::hid::test_support
