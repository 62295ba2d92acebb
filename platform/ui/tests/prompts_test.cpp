/*
 * Tests the filter conversion, the scripted prompts and the real Qt prompts. QtPrompts blocks
 * inside ShowMessage and AskFile until its window closes, so the tests queue a callback first:
 * WhenOpen for the window the next call opens, WhenShown for one that follows another. The
 * callback runs in the window's own event loop, checks it and presses a button or closes it, after
 * which the blocked call can return its answer. A callback has to be queued before the blocking
 * call and has to end its window, or the call keeps waiting.
 */
#include "platform/ui/prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/save_file_name.h"
#include "platform/ui/testing/read_text.h"
#include "platform/ui/testing/scripted_prompts.h"

namespace tiltrix::ui {
namespace {

TEST(QtNameFilterTest, GivesEachEntryOnceWithItsPatternsInQtsForm) {
    struct Case {
        const char* filter;
        const char* expected;
    };
    // A name that already ends in its patterns keeps them once; otherwise they are added in
    // parentheses, so Raw data (binary) becomes Raw data (binary) (*.bin). Entries are joined by
    // two semicolons, the patterns within one by spaces, and the closing bars may be missing.
    for (const Case& c : {
             Case{"Config (*.cfg) |*.cfg||", "Config (*.cfg)"},
             Case{"Config files|*.cfg||", "Config files (*.cfg)"},
             Case{"Config (*.cfg)|*.cfg|All files (*.*)|*.*||", "Config (*.cfg);;All files (*.*)"},
             Case{"Config (*.cfg)|*.cfg", "Config (*.cfg)"},
             Case{"Config (*.cfg)|*.cfg|", "Config (*.cfg)"},
             Case{"Logs (*.txt;*.log)|*.txt;*.log||", "Logs (*.txt *.log)"},
             Case{"Raw data (binary)|*.bin||", "Raw data (binary) (*.bin)"},
             Case{"|*.cfg||", "(*.cfg)"},
             Case{"", ""},
         }) {
        EXPECT_EQ(QtNameFilter(c.filter), c.expected) << c.filter;
    }
}

TEST(ScriptedPromptsTest, AnswersFromItsQueuesThenWithTheDefaults) {
    ScriptedPrompts prompts;
    prompts.QueueAnswer(PromptAnswer::No);
    prompts.QueueFile(QString("/tmp/a.cfg"));

    EXPECT_EQ(
        prompts.ShowMessage(nullptr, "Save?", "T", MessageButtons::YesNo, MessageIcon::Question),
        PromptAnswer::No);
    // The one queued answer is used up, so the default for a Yes/No question, Yes, comes back.
    EXPECT_EQ(
        prompts.ShowMessage(nullptr, "Again?", "T", MessageButtons::YesNo, MessageIcon::Question),
        PromptAnswer::Yes);
    EXPECT_EQ(prompts.ShowMessage(nullptr, "Done", "T", MessageButtons::Ok, MessageIcon::None),
              PromptAnswer::Ok);
    FileDialogRequest save;
    save.save = true;
    EXPECT_EQ(prompts.AskFile(nullptr, save), "/tmp/a.cfg");
    EXPECT_EQ(prompts.AskFile(nullptr, FileDialogRequest()), std::nullopt);

    ASSERT_EQ(prompts.messages().size(), 3u);
    EXPECT_EQ(prompts.messages()[1].text, "Again?");
    ASSERT_EQ(prompts.fileRequests().size(), 2u);
    EXPECT_TRUE(prompts.fileRequests()[0].save);
}

// Runs check on the modal window that the next call opens, once its event loop runs.
template <typename Window>
void WhenOpen(std::function<void(Window&)> check) {
    // A zero timer fires only when an event loop runs, which here is the one the modal window
    // starts. The check is captured by copy, because WhenOpen has returned by then.
    QTimer::singleShot(0, [check] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window == nullptr) {
            ADD_FAILURE() << "no window open";
            return;
        }
        check(*window);
    });
}

TEST(QtPromptsTest, MessageBoxShowsTheButtonsAndIconAndGivesTheAnswerChosen) {
    struct Case {
        MessageButtons buttons;
        MessageIcon icon;
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon shownIcon;
        QMessageBox::StandardButton chosen;
        PromptAnswer answer;
    };
    for (const Case& c : {
             Case{MessageButtons::Ok, MessageIcon::Error, QMessageBox::Ok, QMessageBox::Critical,
                  QMessageBox::Ok, PromptAnswer::Ok},
             Case{MessageButtons::OkCancel, MessageIcon::Warning,
                  QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning, QMessageBox::Cancel,
                  PromptAnswer::Cancel},
             Case{MessageButtons::YesNo, MessageIcon::Question, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::Question, QMessageBox::No, PromptAnswer::No},
             Case{MessageButtons::YesNo, MessageIcon::None, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::NoIcon, QMessageBox::Yes, PromptAnswer::Yes},
         }) {
        // The captured references stay valid because the callback runs inside ShowMessage below,
        // before this round of the loop ends.
        WhenOpen<QMessageBox>([&](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), "Caption");
            EXPECT_EQ(box.text(), "Text");
            EXPECT_EQ(box.standardButtons(), c.shown);
            EXPECT_EQ(box.icon(), c.shownIcon);
            box.button(c.chosen)->click();
        });
        QtPrompts prompts;
        EXPECT_EQ(prompts.ShowMessage(nullptr, "Text", "Caption", c.buttons, c.icon), c.answer);
    }
}

// Texts carry names others chose, such as a session holder's process name: what looks like
// markup is shown as it is.
TEST(QtPromptsTest, MessageTextIsShownAsItIsNeverAsMarkup) {
    for (const QString& text : {QStringLiteral("<b>x"),
                                QStringLiteral("Module TX1 is in use by <i>cal</i> (process 7)")}) {
        QString read;
        WhenOpen<QMessageBox>([&](QMessageBox& box) {
            // The label is internal to QMessageBox and is found by its text. If none carries the
            // text, read stays empty and the comparison below fails.
            for (const QLabel* label : box.findChildren<QLabel*>()) {
                if (label->text() == text) read = ReadText(*label);
            }
            box.button(QMessageBox::Ok)->click();
        });
        QtPrompts prompts;
        prompts.ShowMessage(nullptr, text, "Caption", MessageButtons::Ok, MessageIcon::Error);
        EXPECT_EQ(read, text);
    }
}

// Like WhenOpen, for a window that opens after the one open now has closed: the event loop
// is given turns until it shows, a bounded number of them.
template <typename Window>
void WhenShown(std::function<void(Window&)> act) {
    constexpr int kMostTurns = 100000;
    // The timer has no parent and outlives this function; its own callback removes it. The turn
    // count sits behind a shared pointer because a plain lambda cannot change the values it
    // captured by copy.
    auto* timer = new QTimer;
    auto turns = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, turns, act] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        const bool shown = window != nullptr && window->isVisible();
        // Counts only the turns without the window, and goes on to the failure below when the
        // count reaches 100000.
        if (!shown && ++*turns < kMostTurns) return;
        // Stopped before act runs, so that an event loop spun by act cannot fire it again.
        // deleteLater keeps the timer and this callback's captures alive until control is back in
        // the event loop.
        timer->stop();
        timer->deleteLater();
        if (!shown) {
            ADD_FAILURE() << "the window never opened";
            return;
        }
        act(*window);
    });
    timer->start(0);
}

TEST(QtPromptsTest, SaveOverATakenNameAsksAndNoGoesBackToTheDialog) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString taken = folder.filePath("taken.cfg");
    // A link that points nowhere: Qt's own question would not see it, the save replaces it.
    ASSERT_TRUE(QFile::link(folder.filePath("absent.cfg"), taken));
    FileDialogRequest request;
    request.save = true;
    request.filter = "Config (*.cfg) |*.cfg||";
    request.confirmOverwrite = true;
    QtPrompts prompts;
    // No leads back to the dialog, which the test then cancels, so the result is nullopt; Yes
    // returns the taken path.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString asked;
        WhenOpen<QFileDialog>([&](QFileDialog& dialog) {
            dialog.setDirectory(folder.path());
            dialog.selectFile(taken);
            // Queued before accept, since the question only comes once the file dialog has closed.
            // As long as the file dialog is the active modal window, the cast yields null and
            // WhenShown keeps waiting.
            WhenShown<QMessageBox>([&](QMessageBox& box) {
                asked = box.text();
                if (answer == QMessageBox::No) {
                    // Queued before the click for the same reason: the click ends the box, and
                    // AskFile then opens the dialog again.
                    WhenShown<QFileDialog>([](QFileDialog& again) { again.reject(); });
                }
                box.button(answer)->click();
            });
            // accept is protected in QFileDialog but public in QDialog; the virtual call still
            // runs QFileDialog's version.
            static_cast<QDialog&>(dialog).accept();
        });
        const auto chosen = prompts.AskFile(nullptr, request);
        EXPECT_EQ(asked, ReplaceQuestion(taken));
        EXPECT_EQ(chosen, answer == QMessageBox::Yes ? std::optional(taken) : std::nullopt);
    }
}

TEST(QtPromptsTest, SaveDialogOffersOneFilterAddsTheExtensionAndConfirmsOverwriting) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FileDialogRequest request;
    request.save = true;
    request.filter = "Config (*.cfg) |*.cfg||";
    request.defaultExtension = "cfg";
    request.initialName = "module";
    request.confirmOverwrite = true;

    WhenOpen<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.nameFilters(), QStringList{"Config (*.cfg)"});
        EXPECT_EQ(dialog.defaultSuffix(), "cfg");
        // The question is asked by AskFile itself, which also sees links that point nowhere.
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        dialog.setDirectory(folder.path());
        dialog.selectFile(folder.filePath("module"));
        static_cast<QDialog&>(dialog).accept();
    });
    QtPrompts prompts;
    // The name module gains the default extension and becomes module.cfg. No file of that name
    // exists in the new folder, so no question interrupts the call.
    EXPECT_EQ(prompts.AskFile(nullptr, request), folder.filePath("module.cfg"));

    WhenOpen<QFileDialog>([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        dialog.reject();
    });
    EXPECT_EQ(prompts.AskFile(nullptr, FileDialogRequest()), std::nullopt) << "cancelled";

    // The tool, not the dialog, tells the user that a file cannot be opened.
    WhenOpen<QFileDialog>([&](QFileDialog& dialog) {
        dialog.setDirectory(folder.path());
        dialog.selectFile(folder.filePath("missing.cfg"));
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(prompts.AskFile(nullptr, FileDialogRequest()), folder.filePath("missing.cfg"));
}

}  // namespace
}  // namespace tiltrix::ui
