/*
 * Shares the interrupt count, the number the command answers and the running recording between the
 * command and the signal handler. Lock-free atomics carry them, because a handler must not wait
 * for a lock.
 */
#include "tools/tiltrix/interrupts.h"

#include <atomic>

#include "sampling/sampler.h"

namespace tiltrix::cli {
namespace {

// Read and written by a signal handler (on Windows, the console's own thread).
std::atomic<int> interruptCount{0};
std::atomic<int> interruptsAnswered{1};
std::atomic<sampling::Sampler*> runningSampler{nullptr};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<sampling::Sampler*>::is_always_lock_free);

}  // namespace

int InterruptCount() {
    return interruptCount.load();
}

void AnswerInterrupts(int count) {
    interruptsAnswered.store(count);
}

void AnnounceSampler(sampling::Sampler* sampler) {
    runningSampler.store(sampler);
}

bool CountInterrupt() {
    // With one interrupt answered, the first gives 1 and true, the second 2 and false.
    const int count = interruptCount.fetch_add(1) + 1;
    if (sampling::Sampler* sampler = runningSampler.load()) sampler->RequestStop();
    return count <= interruptsAnswered.load();
}

}  // namespace tiltrix::cli
