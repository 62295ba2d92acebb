#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/hid/hid_host.h"
#include "simulator/answer_schedule.h"
#include "simulator/module_profile.h"
#include "simulator/simulated_hid_host.h"
#include "simulator/simulated_sensor.h"
#include "simulator/wire_record.h"

namespace tiltrix::sim {

struct ModuleState {
    ModuleIdentity identity;
    SimulatedSensor sensor;
    Gravity gravity;
    Gravity bias{0.0, 0.0, 0.0};
    int noiseAmplitude = 1;
    // Draws the noise and the random answer delays.
    std::uint64_t seed = 0;
    AnswerMode answerMode = AnswerMode::Prompt;
    Clock::Duration joystickReportPeriod = kJoystickReportPeriod;
    AnswerSchedule answers;
    bool refuseOpen = false;
    bool plugged = false;
    // Bumped at every plug, so handles from an earlier plug-in stay dead after a replug.
    int generation = 0;
    // What the last holder of the special-mode session said when it let go, for the next.
    hid::AnswersDue answersDueAtHandover = hid::AnswersDue::None;
};

struct QueuedReport {
    Clock::Duration availableAt{0};
    std::vector<std::uint8_t> bytes;
};

// One open read/write handle: the device node's own queue of input reports.
struct HandleState {
    std::shared_ptr<ModuleState> module;
    int interfaceNumber = 0;
    int generation = 0;
    hid::InterfacePath path;
    std::deque<QueuedReport> queue;
    Clock::Duration nextJoystickReport{0};
    // Joystick reports the module made for this handle, and those lost from its full queue.
    JoystickQueueCounts joystickCounts;
    bool readPending = false;
    bool cancelRequested = false;
    // Set while this handle holds its interface's session.
    std::optional<hid::SessionHolder> session;
};

// The state shared by the host, its handles and the tests' module grips, under one lock:
// the tools may read joystick reports on a second thread.
class SimulatedBus {
public:
    explicit SimulatedBus(Clock& clock) : clock_(clock) {}

    Clock& clock() { return clock_; }
    std::mutex& mutex() { return mutex_; }

    // All below expect the lock to be held.
    std::vector<std::shared_ptr<ModuleState>>& modules() { return modules_; }
    bool IsLive(const ModuleState& module, int generation) const;
    std::shared_ptr<ModuleState> FindPlugged(const hid::InterfacePath& path, int& interfaceNumber);
    AxisCounts CountsNow(const ModuleState& module) const;
    // What the sensor measured at `time`: a report carries the reading of its own moment,
    // however late it is made.
    AxisCounts CountsAt(const ModuleState& module, Clock::Duration time) const;
    std::vector<JoystickQueueCounts> JoystickQueues(const ModuleState& module);

    void Attach(HandleState* handle);
    void Detach(HandleState* handle);
    void QueueJoystickReports(HandleState& handle);
    bool SendsJoystickReports(const HandleState& handle) const;
    // Handles of either mode not yet closed, so tests can see that nothing leaks.
    std::size_t& openHandles() { return openHandles_; }
    // Carries out one output report on the special-mode interface and queues its answer
    // on every handle open on that interface.
    void AnswerOutputReport(ModuleState& module, std::span<const std::uint8_t> report);
    void Record(const hid::InterfacePath& path, WireDirection direction,
                std::span<const std::uint8_t> bytes);
    // The handle other than `asking` that holds the session of its interface; a handle of a
    // module pulled since holds none.
    const HandleState* SessionHolderBeside(const HandleState& asking) const;

    std::vector<WireRecord> wire() const { return wire_; }
    void ClearWire() { wire_.clear(); }
    void SetRecording(bool on) { recording_ = on; }

    void SetCallback(hid::HidHost::DeviceChangeCallback callback) {
        callback_ = std::move(callback);
    }
    // Called without the lock: the callback may scan again.
    void NotifyDeviceChange();

private:
    Clock& clock_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<ModuleState>> modules_;
    std::vector<HandleState*> handles_;
    std::vector<WireRecord> wire_;
    std::size_t openHandles_ = 0;
    bool recording_ = true;
    hid::HidHost::DeviceChangeCallback callback_;
};

hid::InterfacePath InterfacePathOf(const ModuleIdentity& identity, int interfaceNumber);

}  // namespace tiltrix::sim
