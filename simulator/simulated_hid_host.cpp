/*
 * Lets a test build simulated modules, change their state and reach them as a HID backend. The
 * host, its module grips and the devices it opens share one bus, whose mutex guards the module
 * states; the setters change a state under it, and open devices see the change because they hold
 * the same state object. Plugging and unplugging alter the state first and announce it after the
 * mutex is free. Open looks up a plugged module by path and wraps the result in a device, valid or
 * not.
 */
#include "simulator/simulated_hid_host.h"

#include <algorithm>

#include "simulator/module_profile.h"
#include "simulator/simulated_bus.h"
#include "simulator/simulated_device.h"

namespace tiltrix::sim {

hid::InterfacePath SimulatedModule::JoystickPath() const {
    return InterfacePathOf(state_->identity, kJoystickInterface);
}

hid::InterfacePath SimulatedModule::SpecialModePath() const {
    return InterfacePathOf(state_->identity, kSpecialModeInterface);
}

void SimulatedModule::Plug() {
    {
        std::lock_guard lock(bus_->mutex());
        // Plugging twice is a no-op: no new generation, no sensor reset and no second notice.
        if (state_->plugged) return;
        state_->plugged = true;
        // Handles opened during an earlier plugging keep the old number and so stay dead after the
        // replug.
        ++state_->generation;
        // Acts as a power-up: working registers come back from the EEPROM, so changes made only to
        // them are lost while changed cells take effect.
        state_->sensor.Reset();
    }
    // Sent after the block has released the mutex, which is not recursive; enumerating or opening
    // in response needs to take it.
    bus_->NotifyDeviceChange();
}

// The generation and the sensor stay as they are until the next Plug, so the registers can still
// be looked at while the module is out.
void SimulatedModule::Unplug() {
    {
        std::lock_guard lock(bus_->mutex());
        if (!state_->plugged) return;
        state_->plugged = false;
    }
    bus_->NotifyDeviceChange();
}

bool SimulatedModule::IsPlugged() const {
    std::lock_guard lock(bus_->mutex());
    return state_->plugged;
}

void SimulatedModule::SetGravity(Gravity gravity) {
    std::lock_guard lock(bus_->mutex());
    state_->gravity = gravity;
}

void SimulatedModule::SetBias(Gravity bias) {
    std::lock_guard lock(bus_->mutex());
    state_->bias = bias;
}

void SimulatedModule::SetNoiseAmplitude(int counts) {
    std::lock_guard lock(bus_->mutex());
    state_->noiseAmplitude = counts;
}

void SimulatedModule::SetJoystickReportPeriod(Clock::Duration period) {
    std::lock_guard lock(bus_->mutex());
    state_->joystickReportPeriod = period;
}

void SimulatedModule::SetAnswerMode(AnswerMode mode, std::chrono::milliseconds delay) {
    std::lock_guard lock(bus_->mutex());
    state_->answerMode = mode;
    // The delay counts only in Delayed mode: 50 ms there gives the range 50 to 50, while the same
    // argument with Prompt gives 0 to 0.
    const Clock::Duration fixed = mode == AnswerMode::Delayed ? delay : Clock::Duration{0};
    state_->answers.SetDelayRange(fixed, fixed);
}

void SimulatedModule::SetAnswerDelayRange(std::chrono::milliseconds shortest,
                                          std::chrono::milliseconds longest) {
    std::lock_guard lock(bus_->mutex());
    // Switches the mode as well, which ends an earlier Prompt or NoAnswer setting.
    state_->answerMode = AnswerMode::Delayed;
    state_->answers.SetDelayRange(shortest, longest);
}

void SimulatedModule::SetDropEveryNthAnswer(std::uint32_t n) {
    std::lock_guard lock(bus_->mutex());
    state_->answers.SetDropEvery(n);
}

void SimulatedModule::SetSeed(std::uint64_t seed) {
    std::lock_guard lock(bus_->mutex());
    state_->seed = seed;
}

void SimulatedModule::SetRefuseOpen(bool refuse) {
    std::lock_guard lock(bus_->mutex());
    state_->refuseOpen = refuse;
}

void SimulatedModule::SetSerial(std::u16string serial) {
    std::lock_guard lock(bus_->mutex());
    // Open handles report the new serial too, since they read it from the shared state at each
    // call.
    state_->identity.serial = std::move(serial);
}

void SimulatedModule::SetSelfTestPasses(bool passes) {
    std::lock_guard lock(bus_->mutex());
    state_->sensor.SetSelfTestPasses(passes);
}

void SimulatedModule::SetRegisterStuck(std::uint8_t address, bool stuck) {
    std::lock_guard lock(bus_->mutex());
    state_->sensor.SetRegisterStuck(address, stuck);
}

std::uint8_t SimulatedModule::Register(std::uint8_t address) const {
    std::lock_guard lock(bus_->mutex());
    return state_->sensor.Peek(address, bus_->CountsNow(*state_));
}

void SimulatedModule::SetRegister(std::uint8_t address, std::uint8_t value) {
    std::lock_guard lock(bus_->mutex());
    // Goes past the stuck and write-enable rules. A value in a register that is reloaded from the
    // EEPROM lasts only until the next reset or plug.
    state_->sensor.SetWorkingRegister(address, value);
}

std::uint8_t SimulatedModule::EepromCell(std::uint8_t cell) const {
    std::lock_guard lock(bus_->mutex());
    return state_->sensor.EepromCell(cell);
}

void SimulatedModule::SetEepromCell(std::uint8_t cell, std::uint8_t value) {
    std::lock_guard lock(bus_->mutex());
    // The working register keeps its old value until a reset or replug copies the cell into it.
    state_->sensor.SetEepromCell(cell, value);
}

AxisCounts SimulatedModule::Counts() const {
    std::lock_guard lock(bus_->mutex());
    return bus_->CountsNow(*state_);
}

std::vector<JoystickQueueCounts> SimulatedModule::JoystickQueues() const {
    std::lock_guard lock(bus_->mutex());
    return bus_->JoystickQueues(*state_);
}

// The bus is shared with modules and devices, so it lives on while one of them remains, even after
// the host is gone.
SimulatedHidHost::SimulatedHidHost(Clock& clock) : bus_(std::make_shared<SimulatedBus>(clock)) {}

SimulatedHidHost::~SimulatedHidHost() = default;

SimulatedModule SimulatedHidHost::AddModule(ModuleIdentity identity) {
    auto state = std::make_shared<ModuleState>();
    {
        std::lock_guard lock(bus_->mutex());
        auto& modules = bus_->modules();
        if (identity.port == 0) {
            int lastPort = 0;
            // Takes the highest port, unplugged modules included, and does not fill gaps: with
            // ports 1 and 4 in use the new module gets 5. A port given by the caller is taken as
            // it is, without a check for duplicates.
            for (const auto& module : modules) lastPort = std::max(lastPort, module->identity.port);
            identity.port = lastPort + 1;
        }
        state->seed = static_cast<std::uint64_t>(identity.port);
        state->identity = std::move(identity);
        modules.push_back(state);
    }
    SimulatedModule module(bus_, state);
    // Plug locks the mutex itself, so the block above has to end first.
    module.Plug();
    return module;
}

std::vector<WireRecord> SimulatedHidHost::Wire() const {
    std::lock_guard lock(bus_->mutex());
    return bus_->wire();
}

std::vector<WireRecord> SimulatedHidHost::Wire(WireDirection direction) const {
    // Wire takes and releases the mutex, so this overload must not hold it. The filter works on
    // the returned copy and leaves the bus's records whole.
    auto wire = Wire();
    std::erase_if(wire,
                  [direction](const WireRecord& record) { return record.direction != direction; });
    return wire;
}

void SimulatedHidHost::SetWireRecording(bool on) {
    std::lock_guard lock(bus_->mutex());
    bus_->SetRecording(on);
}

std::size_t SimulatedHidHost::OpenHandleCount() const {
    std::lock_guard lock(bus_->mutex());
    // Query handles and handles from failed opens count as well, until they are destroyed.
    return bus_->openHandles();
}

void SimulatedHidHost::ClearWire() {
    std::lock_guard lock(bus_->mutex());
    bus_->ClearWire();
}

std::vector<hid::InterfacePath> SimulatedHidHost::EnumerateInterfaces() {
    std::lock_guard lock(bus_->mutex());
    // Plain pointers are enough here because the bus's list owns the modules and cannot change
    // while the mutex is held.
    std::vector<const ModuleState*> plugged;
    for (const auto& module : bus_->modules()) {
        if (module->plugged) plugged.push_back(module.get());
    }
    // Modules sharing a port stay in the order they were added, which keeps the listing
    // repeatable.
    std::stable_sort(plugged.begin(), plugged.end(), [](const auto* a, const auto* b) {
        return a->identity.port < b->identity.port;
    });
    std::vector<hid::InterfacePath> paths;
    for (const auto* module : plugged) {
        paths.push_back(InterfacePathOf(module->identity, kJoystickInterface));
        paths.push_back(InterfacePathOf(module->identity, kSpecialModeInterface));
    }
    return paths;
}

std::unique_ptr<hid::HidDevice> SimulatedHidHost::Open(const hid::InterfacePath& path,
                                                       hid::OpenMode mode) {
    std::shared_ptr<ModuleState> module;
    int interfaceNumber = 0;
    {
        std::lock_guard lock(bus_->mutex());
        module = bus_->FindPlugged(path, interfaceNumber);
        // A refusing module turns away read/write opens only; query handles still open and can
        // report its attributes.
        if (module && mode == hid::OpenMode::ReadWrite && module->refuseOpen) module = nullptr;
    }
    // The result is never null: a failed open shows as a device whose IsValid is false. It is
    // built outside the block because its constructor locks the same mutex.
    return std::make_unique<SimulatedDevice>(bus_, std::move(module), path, interfaceNumber, mode);
}

void SimulatedHidHost::SetDeviceChangeCallback(DeviceChangeCallback callback) {
    std::lock_guard lock(bus_->mutex());
    bus_->SetCallback(std::move(callback));
}

}  // namespace tiltrix::sim
