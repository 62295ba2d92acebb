// Every sequence, with its module pulled, silent or too slow at each of its output
// reports in turn, or with the answer to that one report alone late or never sent: it
// stops at the first exchange that fails, soon after its last request, and reports no
// value the module did not give. After a single late or lost answer the module comes back.
#include <functional>

#include "modulelink/discovery.h"
#include "modulelink/sensor_protocol.h"
#include "platform/test_clock.h"
#include "sequences/calibration_reading.h"
#include "sequences/module_functions.h"
#include "sequences/program_and_check.h"
#include "sequences/read_image.h"
#include "sequences/tests/sequence_fixture.h"
#include "sequences/write_and_check.h"
#include "simulator/simulated_hid_host.h"

namespace tiltrix::sequences {
namespace {

using std::chrono::milliseconds;

enum class Fault {
    Pulled,
    Silent,
    Slow,
    // The answer to one report alone: just in time, just late, twice the limit, never.
    OneJustInTime,
    OneJustLate,
    OneTwiceLate,
    OneNever,
};

constexpr const char* kFaultNames[] = {"Pulled",      "Silent",       "Slow",    "OneJustInTime",
                                       "OneJustLate", "OneTwiceLate", "OneNever"};

bool TouchesOneAnswer(Fault fault) {
    return fault >= Fault::OneJustInTime;
}

void ApplyFault(sim::SimulatedModule& simulated, Fault fault) {
    const auto delayed = [&](Clock::Duration delay) {
        simulated.SetAnswerMode(sim::AnswerMode::Delayed,
                                std::chrono::duration_cast<milliseconds>(delay));
    };
    switch (fault) {
        case Fault::Pulled:
            return simulated.Unplug();
        case Fault::Silent:
        case Fault::OneNever:
            return simulated.SetAnswerMode(sim::AnswerMode::NoAnswer);
        case Fault::Slow:
            return delayed(kRegisterAnswerTimeout + milliseconds(100));
        case Fault::OneJustInTime:
            return delayed(kRegisterAnswerTimeout - milliseconds(1));
        case Fault::OneJustLate:
            return delayed(kRegisterAnswerTimeout + milliseconds(1));
        case Fault::OneTwiceLate:
            return delayed(2 * kRegisterAnswerTimeout);
    }
}

struct SequenceCase {
    const char* name;
    ExchangeForm form;
    std::function<bool(SequenceLink&)> run;
};

RegisterImage NonZeroImage() {
    RegisterImage image{};
    for (std::size_t i = kFirstConfigIndex; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(0x21 + i);
    }
    return image;
}

ProjectValues NonZeroProject() {
    const RegisterImage image = NonZeroImage();
    ProjectValues project{};
    std::copy(image.begin() + kFirstConfigIndex, image.end(), project.begin());
    return project;
}

const SequenceCase kSequences[] = {
    {"ReadImage", kRegwrightExchange,
     [](SequenceLink& link) { return ReadImage(link).has_value(); }},
    {"WriteImage", kRegwrightExchange,
     [](SequenceLink& link) { return WriteAndCheck(link, NonZeroImage(), kTargetImage).answered; }},
    {"WriteEeprom", kRegwrightExchange,
     [](SequenceLink& link) {
         return WriteAndCheck(link, NonZeroImage(), kTargetEeprom).answered;
     }},
    {"Program", kFlashlineExchange,
     [](SequenceLink& link) { return ProgramAndCheck(link, NonZeroProject()).answered; }},
    {"SelfTest", kRegwrightExchange,
     [](SequenceLink& link) { return RunSelfTest(link) == SelfTestOutcome::Passed; }},
    {"SoftResetAndRead", kRegwrightExchange,
     [](SequenceLink& link) { return SoftReset(link) && ReadImage(link).has_value(); }},
    {"Calibration", kProbeviewExchange,
     [](SequenceLink& link) { return ReadCalibration(link).has_value(); }},
};

// One run on a fresh module that fails before output report `reportNumber`.
struct FaultedRun {
    FaultedRun(const SequenceCase& sequence, Fault fault, int reportNumber)
        : faultReport(static_cast<std::size_t>(reportNumber)) {
        for (std::size_t i = kFirstConfigIndex; i < kImageRegisters.size(); ++i) {
            simulated.SetRegister(kImageRegisters[i], 0x5A);
        }
        EXPECT_TRUE(FindModule(host, module, kRegwrightDiscovery));
        host.ClearWire();
        auto& slot = module.m_hDevice[kSpecialModeSlot];
        std::function<void()> afterFault;
        if (TouchesOneAnswer(fault)) {
            afterFault = [this] { simulated.SetAnswerMode(sim::AnswerMode::Prompt); };
        }
        slot = std::make_unique<FaultBeforeReport>(
            std::move(slot), reportNumber,
            [this, fault] {
                faulted = true;
                faultTime = clock.Now();
                ApplyFault(simulated, fault);
            },
            std::move(afterFault));
        succeeded = Run(sequence);
        end = clock.Now();
    }

    bool Run(const SequenceCase& sequence) {
        SequenceLink link{module, sequence.form, clock, observer};
        return sequence.run(link);
    }

    std::vector<sim::WireRecord> Out() const { return host.Wire(sim::WireDirection::Out); }
    bool ReadRequestedSinceFault() const {
        const auto out = Out();
        for (std::size_t i = faultReport; i < out.size(); ++i) {
            if ((out[i].bytes[2] & kRegisterReadFlag) != 0) return true;
        }
        return false;
    }

    TestClock clock;
    sim::SimulatedHidHost host{clock};
    sim::SimulatedModule simulated = host.AddModule();
    ModuleDevice module;
    RecordingObserver observer;
    std::size_t faultReport;
    bool faulted = false;
    bool succeeded = false;
    Clock::Duration faultTime{0};
    Clock::Duration end{0};
};

class SequenceFaultTest : public ::testing::TestWithParam<std::tuple<SequenceCase, Fault>> {};

TEST_P(SequenceFaultTest, StopsAtTheFirstFailedExchangeAndShowsNothingUnread) {
    const auto& [sequence, fault] = GetParam();
    int runs = 0;
    for (int report = 0;; ++report) {
        FaultedRun run(sequence, fault, report);
        if (!run.faulted) break;
        ++runs;
        SCOPED_TRACE(::testing::Message() << sequence.name << ", fault before report " << report);

        // A slow module's answers still come, and one that owes an earlier answer is
        // waited for past the time limit: it may succeed, with the module's own values.
        const bool forever = !TouchesOneAnswer(fault);
        if (fault == Fault::Pulled || (fault == Fault::Silent && run.ReadRequestedSinceFault())) {
            EXPECT_FALSE(run.succeeded);
        }
        if (!run.succeeded) {
            // Two time limits at most: the second only while an earlier answer is owed.
            const auto out = run.Out();
            const auto lastRequest = out.empty() ? run.faultTime : out.back().time;
            EXPECT_LE(run.end - std::max(lastRequest, run.faultTime), 2 * kRegisterAnswerTimeout);
        }
        const auto expectCheckedValuesAreTheModules = [&] {
            for (const auto& checked : run.observer.checked) {
                EXPECT_EQ(checked.value,
                          run.simulated.Register(kImageRegisters[checked.imageIndex]));
            }
        };
        expectCheckedValuesAreTheModules();
        if (forever) continue;
        // The next run may still pay for the lost answer; the one after it is whole.
        run.observer.checked.clear();
        run.Run(sequence);
        expectCheckedValuesAreTheModules();
        run.observer.checked.clear();
        EXPECT_TRUE(run.Run(sequence)) << "the module is back";
        expectCheckedValuesAreTheModules();
    }
    EXPECT_GT(runs, 0);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<SequenceCase, Fault>>& info) {
    return std::string(std::get<0>(info.param).name) +
           kFaultNames[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, SequenceFaultTest,
    ::testing::Combine(::testing::ValuesIn(kSequences),
                       ::testing::Values(Fault::Pulled, Fault::Silent, Fault::Slow,
                                         Fault::OneJustInTime, Fault::OneJustLate,
                                         Fault::OneTwiceLate, Fault::OneNever)),
    CaseName);

}  // namespace
}  // namespace tiltrix::sequences
