#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "module_ids.h"
#include "platform/clock.h"
#include "platform/hid/hid_host.h"
#include "simulator/simulated_sensor.h"
#include "simulator/wire_record.h"

namespace tiltrix::sim {

class SimulatedBus;
struct ModuleState;

struct ModuleIdentity {
    std::uint16_t vendorId = kModuleVendorId;
    std::uint16_t productId = kTiltrixProductId;
    std::u16string serial = u"TX000001";
    // Position on the simulated USB bus; interfaces are listed by port. 0 takes the next
    // free port after every module added so far.
    int port = 0;
};

// The joystick reports of one open handle: made on the module's schedule, and dropped
// because the handle's queue was full.
struct JoystickQueueCounts {
    std::uint64_t produced = 0;
    std::uint64_t dropped = 0;
};

enum class AnswerMode {
    Prompt,    // every output report is answered at once
    Delayed,   // answered after the module's answer delay, fixed or drawn from a range
    NoAnswer,  // output reports are taken but never answered: a hung module
};

// A test's grip on one simulated module: where it lies, what it holds, how it fails.
// Copies refer to the same module.
class SimulatedModule {
public:
    hid::InterfacePath JoystickPath() const;
    hid::InterfacePath SpecialModePath() const;

    void Plug();
    void Unplug();
    bool IsPlugged() const;

    void SetGravity(Gravity gravity);
    // The module's own error, which calibration corrects through the offset registers.
    void SetBias(Gravity bias);
    void SetNoiseAmplitude(int counts);
    // The joystick reports' period; faster than the real module's for stress runs. Takes
    // effect for handles opened afterwards.
    void SetJoystickReportPeriod(Clock::Duration period);
    void SetAnswerMode(AnswerMode mode, std::chrono::milliseconds delay = {});
    // Delayed answers, each after a delay drawn from `shortest` to `longest` (both included)
    // by the module's seed; answers still come in order. Draws start afresh at every call.
    void SetAnswerDelayRange(std::chrono::milliseconds shortest, std::chrono::milliseconds longest);
    // The special-mode interface's every nth answer is never sent, though its output report
    // is carried out; 1 loses every answer, 0 none. Counting starts afresh at every call.
    void SetDropEveryNthAnswer(std::uint32_t n);
    // Seeds the noise and the random answer delays; a module starts with its port number.
    void SetSeed(std::uint64_t seed);
    void SetRefuseOpen(bool refuse);
    void SetSerial(std::u16string serial);
    void SetSelfTestPasses(bool passes);
    void SetRegisterStuck(std::uint8_t address, bool stuck);

    // A look at a register from outside the module: holds no high data register and releases
    // none, so it leaves the reads through the interfaces as they were.
    std::uint8_t Register(std::uint8_t address) const;
    void SetRegister(std::uint8_t address, std::uint8_t value);
    std::uint8_t EepromCell(std::uint8_t cell) const;
    void SetEepromCell(std::uint8_t cell, std::uint8_t value);
    // The axes as the sensor measures them now.
    AxisCounts Counts() const;
    // One entry for each handle open on the joystick interface, in the order they were
    // opened, brought up to the present.
    std::vector<JoystickQueueCounts> JoystickQueues() const;

private:
    friend class SimulatedHidHost;
    SimulatedModule(std::shared_ptr<SimulatedBus> bus, std::shared_ptr<ModuleState> state)
        : bus_(std::move(bus)), state_(std::move(state)) {}

    std::shared_ptr<SimulatedBus> bus_;
    std::shared_ptr<ModuleState> state_;
};

// Simulated modules served as a HID backend in this process. Every transfer is recorded
// with its time on the clock.
class SimulatedHidHost final : public hid::HidHost {
public:
    explicit SimulatedHidHost(Clock& clock);
    ~SimulatedHidHost() override;

    // Adds a module and plugs it in.
    SimulatedModule AddModule(ModuleIdentity identity = {});

    std::vector<WireRecord> Wire() const;
    // The records of one kind only, in order: what the module was sent, say.
    std::vector<WireRecord> Wire(WireDirection direction) const;
    // Recording is on from the start; a long-running host turns it off to bound its memory.
    void SetWireRecording(bool on);
    std::size_t OpenHandleCount() const;
    void ClearWire();

    std::vector<hid::InterfacePath> EnumerateInterfaces() override;
    std::unique_ptr<hid::HidDevice> Open(const hid::InterfacePath& path,
                                         hid::OpenMode mode) override;
    void SetDeviceChangeCallback(DeviceChangeCallback callback) override;

private:
    std::shared_ptr<SimulatedBus> bus_;
};

}  // namespace tiltrix::sim
