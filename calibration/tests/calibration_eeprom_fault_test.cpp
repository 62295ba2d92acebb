// The answer to one output report lost or late, at each report in turn, while the window
// starts, follows a notice or runs "Zero" (its list and its re-check passes included): the
// module does what it is sent all the same, so every 0x0A = 0x10 must be followed by a
// 0x0A = 0x00 and the EEPROM is never left write-enabled.
#include "calibration/tests/calibration_fixture.h"
#include "calibration/tests/fault_before_report.h"
#include "modulelink/register_access.h"

namespace tiltrix::calibration {
namespace {

using std::chrono::milliseconds;

enum class Stage { Start, Notice, Zero };
enum class Fault { AnswerNever, AnswerLate };

struct SweepCase {
    const char* name;
    Stage stage;
    Fault fault;
};

class CalibrationEepromFaultTest : public CalibrationTest,
                                   public ::testing::WithParamInterface<SweepCase> {
protected:
    void SetUp() override {
        // 23 counts above on X: the single correction leaves 7, so "Zero" checks X again.
        module_.SetGravity({0, 0, 1});
        module_.SetBias({0.09, 0.13, 0.07});
    }
    // The window goes before the services it was given.
    void TearDown() override { dialog.reset(); }

    // The answer to report `faulty` alone goes wrong; the module carries out every report.
    void ArmFault(int faulty, Fault fault) {
        faultHost_.Arm([this, faulty, fault](int report) {
            if (report == faulty) {
                if (fault == Fault::AnswerNever) {
                    module_.SetAnswerMode(sim::AnswerMode::NoAnswer);
                } else {
                    module_.SetAnswerMode(sim::AnswerMode::Delayed,
                                          kRegisterAnswerTimeout + milliseconds(1));
                }
            } else if (report == faulty + 1) {
                module_.SetAnswerMode(sim::AnswerMode::Prompt);
            }
        });
    }

    // One run of the stage with the fault at report `faulty`; false once the stage sends
    // fewer reports than that.
    bool RunFaulted(Stage stage, int faulty, Fault fault) {
        dialog.reset();
        module_.SetAnswerMode(sim::AnswerMode::Prompt);
        module_.Unplug();
        module_.Plug();
        module_.SetRegister(0x0A, 0x00);
        faultHost_.Arm({});
        if (stage == Stage::Start) ArmFault(faulty, fault);
        dialog = std::make_unique<CCalibrationDlg>(faultServices_);
        dialog->OnInitDialog();
        if (stage == Stage::Notice) {
            ArmFault(faulty, fault);
            host.AddModule({.vendorId = 0x1234,
                            .productId = 0x5678,
                            .serial = u"S" + std::u16string(1, char16_t(u'A' + faulty % 26))});
            DeliverNotices();
        }
        if (stage == Stage::Zero) {
            ArmFault(faulty, fault);
            dialog->TriggerCommand(kZeroButton);
        }
        const bool struck = faultHost_.ReportsSinceArm() > faulty;
        faultHost_.Arm({});
        return struck;
    }

    sim::SimulatedModule module_ = AddQuietModule();
    FaultBeforeReportHost faultHost_{host};
    ui::DialogServices faultServices_{faultHost_, clock, prompts, timers};
};

TEST_P(CalibrationEepromFaultTest, TheEepromIsWriteDisabledAfterEveryFaultedRun) {
    const SweepCase& sweep = GetParam();
    int runs = 0;
    for (int faulty = 0; RunFaulted(sweep.stage, faulty, sweep.fault); ++faulty) {
        ++runs;
        EXPECT_EQ(module_.Register(0x0A), 0x00) << "answer to report " << faulty;
    }
    EXPECT_GT(runs, 8) << "the stage reached the module";
}

INSTANTIATE_TEST_SUITE_P(
    Stages, CalibrationEepromFaultTest,
    ::testing::Values(SweepCase{"StartAnswerNever", Stage::Start, Fault::AnswerNever},
                      SweepCase{"StartAnswerLate", Stage::Start, Fault::AnswerLate},
                      SweepCase{"NoticeAnswerNever", Stage::Notice, Fault::AnswerNever},
                      SweepCase{"ZeroAnswerNever", Stage::Zero, Fault::AnswerNever},
                      SweepCase{"ZeroAnswerLate", Stage::Zero, Fault::AnswerLate}),
    [](const ::testing::TestParamInfo<SweepCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tiltrix::calibration
