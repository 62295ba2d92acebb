// Tick lateness of the sampling thread against a simulated module on the real clock, beside
// a bare absolute-deadline sleep loop measured in the same run. The two take turns in
// stretches of a few seconds, so a change in the machine's load falls on both alike.
//   sampling_jitter [--seconds N] [--period-ms P]
// The last line reads "lost L of M readings; lateness p99 A us (bare loop B us)".
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "modulelink/discovery.h"
#include "platform/clock.h"
#include "sampling/sampler.h"
#include "sampling/tick_waiter.h"
#include "simulator/simulated_hid_host.h"

namespace {

using namespace tiltrix;
using Micros = std::chrono::microseconds;

// The defaults give each side 60 s at 8 ms, which is twelve stretches of 625 ticks, or 7500
// deadlines for the bare loop.
struct Options {
    long seconds = 60;
    long periodMs = 8;
};

// Arguments come in pairs of name and value, and a repeated name overwrites the earlier value. On
// false, options may already be partly changed, so the caller must not go on with it.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        long* target = nullptr;
        if (std::strcmp(argv[i], "--seconds") == 0) target = &options.seconds;
        if (std::strcmp(argv[i], "--period-ms") == 0) target = &options.periodMs;
        // Rejects an unknown name and a last name without a value, before argv is read past its
        // end.
        if (!target || !hasValue) return false;
        char* end = nullptr;
        *target = std::strtol(argv[++i], &end, 10);
        // Text after the digits is refused, as in "10x", where end stops at the x. An empty value
        // parses as 0 and fails the second test.
        if (*end != '\0' || *target <= 0) return false;
    }
    return true;
}

struct Lateness {
    long long p50 = 0;
    long long p99 = 0;
    long long max = 0;
};

// Sorts its own copy, so callers can move a vector in. Without values all three figures are 0,
// which then does not mean that every wake was on time.
Lateness Summarise(std::vector<long long> lateness) {
    if (lateness.empty()) return {};
    std::sort(lateness.begin(), lateness.end());
    // The index is the share of the size, rounded down: of 625 values, p50 is element 312 and p99
    // is element 618 (618.75 cut). The cap at the last element would matter only for a share of 1.
    const auto at = [&](double share) {
        return lateness[std::min(
            lateness.size() - 1,
            static_cast<std::size_t>(share * static_cast<double>(lateness.size())))];
    };
    return {at(0.50), at(0.99), lateness.back()};
}

// The reference: nothing but absolute sleeps on the monotonic clock.
void BareLoop(Micros period, Micros length, std::vector<long long>& lateness) {
    sampling::UseFinestTimerSlack();
    SystemClock clock;
    sampling::MonotonicTickWaiter waiter;
    const auto start = clock.Now();
    // Ticks count from 1, so the first deadline is one period after the start and the last is
    // still within the length: 5 s at 8 ms gives 625. A period longer than the length gives none.
    for (long tick = 1; tick * period <= length; ++tick) {
        // Reckoned from the start and not from the previous wake, so one late wake does not shift
        // the later deadlines. Tick 3 at 8 ms is due at 24 ms however late tick 2 was.
        const auto deadline = start + tick * period;
        waiter.WaitUntil(deadline);
        lateness.push_back((clock.Now() - deadline).count());
    }
}

// The longest turn of either loop; the last may be shorter, as 12 s runs as 5, 5 and 2. The
// heading printed by main spells out the 5 s, so change both together.
constexpr Micros kStretch = std::chrono::seconds(5);

// Collects over all turns, since one observer serves every run. Only ticks reported through
// OnReading enter the figures. The mutex allows OnReading and Take to be called from different
// threads.
class LatenessObserver final : public sampling::SamplingObserver {
public:
    void OnReading(const AccelSample&, const sampling::TickTiming& timing) override {
        std::lock_guard lock(mutex_);
        lateness_.push_back((timing.woke - timing.deadline).count());
    }
    // Moves the values out and leaves the observer empty, so a second call returns only what came
    // in since.
    std::vector<long long> Take() {
        std::lock_guard lock(mutex_);
        return std::move(lateness_);
    }

private:
    std::mutex mutex_;
    std::vector<long long> lateness_;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: sampling_jitter [--seconds N] [--period-ms P]\n");
        return 2;
    }
    const Micros period = std::chrono::milliseconds(options.periodMs);
    const std::chrono::seconds length(options.seconds);

    SystemClock clock;
    sim::SimulatedHidHost host(clock);
    host.SetWireRecording(false);
    auto module = host.AddModule({.serial = u"TX000001"});
    // The module reports at the sampling period, so production and ticks keep the same pace.
    module.SetJoystickReportPeriod(period);
    sampling::MonotonicTickWaiter waiter;
    sampling::Sampler sampler(clock, waiter);
    LatenessObserver observer;
    sampler.SetObserver(&observer);

    std::vector<long long> bareLateness;
    sampling::SamplingCounts counts;
    std::uint64_t produced = 0;
    std::uint64_t lost = 0;
    for (Micros done{0}; done < length; done += kStretch) {
        const Micros stretch = std::min(kStretch, Micros(length - done));
        BareLoop(period, stretch, bareLateness);
        // A handle of its own for each stretch: nobody reads the module meanwhile.
        ModuleDevice device;
        if (!OpenModuleBySerial(host, u"TX000001", device)) {
            std::fprintf(stderr, "sampling_jitter: the simulated module cannot be opened\n");
            return 1;
        }
        // The sampler owns the device from here until the empty one is handed over at the end of
        // the turn.
        sampler.HandOver(std::move(device));
        sampling::RunLimits limits;
        limits.period = period;
        limits.duration = stretch;
        const auto run = sampler.Run(limits);
        counts.ticks += run.ticks;
        counts.readings += run.readings;
        counts.failedReads += run.failedReads;
        counts.skippedTicks += run.skippedTicks;
        // Adding up turn by turn relies on the queue counts starting afresh with each turn's new
        // handle. They are read before that handle is given up.
        for (const auto& queue : module.JoystickQueues()) {
            produced += queue.produced;
            lost += queue.dropped;
        }
        sampler.HandOver(ModuleDevice{});
    }
    const Lateness bare = Summarise(std::move(bareLateness));
    const Lateness sampled = Summarise(observer.Take());

    std::printf("period %ld ms, %ld s each, in turns of 5 s\n", options.periodMs, options.seconds);
    std::printf("bare loop: lateness p50 %lld us, p99 %lld us, max %lld us\n", bare.p50, bare.p99,
                bare.max);
    std::printf("sampling:  lateness p50 %lld us, p99 %lld us, max %lld us\n", sampled.p50,
                sampled.p99, sampled.max);
    std::printf("ticks %llu, readings taken %llu, failed reads %llu, skipped ticks %llu\n",
                static_cast<unsigned long long>(counts.ticks),
                static_cast<unsigned long long>(counts.readings),
                static_cast<unsigned long long>(counts.failedReads),
                static_cast<unsigned long long>(counts.skippedTicks));
    std::printf("reports the module produced %llu, dropped from its full queue %llu\n",
                static_cast<unsigned long long>(produced), static_cast<unsigned long long>(lost));
    // Both numbers come from the module's queues and not from the sampler's failed reads. The exit
    // code is 0 whatever they are; 1 means the module could not be opened and 2 bad arguments.
    std::printf("lost %llu of %llu readings; lateness p99 %lld us (bare loop %lld us)\n",
                static_cast<unsigned long long>(lost), static_cast<unsigned long long>(produced),
                sampled.p99, bare.p99);
    return 0;
}
