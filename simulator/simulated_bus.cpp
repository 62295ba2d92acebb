/*
 * Plays the modules' side of the wire: it finds the module behind an interface path, computes what
 * its sensor reads at a given moment and fills the report queues of the open handles. Joystick
 * reports are made lazily, when a handle's queue is brought up to date, while special-mode answers
 * are queued as soon as an output report is carried out. Modules and handles are shared state
 * under the bus's mutex, which callers hold throughout; NotifyDeviceChange is the exception, as it
 * takes the mutex itself and must be called without it.
 */
#include "simulator/simulated_bus.h"

#include <algorithm>

#include "modulelink/sensor_protocol.h"
#include "simulator/module_profile.h"
#include "simulator/split_mix.h"

namespace tiltrix::sim {
namespace {

// The sensor converts once a millisecond: reads within one millisecond see one sample.
constexpr std::chrono::milliseconds kSamplePeriod{1};
// Counts can be negative but the joystick fields cannot, so a count of 0 is sent as 512 on x and y
// and as 256 on z. A count of -600 on x would give -88 and is clamped to 0.
constexpr int kJoystickOffsetXY = 512;
constexpr int kJoystickOffsetZ = 256;
constexpr int kJoystickMin = 0;
constexpr int kJoystickMax = 1023;

// The result depends on the arguments alone, so asking twice for one sample gives the same noise.
// Multiplying by 4 keeps the axes of neighbouring samples apart: sample 5 uses 20 to 22, sample 6
// starts at 24. With amplitude 1 the span is 3, and the draw becomes -1, 0 or 1.
int Noise(std::uint64_t seed, std::int64_t sample, int axis, int amplitude) {
    if (amplitude <= 0) return 0;
    const auto span = static_cast<std::uint64_t>(2 * amplitude + 1);
    const auto draw = SplitMix(
        seed ^ SplitMix(static_cast<std::uint64_t>(sample) * 4 + static_cast<std::uint64_t>(axis)));
    return static_cast<int>(draw % span) - amplitude;
}

// Low byte first: 700 is 0x2BC and is stored as 0xBC, 0x02. Clamping first keeps the high byte
// within 0 to 3.
void PutJoystickAxis(std::vector<std::uint8_t>& report, std::size_t at, int raw) {
    raw = std::clamp(raw, kJoystickMin, kJoystickMax);
    report[at] = static_cast<std::uint8_t>(raw & 0xFF);
    report[at + 1] = static_cast<std::uint8_t>(raw >> 8);
}

}  // namespace

// Port 3 with interface 1 gives "sim-3.1". FindPlugged compares whole strings built here and takes
// the first match, so plugged modules need different ports.
hid::InterfacePath InterfacePathOf(const ModuleIdentity& identity, int interfaceNumber) {
    return "sim-" + std::to_string(identity.port) + "." + std::to_string(interfaceNumber);
}

bool SimulatedBus::IsLive(const ModuleState& module, int generation) const {
    return module.plugged && module.generation == generation;
}

// `interfaceNumber` is written only on a match; with a null result it keeps the caller's value.
std::shared_ptr<ModuleState> SimulatedBus::FindPlugged(const hid::InterfacePath& path,
                                                       int& interfaceNumber) {
    for (auto& module : modules_) {
        if (!module->plugged) continue;
        for (int number : {kJoystickInterface, kSpecialModeInterface}) {
            if (InterfacePathOf(module->identity, number) == path) {
                interfaceNumber = number;
                return module;
            }
        }
    }
    return nullptr;
}

AxisCounts SimulatedBus::CountsNow(const ModuleState& module) const {
    return CountsAt(module, clock_.Now());
}

AxisCounts SimulatedBus::CountsAt(const ModuleState& module, Clock::Duration time) const {
    // The division drops the fraction, so 12.7 ms falls in sample 12. Only the noise follows
    // `time`: gravity and bias are taken as they stand at the call, so reports due before a change
    // carry the old values only if the queues are brought up to date first.
    const auto sample = time / kSamplePeriod;
    const AxisCounts noise{Noise(module.seed, sample, 0, module.noiseAmplitude),
                           Noise(module.seed, sample, 1, module.noiseAmplitude),
                           Noise(module.seed, sample, 2, module.noiseAmplitude)};
    return module.sensor.Measure(module.gravity, module.bias, noise);
}

// The bus keeps the bare pointer, so a handle must stay at its address and be detached before it
// is destroyed.
void SimulatedBus::Attach(HandleState* handle) {
    handles_.push_back(handle);
}

void SimulatedBus::Detach(HandleState* handle) {
    std::erase(handles_, handle);
}

bool SimulatedBus::SendsJoystickReports(const HandleState& handle) const {
    return handle.interfaceNumber == kJoystickInterface &&
           IsLive(*handle.module, handle.generation) &&
           handle.module->answerMode != AnswerMode::NoAnswer;
}

void SimulatedBus::QueueJoystickReports(HandleState& handle) {
    if (handle.interfaceNumber != kJoystickInterface) return;
    if (!IsLive(*handle.module, handle.generation)) return;
    const auto now = clock_.Now();
    const Clock::Duration period = handle.module->joystickReportPeriod;
    // With a period of 10 ms and the clock at 25 ms, the next report falls due at 30 ms, so the
    // silent time counts as neither produced nor dropped.
    if (handle.module->answerMode == AnswerMode::NoAnswer) {
        // A hung module sends nothing; when it wakes up it starts from the next tick.
        handle.nextJoystickReport = (now / period + 1) * period;
        return;
    }
    // The module reports on its own schedule whether or not anyone reads: after a long gap
    // only the newest reports can still be in the queue, and the rest count as dropped.
    const auto backlog = (now - handle.nextJoystickReport) / period;
    // With a backlog of 40 periods beyond the capacity, 40 reports are counted without being
    // built. The loop below still makes one more than the capacity, as the report due at
    // nextJoystickReport itself comes on top, and so pushes out whatever was queued before.
    if (backlog > static_cast<long>(kReportQueueCapacity)) {
        const auto skipped = backlog - static_cast<long>(kReportQueueCapacity);
        handle.nextJoystickReport += skipped * period;
        handle.joystickCounts.produced += static_cast<std::uint64_t>(skipped);
        handle.joystickCounts.dropped += static_cast<std::uint64_t>(skipped);
    }
    // With the next report due at 10 ms, a period of 10 ms and the clock at 25 ms, this makes the
    // reports of 10 and 20 ms and leaves 30. Each is stamped with its due time, not with the time
    // of the call.
    while (handle.nextJoystickReport <= now) {
        const AxisCounts counts = CountsAt(*handle.module, handle.nextJoystickReport);
        std::vector<std::uint8_t> report(kJoystickInputLength, 0);
        PutJoystickAxis(report, 1, counts.x + kJoystickOffsetXY);
        PutJoystickAxis(report, 3, counts.y + kJoystickOffsetXY);
        PutJoystickAxis(report, 5, counts.z + kJoystickOffsetZ);
        handle.queue.push_back({handle.nextJoystickReport, std::move(report)});
        ++handle.joystickCounts.produced;
        // The oldest report gives way here, unlike in AnswerOutputReport, where a full queue turns
        // the new one away.
        if (handle.queue.size() > kReportQueueCapacity) {
            handle.queue.pop_front();
            ++handle.joystickCounts.dropped;
        }
        handle.nextJoystickReport += period;
    }
}

std::vector<JoystickQueueCounts> SimulatedBus::JoystickQueues(const ModuleState& module) {
    std::vector<JoystickQueueCounts> counts;
    for (HandleState* handle : handles_) {
        if (handle->module.get() != &module || handle->interfaceNumber != kJoystickInterface) {
            continue;
        }
        // Brings the queue up to date first, so the counts include reports that fell due while
        // nobody was reading. A handle from an earlier plug-in is still listed, its counts
        // standing still.
        QueueJoystickReports(*handle);
        counts.push_back(handle->joystickCounts);
    }
    return counts;
}

void SimulatedBus::AnswerOutputReport(ModuleState& module, std::span<const std::uint8_t> report) {
    // Bytes missing from a short report count as 0, so nothing is read past its end.
    const std::uint8_t command = report.size() > 1 ? report[1] : 0;
    const std::uint8_t address = report.size() > 2 ? report[2] : 0;
    std::uint8_t value = report.size() > 3 ? report[3] : 0;
    if (command == kCmdRegisterAccess) {
        if ((address & kRegisterReadFlag) != 0) {
            value = module.sensor.Read(address & kRegisterAddressMask, CountsNow(module));
        } else {
            module.sensor.Write(address, value);
        }
    }
    // Tested only after the register access, so a write reaches the sensor even when the module
    // stays silent. The answer schedule is not asked in that case.
    if (module.answerMode == AnswerMode::NoAnswer) return;
    // A lost answer is lost after the report was carried out: a write still writes.
    const auto availableAt = module.answers.Next(clock_.Now(), module.seed);
    if (!availableAt) return;

    // The answer repeats its request, byte 3 carrying the register's content for a read,
    // so that a host can tell whose answer it holds.
    std::vector<std::uint8_t> answer(kSpecialModeInputLength, 0);
    // The shorter length rules: a longer request is cut, a shorter one leaves zeros behind it.
    std::copy_n(report.begin(), std::min(report.size(), answer.size()), answer.begin());
    answer[0] = kReportId;
    answer[3] = value;
    for (HandleState* handle : handles_) {
        if (handle->module.get() != &module || handle->interfaceNumber != kSpecialModeInterface ||
            !IsLive(module, handle->generation)) {
            continue;
        }
        // As a hidraw node does, a full queue takes nothing more.
        if (handle->queue.size() < kReportQueueCapacity)
            handle->queue.push_back({*availableAt, answer});
    }
}

void SimulatedBus::Record(const hid::InterfacePath& path, WireDirection direction,
                          std::span<const std::uint8_t> bytes) {
    if (!recording_) return;
    wire_.push_back({clock_.Now(), path, direction, {bytes.begin(), bytes.end()}});
}

// The result points to a handle the bus does not own, so use it only while the lock is still held.
const HandleState* SimulatedBus::SessionHolderBeside(const HandleState& asking) const {
    for (const HandleState* handle : handles_) {
        if (handle != &asking && handle->session && handle->module == asking.module &&
            handle->interfaceNumber == asking.interfaceNumber &&
            IsLive(*handle->module, handle->generation)) {
            return handle;
        }
    }
    return nullptr;
}

void SimulatedBus::NotifyDeviceChange() {
    hid::HidHost::DeviceChangeCallback callback;
    {
        std::lock_guard lock(mutex_);
        // Calling a copy lets the callback take the mutex itself, and keeps it intact if
        // SetCallback replaces the stored one meanwhile. The replaced callback may then still be
        // running after SetCallback returns.
        callback = callback_;
    }
    if (callback) callback();
}

}  // namespace tiltrix::sim
