#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tiltrix::hid::test_support {

// A raw pseudo-terminal standing in for a device: the host opens the slave path as its
// node, the test plays the device on the master side. It carries bytes unchanged but
// keeps no report boundaries, so a test moves one report at a time.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& SlavePath() const { return slavePath_; }

    // What the device sends to the host.
    void SendToHost(std::span<const std::uint8_t> bytes);
    // Everything the host has written so far and the device not yet taken.
    std::vector<std::uint8_t> TakeFromHost();
    // The device side goes away, as with an unplug.
    void Hangup();

private:
    int master_ = -1;
    int slave_ = -1;  // held so the raw settings stay while the host reopens the slave
    std::string slavePath_;
};

}  // namespace tiltrix::hid::test_support
