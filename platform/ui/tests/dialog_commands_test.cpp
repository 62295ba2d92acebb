/*
 * Drives a test dialog through its command ids, by menu actions, mouse and key events and direct
 * TriggerCommand calls, and checks which handlers run and how the dialog ends. Handlers are
 * registered with OnCommand before the event that should reach them. Modal tests queue their steps
 * on a zero timer ahead of DoModal, because that call does not return until the dialog ends.
 * Errors come out as recorded messages in services.prompts.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>
#include <QtTest/QTest>
#include <stdexcept>
#include <system_error>

#include "platform/ui/tests/test_dialog.h"

namespace tiltrix::ui {
namespace {

using namespace fixture;

class DialogCommandsTest : public ::testing::Test {
protected:
    // Matches the text exactly, mnemonic ampersand included. ADD_FAILURE does not stop the test,
    // so a caller checks for null before using the action.
    QAction* MenuAction(const QString& text) {
        for (QAction* action : dialog.findChildren<QAction*>()) {
            if (action->text() == text) return action;
        }
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }

    TestServices services;
    TestDialog dialog{services};
};

TEST_F(DialogCommandsTest, MenuItemsAreGreyedAndCheckedAsTheTableSaysAndAsTheToolSets) {
    dialog.SetMenu(TestMenu());
    // The first checks read the state the menu table gives, before any call changes it.
    EXPECT_TRUE(dialog.IsMenuItemEnabled(kMenuOpen));
    EXPECT_FALSE(dialog.IsMenuItemEnabled(kMenuSave));
    EXPECT_TRUE(dialog.IsMenuItemChecked(kMenuAutoRead));
    EXPECT_FALSE(dialog.IsMenuItemChecked(kMenuOpen));

    dialog.EnableMenuItem(kMenuSave, true);
    dialog.EnableMenuItem(kMenuOpen, false);
    dialog.CheckMenuItem(kMenuAutoRead, false);
    dialog.CheckMenuItem(kMenuExit, true);
    EXPECT_TRUE(dialog.IsMenuItemEnabled(kMenuSave));
    EXPECT_FALSE(dialog.IsMenuItemEnabled(kMenuOpen));
    EXPECT_FALSE(dialog.IsMenuItemChecked(kMenuAutoRead));
    EXPECT_TRUE(dialog.IsMenuItemChecked(kMenuExit));
    EXPECT_FALSE(dialog.IsMenuItemEnabled(999)) << "no such item";
}

TEST_F(DialogCommandsTest, ChoosingAMenuItemRunsItsCommandAndLeavesItsCheckMark) {
    dialog.SetMenu(TestMenu());
    int autoRead = 0;
    dialog.OnCommand(kMenuAutoRead, [&] { ++autoRead; });
    QAction* action = MenuAction("&Auto read");
    ASSERT_NE(action, nullptr);

    action->trigger();
    action->trigger();

    EXPECT_EQ(autoRead, 2);
    EXPECT_TRUE(dialog.IsMenuItemChecked(kMenuAutoRead)) << "only the program sets check marks";
}

TEST_F(DialogCommandsTest, TriggerCommandDoesNothingWhileItsButtonOrMenuItemIsDisabled) {
    dialog.SetMenu(TestMenu());
    struct Case {
        int id;
        std::function<void(bool)> enable;
    };
    // A button and a menu item are switched by different calls but must hold back TriggerCommand
    // alike.
    const Case cases[] = {
        {kWriteButton, [&](bool on) { dialog.Enable(kWriteButton, on); }},
        {kMenuSave, [&](bool on) { dialog.EnableMenuItem(kMenuSave, on); }},
    };
    for (const Case& c : cases) {
        int runs = 0;
        dialog.OnCommand(c.id, [&] { ++runs; });
        // Disabled first, so the later count of 1 comes from the enabled trigger alone.
        c.enable(false);
        dialog.TriggerCommand(c.id);
        EXPECT_EQ(runs, 0) << c.id;
        c.enable(true);
        dialog.TriggerCommand(c.id);
        EXPECT_EQ(runs, 1) << c.id;
    }
}

TEST_F(DialogCommandsTest, ButtonClicksAndCheckBoxesRunTheirCommands) {
    int reads = 0;
    int enableClicks = 0;
    dialog.OnCommand(kReadButton, [&] { ++reads; });
    dialog.OnCommand(kEnableCheck, [&] { ++enableClicks; });
    dialog.show();

    QTest::mouseClick(dialog.Control(kReadButton), Qt::LeftButton);
    // Goes the way of a click, so the box toggles from 0 to 1 as well as running its handler.
    dialog.TriggerCommand(kEnableCheck);

    EXPECT_EQ(reads, 1);
    EXPECT_EQ(enableClicks, 1);
    EXPECT_EQ(dialog.Check(kEnableCheck), 1) << "triggered as the user would click it";
    dialog.SetCheck(kEnableCheck, 0);
    EXPECT_EQ(enableClicks, 1) << "setting the state is no click";
}

TEST_F(DialogCommandsTest, AnExceptionLeavingAHandlerBecomesOneMessageBoxAndEndsTheHandler) {
    struct Case {
        std::function<void()> fault;
        QString message;
    };
    // The first text comes from the error code, so the box must show the code's message without
    // additions.
    const Case cases[] = {
        {[] { throw std::system_error(std::make_error_code(std::errc::invalid_argument)); },
         QString::fromStdString(std::make_error_code(std::errc::invalid_argument).message())},
        {[] { throw std::runtime_error("The module did not answer."); },
         "The module did not answer."},
    };
    for (const Case& c : cases) {
        services.prompts.Clear();
        int after = 0;
        // Registered for the same id in both rounds, so the second handler has to replace the
        // first for the checks to hold.
        dialog.OnCommand(kReadButton, [&] {
            c.fault();
            ++after;
        });

        dialog.TriggerCommand(kReadButton);

        EXPECT_EQ(after, 0);
        ASSERT_EQ(services.prompts.messages().size(), 1u);
        const ScriptedPrompts::Message& message = services.prompts.messages().front();
        EXPECT_EQ(message.text, c.message);
        EXPECT_EQ(message.caption, kTestCaption);
        EXPECT_EQ(message.buttons, MessageButtons::Ok);
        EXPECT_EQ(message.icon, MessageIcon::Error);
    }
    // Pins the wording itself, since the loop compared it with text from the same library.
    EXPECT_EQ(cases[0].message, "Invalid argument");
}

TEST_F(DialogCommandsTest, SelectionChangeHandlersAreGuardedToo) {
    dialog.OnSelectionChange(kModeList, [] { throw std::runtime_error("no such mode"); });
    dialog.show();
    // Moving down with the key changes the selection as a user would, which is what runs the
    // handler.
    QTest::keyClick(dialog.Control(kModeList), Qt::Key_Down);
    ASSERT_EQ(services.prompts.messages().size(), 1u);
    EXPECT_EQ(services.prompts.messages().front().text, "no such mode");
}

TEST_F(DialogCommandsTest, DoModalEndsWithOkAfterTheExchangeOrWithCancel) {
    struct Case {
        int command;
        int result;
    };
    for (const Case& c : {Case{kIdOk, 1}, Case{kIdCancel, 2}}) {
        TestDialog modal(services);
        modal.count = 5;
        // Fires once DoModal runs its event loop, after the dialog has been set up.
        QTimer::singleShot(0, &modal, [&] {
            EXPECT_EQ(modal.Text(kCountEdit), "5") << "OnInitDialog put the members in";
            modal.SetText(kCountEdit, "12");
            modal.TriggerCommand(c.command);
        });
        EXPECT_EQ(modal.DoModal(), c.result);
        // OK reads the edit back, so count becomes 12; Cancel skips the exchange and the 5 stays.
        EXPECT_EQ(modal.count, c.command == kIdOk ? 12 : 5);
        EXPECT_FALSE(modal.isVisible());
    }
}

TEST_F(DialogCommandsTest, OkAndCancelHandlersMayEndTheDialogThroughQDialog) {
    struct Case {
        int command;
        void (QDialog::*end)();
        int result;
    };
    // QDialog's own result for reject() is 0, but DoModal has to return 2 for Cancel here too.
    for (const Case& c : {Case{kIdOk, &QDialog::accept, 1}, Case{kIdCancel, &QDialog::reject, 2}}) {
        TestDialog modal(services);
        int runs = 0;
        modal.OnCommand(c.command, [&] {
            // The count would exceed 1 if ending the dialog ran the command a second time.
            ++runs;
            (static_cast<QDialog&>(modal).*c.end)();
        });
        QTimer::singleShot(0, &modal, [&] { modal.TriggerCommand(c.command); });
        EXPECT_EQ(modal.DoModal(), c.result);
        EXPECT_EQ(runs, 1);
    }
}

TEST_F(DialogCommandsTest, OkStaysOpenWhileTheExchangeFails) {
    QTimer::singleShot(0, &dialog, [&] {
        dialog.SetText(kCountEdit, "twelve");
        dialog.TriggerCommand(kIdOk);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(services.prompts.messages().size(), 1u);
        // Without this the modal loop would never end, since the failed OK left the dialog open.
        dialog.TriggerCommand(kIdCancel);
    });
    EXPECT_EQ(dialog.DoModal(), 2);
}

TEST_F(DialogCommandsTest, EnterPressesOnlyATableDefaultButton) {
    struct Case {
        bool defaultButton;
        bool endsDialog;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        DialogSpec spec = TestDialogSpec();
        for (ControlSpec& row : spec.controls) {
            // Clears just the default-button bit in this copy of the table; other style bits stay.
            if (!c.defaultButton) row.style &= ~kDefaultButton;
        }
        TestDialog window(services, spec);
        window.CreateModeless();
        // A valid number lets the exchange behind OK succeed, so the window can stay open only for
        // want of a default button.
        window.SetText(kCountEdit, "3");
        window.show();
        QTest::keyClick(window.Control(kCountEdit), Qt::Key_Return);
        EXPECT_EQ(window.isVisible(), !c.endsDialog) << "default button: " << c.defaultButton;
    }
}

TEST_F(DialogCommandsTest, EscapeAndTheCloseBoxCancel) {
    int cancels = 0;
    // Escape and the close box must both arrive here, which makes two cancels by the time the
    // window is closed.
    dialog.OnCommand(kIdCancel, [&] {
        ++cancels;
        dialog.OnCancel();
    });
    dialog.CreateModeless();
    dialog.show();
    QTest::keyClick(dialog.Control(kSerialEdit), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(cancels, 2);

    dialog.show();
    dialog.Enable(kIdCancel, false);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible()) << "no closing while Cancel is disabled";
    EXPECT_EQ(cancels, 2);
}

TEST_F(DialogCommandsTest, AModelessDialogStaysHiddenAndCancelHidesIt) {
    dialog.serial = "TX7";
    dialog.CreateModeless();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Text(kSerialEdit), "TX7") << "OnInitDialog ran";

    dialog.show();
    dialog.TriggerCommand(kIdCancel);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    EXPECT_TRUE(dialog.isVisible()) << "hidden, not ended";
}

TEST_F(DialogCommandsTest, SystemMenuEntriesSitInTheWindowsContextMenu) {
    int abouts = 0;
    dialog.OnCommand(kSystemAbout, [&] { ++abouts; });
    // Id 0 with no text asks for a separator, found as the first action below.
    dialog.AddSystemMenuItem(0, QString());
    dialog.AddSystemMenuItem(kSystemAbout, "&About Test...");

    // The entries hang on the client widget that holds the controls, not on the dialog itself.
    const QWidget* client = dialog.Control(kTitle)->parentWidget();
    EXPECT_EQ(client->contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_EQ(client->actions().size(), 2);
    EXPECT_TRUE(client->actions()[0]->isSeparator());
    EXPECT_EQ(client->actions()[1]->text(), "&About Test...");

    client->actions()[1]->trigger();
    // Disabled now, so the trigger adds nothing and the count stays at the 1 from the menu action.
    dialog.EnableMenuItem(kSystemAbout, false);
    dialog.TriggerCommand(kSystemAbout);
    EXPECT_EQ(abouts, 1);
}

}  // namespace
}  // namespace tiltrix::ui
