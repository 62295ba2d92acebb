/*
 * Saves the window's settings to a configuration file and opens such files again, checking bytes
 * on disk, messages shown and settings kept. Paths are queued in the scripted prompts before a
 * command is triggered, and files live in a temporary directory of the test's own.
 * UpdateData(true) carries the controls into the settings, so the tests call it before they
 * compare. The failing cases share one rule: a save or open that is refused leaves both the
 * existing file and the settings as they were.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "regmodel/config_file_writer.h"
#include "regwright/regwright_ids.h"
#include "regwright/regwright_texts.h"
#include "regwright/tests/regwright_fixture.h"

namespace tiltrix::regwright {
namespace {

class RegwrightFileTest : public RegwrightTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(directory.isValid());

        // Set before Start, so that the window reads it. The top three bits, 101, must later turn
        // up in the saved file.
        module.SetRegister(0x14, 0xA0);
        Start();
    }
    QString PathOf(const QString& name) const { return QDir(directory.path()).filePath(name); }
    static QByteArray Content(const QString& path) {
        QFile file(path);
        // The marker tells a file that cannot be opened from an empty one, and at 9 bytes it
        // cannot pass for a full file of 88.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Fills the controls with values that differ from the module's own configuration, so a read in
    // between really replaces them. Nothing reaches the settings until UpdateData(true) or a
    // command collects it.
    void ShowConfiguration() {
        dialog->SetCheck(kEnableHgCheck, 1);
        dialog->SetCheck(kEnableAdvIntCheck, 1);
        dialog->SetCheck(kCounterHgFirstRadio + 3, 1);
        dialog->SetCheck(kIntModeFirstRadio + 2, 1);
        dialog->SetText(kLgThresEdit, "9C");
        dialog->SetText(kLgDurEdit, "01");
        dialog->SetText(kHgThresEdit, "FE");
        dialog->SetText(kHgDurEdit, "A0");
        dialog->SetText(kAnyMotionThresEdit, "5B");
        dialog->SetText(kByte12Edit, "12");
        dialog->SetText(kByte13Edit, "13");
        dialog->SetCurSel(kLgHystList, 7);
        dialog->SetCurSel(kHgHystList, 3);
        dialog->SetCurSel(kAnyMotionDurList, 2);
        dialog->SetCurSel(kRangeList, 2);
        dialog->SetCurSel(kBandwidthList, 6);
    }

    QTemporaryDir directory;
    sim::SimulatedModule module = host.AddModule();
};

TEST_F(RegwrightFileTest, SaveThenOpenRestoresEverySetting) {
    ShowConfiguration();
    dialog->UpdateData(true);
    const RegisterSettings saved = dialog->settings();
    // The name is given without an extension; the save adds .cfg itself.
    prompts.QueueFile(PathOf("setup"));
    dialog->TriggerCommand(kSaveCommand);
    // Eleven registers, one line each: two hex digits, carriage return and line feed, every
    // character two bytes wide, make 11 * 4 * 2 = 88 bytes.
    ASSERT_EQ(Content(PathOf("setup.cfg")).size(), 88);
    EXPECT_EQ(Content(PathOf("setup.cfg")).mid(9 * 8, 4), QByteArray("B\0006\0", 4))
        << "register 0x14 keeps the module's top bits: 0xA0 | 8 g | 1500 Hz";

    dialog->TriggerCommand(kReadButton);  // the module's own configuration again
    // Without a difference here the open could do nothing and still seem to restore the settings.
    ASSERT_NE(dialog->settings(), saved);
    host.ClearWire();
    prompts.QueueFile(PathOf("setup.cfg"));
    dialog->TriggerCommand(kOpenCommand);
    // Collects the controls again, so the comparison proves that the window shows the loaded
    // values.
    dialog->UpdateData(true);
    EXPECT_EQ(dialog->settings(), saved);
    EXPECT_TRUE(host.Wire().empty()) << "opening writes nothing to the module";
    EXPECT_TRUE(prompts.messages().empty());

    ASSERT_EQ(prompts.fileRequests().size(), 2u);
    for (const auto& request : prompts.fileRequests()) {
        EXPECT_EQ(request.filter, "Config (*.cfg) |*.cfg||");
        EXPECT_TRUE(request.defaultExtension.isEmpty());
        EXPECT_TRUE(request.hideReadOnly);
    }
    EXPECT_TRUE(prompts.fileRequests()[0].save && prompts.fileRequests()[0].confirmOverwrite);
    EXPECT_FALSE(prompts.fileRequests()[1].save);
}

TEST_F(RegwrightFileTest, AnEmptyHexFieldStopsSaveAndLeavesTheFileAlone) {
    ShowConfiguration();
    QFile existing(PathOf("kept.cfg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("precious");
    // Closing flushes the text to disk before the save looks at the file.
    existing.close();

    dialog->SetText(kByte13Edit, "");
    prompts.QueueFile(PathOf("kept"));
    dialog->TriggerCommand(kSaveCommand);
    // One message although kept.cfg exists: the bad field is reported before any question about
    // replacing the file, and before the file is opened for writing.
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].text,
              QString::fromStdString(std::make_error_code(std::errc::invalid_argument).message()));
    EXPECT_EQ(Content(PathOf("kept.cfg")), "precious");

    prompts.QueueFile(PathOf("fresh"));
    dialog->TriggerCommand(kSaveCommand);
    EXPECT_FALSE(QFile::exists(PathOf("fresh.cfg")));
}

TEST_F(RegwrightFileTest, SaveAsksBeforeReplacingAFileTheDialogDidNotConfirm) {
    ShowConfiguration();
    QFile existing(PathOf("test.cfg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();

    // The file dialog was asked about "test", but the file to be written is "test.cfg". Its own
    // overwrite question therefore did not cover this file, and the save must ask.
    prompts.QueueFile(PathOf("test"));
    prompts.QueueAnswer(ui::PromptAnswer::No);
    dialog->TriggerCommand(kSaveCommand);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_EQ(prompts.messages()[0].buttons, ui::MessageButtons::YesNo);
    EXPECT_TRUE(prompts.messages()[0].text.contains(PathOf("test.cfg")));
    EXPECT_EQ(Content(PathOf("test.cfg")), "old");

    prompts.QueueFile(PathOf("test"));
    prompts.QueueAnswer(ui::PromptAnswer::Yes);
    dialog->TriggerCommand(kSaveCommand);
    // Exactly 88 bytes shows that the old content was replaced and not added to.
    EXPECT_EQ(Content(PathOf("test.cfg")).size(), 88);
}

TEST_F(RegwrightFileTest, CancelledDialogsDoNothing) {
    host.ClearWire();
    // No file is queued, which the scripted prompts treat as a cancelled dialog.
    dialog->TriggerCommand(kSaveCommand);
    dialog->TriggerCommand(kOpenCommand);
    EXPECT_TRUE(host.Wire().empty());
    EXPECT_TRUE(QDir(directory.path()).isEmpty());
}

TEST_F(RegwrightFileTest, AFileThatCannotBeOpenedIsReportedAndChangesNothing) {
    dialog->UpdateData(true);
    const RegisterSettings before = dialog->settings();
    prompts.QueueFile(PathOf("absent.cfg"));
    dialog->TriggerCommand(kOpenCommand);
    ASSERT_EQ(prompts.messages().size(), 1u);
    EXPECT_TRUE(prompts.messages()[0].text.contains("absent.cfg"));
    dialog->UpdateData(true);
    EXPECT_EQ(dialog->settings(), before);
}

// Neither is waited for: a FIFO without a writer would block the open, /dev/zero would be
// read for ever, and the window would hang.
TEST_F(RegwrightFileTest, AFifoOrADeviceIsReportedAsAFileThatCannotBeOpened) {
    dialog->UpdateData(true);
    const RegisterSettings before = dialog->settings();
    const QString fifo = PathOf("fifo.cfg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        // Messages pile up over both paths, so each round counts from what was already shown.
        const std::size_t shown = prompts.messages().size();
        prompts.QueueFile(path);
        dialog->TriggerCommand(kOpenCommand);
        ASSERT_EQ(prompts.messages().size(), shown + 1);
        EXPECT_EQ(prompts.messages().back().text, kCannotOpenText.arg(path));
        dialog->UpdateData(true);
        EXPECT_EQ(dialog->settings(), before);
    }
}

TEST_F(RegwrightFileTest, AnEmptyLineStopsTheLoadBeforeTheSettingsChange) {
    dialog->UpdateData(true);
    const RegisterSettings before = dialog->settings();
    QFile file(PathOf("broken.cfg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The line "3F" followed by a bare line feed, in two-byte characters. The explicit length
    // keeps the zeros from ending the text early.
    file.write(QByteArray("3\0F\0\r\0\n\0\n\0", 10));
    file.close();

    prompts.QueueFile(PathOf("broken.cfg"));
    dialog->TriggerCommand(kOpenCommand);
    ASSERT_EQ(prompts.messages().size(), 1u);
    dialog->UpdateData(true);
    EXPECT_EQ(dialog->settings(), before);
    // Index 2 is register 0x0B, the first line of a file. Lines go into the read image one by one,
    // while the settings change only after a complete load.
    EXPECT_EQ(dialog->readImage()[2], 0x3F) << "the line before the empty one was taken";
}

}  // namespace
}  // namespace tiltrix::regwright
