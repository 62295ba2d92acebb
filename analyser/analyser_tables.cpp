/*
 * Describes the main window and its menu as plain data. CAnalyserDlg hands the control table to
 * the ui::Dialog constructor and the menu to SetMenu in OnInitDialog. The ids tie the two sides
 * together: the dialog registers its handlers and finds its controls by the same constants.
 */
#include "analyser/analyser_tables.h"

#include "analyser/analyser_ids.h"
#include "analyser/analyser_texts.h"

namespace tiltrix::analyser {
namespace {

using ui::ControlKind;
using ui::ControlSpec;

// Frames share the static id, so the dialog cannot pick one out by id.
ControlSpec Frame(int x, int y, int width, int height) {
    return {ui::kStaticId, ControlKind::Frame, {}, x, y, width, height};
}

ControlSpec Label(int id, const QString& text, int x, int y, int width) {
    return {id, ControlKind::StaticText, text, x, y, width, 8};
}

// Buttons are 23 units wide and placed 24 apart (329, 353, 377), which leaves one unit between
// neighbours.
ControlSpec IconButton(int id, int x, unsigned style = ui::kStyleNone) {
    return {id, ControlKind::PushButton, {}, x, 417, 23, 19, ui::kTabStop | style};
}

}  // namespace

ui::DialogSpec MainDialogSpec() {
    ui::DialogSpec table;
    table.resourceId = kMainDialogId;
    table.caption = kCaption;
    table.width = 625;
    table.height = 457;
    table.fontFace = QStringLiteral("MS Shell Dlg");
    table.fontPointSize = 8;
    table.windowStyle = ui::kSystemMenu | ui::kMinimizeBox | ui::kInTaskBar;
    // Positions are in dialog units. The logo's 67 x 28 must match the size OnInitDialog converts
    // to pixels for its picture. Both edits are read-only, so group and factor change only through
    // the arrows, whose handlers clamp them. Stop starts disabled because nothing is sampled yet;
    // ShowSampling switches it from then on.
    table.controls = {
        Frame(50, 415, 76, 26),
        Label(ui::kStaticId, QStringLiteral("Factor:"), 53, 424, 24),
        {kFactorSpin, ControlKind::UpDown, {}, 81, 421, 11, 14},
        {kFactorEdit, ControlKind::Edit, {}, 94, 422, 28, 12, ui::kReadOnly | ui::kAlignCenter},
        Frame(128, 415, 85, 26),
        Label(ui::kStaticId, QStringLiteral("Timer:"), 133, 423, 21),
        {kTimerSpin, ControlKind::UpDown, {}, 153, 421, 11, 14},
        {kTimerEdit, ControlKind::Edit, {}, 165, 421, 29, 14, ui::kReadOnly | ui::kAlignCenter},
        Label(ui::kStaticId, QStringLiteral("ms"), 196, 423, 10),
        Frame(215, 415, 105, 26),
        Label(kDeviceLabel, QStringLiteral("Device:"), 220, 423, 25),
        {kDeviceCombo, ControlKind::DropDownList, {}, 249, 421, 63, 30, ui::kSorted | ui::kTabStop},
        Frame(322, 415, 86, 26),
        IconButton(kStartButton, 329),
        IconButton(kRecordButton, 353),
        IconButton(kStopButton, 377, ui::kDisabled),
        Frame(410, 415, 134, 26),
        Label(ui::kStaticId, QStringLiteral("Logfile:"), 412, 423, 24),
        Label(kLogFileLabel, kNoLogFileText, 440, 423, 98),
        {kLogoPicture, ControlKind::Picture, {}, 549, 413, 67, 28},
    };
    return table;
}

// Submenu titles carry id 0, as they trigger no command. ShowSampling disables the four Record
// commands during a run, while Exit stays available.
ui::MenuSpec MainMenuSpec() {
    return {
        {0, QStringLiteral("File"), false, false, {{}, {kExitCommand, QStringLiteral("Exit")}}},
        {0,
         QStringLiteral("Setup"),
         false,
         false,
         {{0,
           QStringLiteral("Record"),
           false,
           false,
           {{kCreateFileCommand, QStringLiteral("Create File")},
            {kCloseFileCommand, QStringLiteral("Close File")},
            {},
            {kRecordStartCommand, QStringLiteral("Start")},
            {kRecordStopCommand, QStringLiteral("Stopp")}}}}},
    };
}

}  // namespace tiltrix::analyser
