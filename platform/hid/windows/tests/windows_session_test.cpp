// One program at a time on an interface: a named mutex per interface, its holder in a
// record beside it. The cross-process case runs this test program a second time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/hid/windows/session_names.h"
#include "platform/hid/windows/tests/scripted_hid_calls.h"
#include "platform/hid/windows/windows_hid_host.h"

namespace tiltrix::hid {
namespace {

// The number given here does not survive a claim: the device keeps the claimant's program name and
// puts in the real process id, so a refusal never shows this 1.
const SessionHolder kRegwright{"regwright", 1};
const SessionHolder kCalibration{"calibration", 2};

// What the child run is told through its environment.
constexpr wchar_t kChildPathVariable[] = L"TILTRIX_SESSION_CHILD_PATH";
// The child looks these variables up through narrow copies of the same names, so both spellings
// have to change together.
constexpr wchar_t kChildReadyVariable[] = L"TILTRIX_SESSION_CHILD_READY";
constexpr wchar_t kChildEndVariable[] = L"TILTRIX_SESSION_CHILD_END";
// Real waits on another process; only a broken run comes near them.
constexpr DWORD kChildWaitLimit = 30'000;

// A path of this run's own, so that runs side by side never meet in one session.
std::wstring UniquePath(const wchar_t* name) {
    // Session names are derived from the path, so the process id keeps parallel runs apart and the
    // name keeps paths within a run apart: process 4242 and "one" give "#test-4242-one#{x}".
    return L"\\\\?\\hid#vid_1234&pid_0001&mi_01#test-" + std::to_wstring(::GetCurrentProcessId()) +
           L"-" + name + L"#{x}";
}

std::string Narrow(const std::wstring& text) {
    // Cuts each wide character down to one byte, which is right only for ASCII; the paths built
    // here are all ASCII and so already valid UTF-8.
    return std::string(text.begin(), text.end());
}

std::shared_ptr<ScriptedHidCalls> CallsFor(const std::vector<std::wstring>& paths) {
    std::vector<ScriptedInterface> interfaces;
    for (const auto& path : paths) {
        interfaces.push_back({path, HidAttributes{0x1234, 0x0001}, u"TX1", HidCaps{9, 9}, true});
    }
    return std::make_shared<ScriptedHidCalls>(interfaces);
}

TEST(SessionNames, SameInterfaceInEitherCaseOneName) {
    const auto lower = SessionNamesFor(L"\\\\?\\hid#vid_1234&pid_0001&mi_01#7&1a&0&0000#{x}");
    const auto upper = SessionNamesFor(L"\\\\?\\HID#VID_1234&PID_0001&MI_01#7&1A&0&0000#{X}");
    const auto other = SessionNamesFor(L"\\\\?\\hid#vid_1234&pid_0001&mi_01#7&1b&0&0000#{x}");
    // Names of kernel objects are case-sensitive while Windows may spell one device path either
    // way, so case must be folded before the names are made. The third path differs only in 1b for
    // 1a and must stay distinct.
    EXPECT_EQ(lower.mutex, upper.mutex);
    EXPECT_EQ(lower.holderRecord, upper.holderRecord);
    EXPECT_NE(lower.mutex, other.mutex);
    EXPECT_NE(lower.mutex, lower.holderRecord);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(lower.mutex.rfind(L"Local\\", 0), 0u);
}

// The members are initialised in the order they are declared: the paths go into the scripted
// calls, and those go into the host. Moving one above what it uses would break the set-up.
class WindowsSessionTest : public ::testing::Test {
protected:
    std::wstring path = UniquePath(L"one");
    std::wstring otherPath = UniquePath(L"two");
    std::shared_ptr<ScriptedHidCalls> calls = CallsFor({path, otherPath});
    WindowsHidHost host{calls, nullptr};

    std::unique_ptr<HidDevice> Open(const std::wstring& at) {
        return host.Open(Narrow(at), OpenMode::ReadWrite);
    }
};

TEST_F(WindowsSessionTest, SecondHandleIsRefusedAndToldTheHolder) {
    auto first = Open(path);
    // Both handles live in one thread. A Windows mutex lets its owning thread in again, so a
    // refusal between handles of one process needs its own check beside the cross-process case.
    auto second = Open(path);
    ASSERT_EQ(first->ClaimSession(kRegwright).status, SessionStatus::Held);
    EXPECT_EQ(first->ClaimSession(kRegwright).status, SessionStatus::Held) << "claimed again";

    const SessionClaim refused = second->ClaimSession(kCalibration);
    EXPECT_EQ(refused.status, SessionStatus::Busy);
    // Windows' word for the process, the claimant's for the program.
    const SessionHolder expected{"regwright", static_cast<std::int64_t>(::GetCurrentProcessId())};
    EXPECT_EQ(refused.holder, expected);

    first->ReleaseSession(AnswersDue::None);
    EXPECT_EQ(second->ClaimSession(kCalibration).status, SessionStatus::Held);
    // The roles are now swapped, which shows that the record follows the new holder and does not
    // keep the first one's name.
    EXPECT_EQ(first->ClaimSession(kRegwright).holder->program, "calibration");
}

TEST_F(WindowsSessionTest, OtherInterfacesHaveSessionsOfTheirOwn) {
    auto first = Open(path);
    auto other = Open(otherPath);
    EXPECT_EQ(first->ClaimSession(kRegwright).status, SessionStatus::Held);
    // Both sessions are held at the same moment, so neither claim can have passed because the
    // other had ended.
    EXPECT_EQ(other->ClaimSession(kCalibration).status, SessionStatus::Held);
}

TEST_F(WindowsSessionTest, ClosingTheHandleGivesTheSessionUp) {
    auto first = Open(path);
    auto second = Open(path);
    ASSERT_EQ(first->ClaimSession(kRegwright).status, SessionStatus::Held);
    // Nothing calls ReleaseSession here: destroying the device drops its session before the handle
    // is closed.
    first.reset();
    EXPECT_EQ(second->ClaimSession(kCalibration).status, SessionStatus::Held);
}

// The mutex belongs to the thread that took it; the session is let go from wherever.
TEST_F(WindowsSessionTest, ReleaseWorksFromAnotherThread) {
    auto first = Open(path);
    auto second = Open(path);
    ASSERT_EQ(first->ClaimSession(kRegwright).status, SessionStatus::Held);
    // The join makes sure the release is over before the second handle claims. MayStillCome is
    // passed on purpose, to show below that it is dropped.
    std::thread([&] { first->ReleaseSession(AnswersDue::MayStillCome); }).join();
    const SessionClaim claim = second->ClaimSession(kCalibration);
    EXPECT_EQ(claim.status, SessionStatus::Held);
    EXPECT_EQ(claim.left, AnswersDue::None) << "the mutex carries no word across";
}

TEST_F(WindowsSessionTest, ReleasingWithoutASessionDoesNothing) {
    auto first = Open(path);
    auto second = Open(path);
    ASSERT_EQ(first->ClaimSession(kRegwright).status, SessionStatus::Held);
    // A release acts only on the session of its own handle; the first handle must still hold the
    // interface afterwards.
    second->ReleaseSession(AnswersDue::None);
    EXPECT_EQ(second->ClaimSession(kCalibration).status, SessionStatus::Busy);
}

TEST_F(WindowsSessionTest, GoneDeviceCannotBeClaimed) {
    auto device = Open(path);
    // The handle was opened before the device went, so it still counts as valid; the claim fails
    // because it asks the device for its attributes first.
    calls->Unplug(path);
    EXPECT_EQ(device->ClaimSession(kRegwright).status, SessionStatus::Failed);
}

// The child's part: holds the session of the path it is given, says so, and ends when told
// without letting go, as a program that crashes.
TEST(WindowsSessionChild, DISABLED_HoldsUntilToldThenDies) {
    const char* path = std::getenv("TILTRIX_SESSION_CHILD_PATH");
    const char* ready = std::getenv("TILTRIX_SESSION_CHILD_READY");
    const char* end = std::getenv("TILTRIX_SESSION_CHILD_END");
    // Someone running the disabled tests by hand has none of these variables set, and the test
    // then skips instead of waiting.
    if (path == nullptr || ready == nullptr || end == nullptr) GTEST_SKIP() << "run by its parent";
    const std::wstring widePath(path, path + std::strlen(path));
    // The child has a scripted device of its own. The two processes meet only in the named kernel
    // objects derived from the same path.
    WindowsHidHost host(CallsFor({widePath}), nullptr);
    auto device = host.Open(path, OpenMode::ReadWrite);
    // Claimed before the ready event is set, so a parent woken by that event knows the session is
    // taken. If the claim fails, the child exits early and the parent notices that instead.
    ASSERT_EQ(device->ClaimSession(kCalibration).status, SessionStatus::Held);
    const HANDLE readyEvent = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, ready);
    const HANDLE endEvent = ::OpenEventA(SYNCHRONIZE, FALSE, end);
    ASSERT_NE(readyEvent, nullptr);
    ASSERT_NE(endEvent, nullptr);
    ::SetEvent(readyEvent);
    ::WaitForSingleObject(endEvent, kChildWaitLimit);
    ::TerminateProcess(::GetCurrentProcess(), 0);
}

// Runs the child test and owns its events and process handles. A test calls AwaitHolding, then
// EndAndAwaitExit; the destructor signals the end again, so a test that stops early still has its
// child ended.
class ChildProcess {
public:
    explicit ChildProcess(const std::wstring& path) {
        const std::wstring tag = std::to_wstring(::GetCurrentProcessId());
        readyName_ = L"Local\\tiltrix-session-test-ready-" + tag;
        endName_ = L"Local\\tiltrix-session-test-end-" + tag;
        // Both events are manual-reset and start unsignalled: once set they stay set, so it does
        // not matter whether the signal or the wait comes first.
        ready_ = ::CreateEventW(nullptr, TRUE, FALSE, readyName_.c_str());
        end_ = ::CreateEventW(nullptr, TRUE, FALSE, endName_.c_str());
        ::SetEnvironmentVariableW(kChildPathVariable, path.c_str());
        ::SetEnvironmentVariableW(kChildReadyVariable, readyName_.c_str());
        ::SetEnvironmentVariableW(kChildEndVariable, endName_.c_str());
        wchar_t program[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, program, MAX_PATH);
        // The child test is disabled by name, so it needs the extra flag as well as the filter.
        // The quotes keep a program path with spaces in one piece.
        std::wstring commandLine = std::wstring(L"\"") + program +
                                   L"\" --gtest_also_run_disabled_tests "
                                   L"--gtest_filter=WindowsSessionChild.*";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // No handles are inherited, as the child opens the events by name. It gets a copy of the
        // environment as it stands at this call, so the variables must be set before it and can be
        // removed after it.
        started_ = ::CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                    nullptr, nullptr, &startup, &process_) != FALSE;
        for (const wchar_t* name : {kChildPathVariable, kChildReadyVariable, kChildEndVariable}) {
            ::SetEnvironmentVariableW(name, nullptr);
        }
    }
    ~ChildProcess() {
        if (started_) {
            ::SetEvent(end_);
            ::WaitForSingleObject(process_.hProcess, kChildWaitLimit);
            ::CloseHandle(process_.hThread);
            ::CloseHandle(process_.hProcess);
        }
        ::CloseHandle(ready_);
        ::CloseHandle(end_);
    }

    bool AwaitHolding() const {
        if (!started_) return false;
        // The order matters: the ready event is index 0, so only it gives WAIT_OBJECT_0. A child
        // that exits first gives the next value, and the wait fails at once instead of running to
        // its limit.
        const HANDLE watched[] = {ready_, process_.hProcess};
        return ::WaitForMultipleObjects(2, watched, FALSE, kChildWaitLimit) == WAIT_OBJECT_0;
    }
    bool EndAndAwaitExit() const {
        ::SetEvent(end_);
        return ::WaitForSingleObject(process_.hProcess, kChildWaitLimit) == WAIT_OBJECT_0;
    }
    std::int64_t ProcessId() const { return process_.dwProcessId; }

private:
    std::wstring readyName_;
    std::wstring endName_;
    HANDLE ready_ = nullptr;
    HANDLE end_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

TEST(WindowsSessionAcrossProcesses, HolderIsNamedAndItsDeathFreesTheSession) {
    const std::wstring path = UniquePath(L"child");
    WindowsHidHost host(CallsFor({path}), nullptr);
    auto device = host.Open(Narrow(path), OpenMode::ReadWrite);
    ChildProcess child(path);
    // Without this wait the parent might claim first, and the child would be the one refused.
    ASSERT_TRUE(child.AwaitHolding()) << "the child did not take the session";

    const SessionClaim refused = device->ClaimSession(kRegwright);
    EXPECT_EQ(refused.status, SessionStatus::Busy);
    EXPECT_EQ(refused.holder, (SessionHolder{"calibration", child.ProcessId()}));

    ASSERT_TRUE(child.EndAndAwaitExit());
    // The child died holding the mutex: abandoned, it is free.
    const SessionClaim claim = device->ClaimSession(kRegwright);
    // Taking over an abandoned mutex must count as holding it, and the record the dead child left
    // behind must not keep the session busy.
    EXPECT_EQ(claim.status, SessionStatus::Held);
}

}  // namespace
}  // namespace tiltrix::hid
