/*
 * Runs a program and gathers what it prints and how it ends. The constructor starts it, then
 * leaves three detached threads: one for each output pipe and one that waits for the end. They
 * write into Shared under its mutex and signal `changed`, on which AwaitOutput and Wait sleep.
 * Each thread holds its own reference to Shared, so the ChildProcess may go first.
 */
#include "platform/testing/child_process.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/testing/child_process_start.h"

namespace tiltrix::test_support {

// Shared with the threads that read the outputs and wait for the end: a program that
// passes its outputs on to one that outlives it keeps them blocked, so they are left to
// finish on their own rather than joined.
struct ChildProcess::Shared {
    // Filled in before the threads start and not changed afterwards, so it is read without the
    // mutex.
    detail::StartedProcess process;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::string output;
    std::string errors;
    int openOutputs = 2;
    std::optional<ProcessEnding> ending;
    bool killed = false;
};

namespace {

using Shared = ChildProcess::Shared;

void ReadToEnd(const std::shared_ptr<Shared>& shared, std::intptr_t end,
               std::string Shared::*into) {
    char chunk[4096];
    // The read blocks outside the lock, so the other threads and the getters can go on meanwhile.
    for (std::size_t got; (got = detail::ReadSome(end, chunk, sizeof chunk)) > 0;) {
        std::lock_guard lock(shared->mutex);
        ((*shared).*into).append(chunk, got);
        shared->changed.notify_all();
    }
    detail::CloseReadEnd(end);
    std::lock_guard lock(shared->mutex);
    --shared->openOutputs;
    shared->changed.notify_all();
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : shared_(std::make_shared<Shared>()) {
    const auto started = detail::StartProcess(program, arguments);
    if (!started) {
        // A failed start looks like a finished one: no open outputs and an ending of {false, -1},
        // so Wait and AwaitOutput return at once.
        shared_->openOutputs = 0;
        shared_->ending = ProcessEnding{};
        return;
    }
    shared_->process = *started;
    std::thread(ReadToEnd, shared_, started->output, &Shared::output).detach();
    std::thread(ReadToEnd, shared_, started->errors, &Shared::errors).detach();
    std::thread([shared = shared_] {
        const ProcessEnding ending = detail::AwaitEnd(shared->process.process);
        std::lock_guard lock(shared->mutex);
        // The Windows AwaitEnd reports a terminated process as exited, so the `killed` flag
        // decides here.
        shared->ending = shared->killed ? ProcessEnding{false, ending.status} : ending;
        // Released under the same lock that sets `ending`: Kill and Interrupt check `ending` first
        // and so never reach an id or handle already given back.
        detail::ReleaseProcess(shared->process.process);
        shared->changed.notify_all();
    }).detach();
}

ChildProcess::~ChildProcess() {
    Kill();
}

bool ChildProcess::Started() const {
    return shared_->process.id >= 0;
}

std::int64_t ChildProcess::Id() const {
    return shared_->process.id;
}

bool ChildProcess::AwaitOutput(const std::function<bool(const std::string&)>& done,
                               std::chrono::milliseconds limit) {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_for(lock, limit, [&] {
        // `done` runs with the mutex held, so it must not call Output or other locking methods of
        // this object.
        return done(shared_->output) || shared_->openOutputs == 0;
    }) && done(shared_->output);
}

std::optional<ProcessEnding> ChildProcess::Wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(shared_->mutex);
    if (!shared_->changed.wait_for(lock, limit, [&] {
            return shared_->ending.has_value() && shared_->openOutputs == 0;
        })) {
        return std::nullopt;
    }
    return shared_->ending;
}

void ChildProcess::Kill() {
    if (!Started()) return;
    std::lock_guard lock(shared_->mutex);
    if (shared_->ending || shared_->killed) return;
    shared_->killed = true;
    detail::KillProcess(shared_->process.process);
}

#ifndef _WIN32
void ChildProcess::Interrupt() {
    std::lock_guard lock(shared_->mutex);
    if (Started() && !shared_->ending) detail::InterruptProcess(shared_->process.process);
}
#endif

std::string ChildProcess::Output() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->output;
}

std::string ChildProcess::Errors() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->errors;
}

}  // namespace tiltrix::test_support
