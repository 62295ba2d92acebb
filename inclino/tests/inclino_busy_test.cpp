// The module's session for as long as the window holds the module: a module in use by
// another program is found and named, but not read until it is free, and nobody else gets
// the module while the window holds it.
#include <unistd.h>

#include "inclino/inclino_texts.h"
#include "inclino/tests/inclino_fixture.h"
#include "modulelink/session_claim.h"
#include "platform/ui/testing/module_in_use.h"

namespace tiltrix::inclino {
namespace {

// Has to agree with the serial, program name and process number given to the members below.
const QString kInUseText = QStringLiteral("Module TX000001 is in use by regwright (process 4711)");

class InclinoBusyTest : public InclinoTest {
protected:
    // The other program claims before Start(), because the window tries for the module while it
    // starts. The message is checked here and then cleared, so a test can assert that nothing more
    // was said.
    void StartBusy() {
        ASSERT_EQ(other.Claim().status, hid::SessionStatus::Held);
        Start();
        ASSERT_EQ(prompts.messages().size(), 1u);
        EXPECT_EQ(prompts.messages()[0].text, kInUseText);
        EXPECT_EQ(prompts.messages()[0].caption, kCaption);
        prompts.Clear();
    }
    // The window runs inside the test process, so getpid() is the number it claims with.
    const hid::SessionHolder ourselves{kProgramName, static_cast<std::int64_t>(::getpid())};

    // Declared before `other`, which is built from it.
    sim::SimulatedModule module = AddQuietModule(u"TX000001");
    ui::OtherProgram other{host, module, {"regwright", 4711}};
};

TEST_F(InclinoBusyTest, AModuleInUseIsNamedButNotRead) {
    StartBusy();
    EXPECT_EQ(DeviceLines(), (QStringList{"Tiltrix", "TX000001"}));
    EXPECT_EQ(ui::TotalWait(clock), kModuleSessionWait);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Shown(),
              (QStringList{kNoReadingText, kNoReadingText, kNoReadingSlopeText, kNoReadingText,
                           kNoReadingText, kNoReadingSlopeText, kNoReadingText}));
    // The clock's total still holds the wait from the start, so an unchanged total means the tick
    // added none.
    EXPECT_EQ(ui::TotalWait(clock), kModuleSessionWait) << "a tick does not wait for it";
    EXPECT_TRUE(prompts.messages().empty());
    dialog->OnExit();
    EXPECT_TRUE(host.Wire(sim::WireDirection::Out).empty()) << "not even the end report";
}

TEST_F(InclinoBusyTest, TheNextTickReadsTheModuleOnceItIsFree) {
    StartBusy();
    other.Release();
    ASSERT_TRUE(Tick());
    EXPECT_NE(Shown()[0], kNoReadingText);
    // This second claim is a probe: it must fail and name the window as holder, which shows that
    // the tick took the session and kept it.
    const auto claim = other.Claim();
    EXPECT_EQ(claim.status, hid::SessionStatus::Busy);
    EXPECT_EQ(claim.holder, ourselves);
}

TEST_F(InclinoBusyTest, TheWindowKeepsTheModuleFromItsStartToItsEnd) {
    Start();
    EXPECT_TRUE(prompts.messages().empty());
    EXPECT_EQ(other.Claim().holder, ourselves);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(other.Claim().status, hid::SessionStatus::Busy);
    dialog->OnClose();
    EXPECT_EQ(other.Claim().status, hid::SessionStatus::Held);
}

TEST_F(InclinoBusyTest, APulledModuleIsFreeForWhoeverComesFirst) {
    Start();
    module.Unplug();
    // Lets the window learn of the removal and give up its claim before the module returns. The
    // other program then claims ahead of the second delivery; after it, the window would already
    // have the module.
    DeliverNotices();
    module.Plug();
    ui::OtherProgram first{host, module, {"regwright", 4711}};
    ASSERT_EQ(first.Claim().status, hid::SessionStatus::Held);
    DeliverNotices();
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text, kInUseText);
}

}  // namespace
}  // namespace tiltrix::inclino
