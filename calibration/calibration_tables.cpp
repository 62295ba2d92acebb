/*
 * Describes the main window, its menu and the gain dialog as plain data. Each builder returns a
 * new spec by value, and small helpers fill in the fields that repeat from control to control. The
 * ids are the link to the dialog classes, which attach handlers, texts and colours by them, so a
 * control changed at run time needs an id of its own.
 */
#include "calibration/calibration_tables.h"

#include "calibration/calibration_ids.h"
#include "calibration/calibration_texts.h"

namespace tiltrix::calibration {
namespace {

using ui::ControlKind;
using ui::ControlSpec;

// The texts the resource holds until the window's start replaces them.
const QString kFamilyPlaceholder = QStringLiteral("Satic");
const QString kTextPlaceholder = QStringLiteral("Statisch");

// Fixed texts pass kStaticId. A label has its own id where one is defined for it, such as the
// acceleration heading, whose text names the axis during "Zero".
ControlSpec Label(int id, const QString& text, int x, int y, int width, int height) {
    return {id, ControlKind::StaticText, text, x, y, width, height};
}

ControlSpec Frame(int x, int y, int width, int height) {
    return {ui::kStaticId, ControlKind::Frame, {}, x, y, width, height};
}

// The three values share x 31 and width 26 and are right-aligned, so their digits end on one edge
// at 57. Each y must match the row's axis label: 131, 141 and 151.
ControlSpec AccText(int id, int y) {
    return {id, ControlKind::StaticText, kTextPlaceholder, 31, y, 26, 8, ui::kAlignRight};
}

// Starts empty and takes the digits only, since the "0x" before it is a label, which ends at 50, 3
// short of the field. Each field sits 2 above its labels, as with 11 against 13.
ControlSpec GainEdit(int id, int y) {
    return {id, ControlKind::Edit,
            {}, 53,
            y,  25,
            12, ui::kUpperCase | ui::kAutoHScroll | ui::kBorder | ui::kTabStop};
}

}  // namespace

// Three frames with the corner (9, 116) draw the acceleration table: the outline, a first column
// 17 wide for the axis letters and a heading row 12 high. Moving the table means moving all three
// and the labels inside. The upper frames and the "Zero" button share the right edge 160, as 9 +
// 151 and 91 + 69.
ui::DialogSpec MainDialogSpec() {
    ui::DialogSpec spec;
    spec.resourceId = kMainDialogId;
    spec.caption = kCaption;
    spec.width = 170;
    spec.height = 190;
    spec.fontFace = QStringLiteral("MS Shell Dlg");
    spec.fontPointSize = 8;
    spec.windowStyle = ui::kSystemMenu | ui::kInTaskBar;
    // Frames first, so that they lie beneath the controls they surround.
    spec.controls = {
        Frame(9, 10, 151, 30),
        Frame(9, 43, 151, 60),
        Frame(9, 116, 76, 47),
        Frame(9, 116, 17, 47),
        Frame(9, 116, 76, 12),
        Label(ui::kStaticId, "Device:", 13, 12, 34, 11),
        {kFamilyText, ControlKind::StaticText, kFamilyPlaceholder, 21, 19, 128, 11,
         ui::kAlignCenter},
        {kSerialText, ControlKind::StaticText, kTextPlaceholder, 21, 29, 128, 8, ui::kAlignCenter},
        Label(ui::kStaticId, "Offset-Register:", 11, 46, 78, 11),
        {kOffsetList,
         ControlKind::ListView,
         {},
         11,
         57,
         143,
         41,
         ui::kTabStop | ui::kBorder | ui::kGridLines | ui::kFullRowSelect},
        Label(ui::kStaticId, "Accleration Register:", 11, 105, 74, 11),
        Label(kAccValueLabel, kAccValueLabelText, 29, 118, 32, 8),
        Label(kAxisXLabel, "X", 17, 131, 8, 8),
        Label(kAxisYLabel, "Y", 17, 141, 8, 8),
        Label(kAxisZLabel, "Z", 17, 151, 8, 8),
        AccText(kAccXText, 131),
        AccText(kAccYText, 141),
        AccText(kAccZText, 151),
        {kZeroButton, ControlKind::PushButton, "Zero", 91, 115, 69, 49, ui::kTabStop},
        Label(ui::kStaticId, "Version 1.0", 126, 175, 37, 8),
    };
    return spec;
}

// The headings have id 0; the commands belong to the entries beneath them.
ui::MenuSpec MainMenuSpec() {
    return {
        {0, "File", false, false, {{kExitCommand, "Exit"}}},
        // Greyed until a module is held; the gains live in the module.
        {0, "Functions", false, false, {{kManualGainCommand, "Manual Gain", true}}},
    };
}

// The rows lie 13 apart. There is no OK or Cancel button: both buttons end the dialog through OnOK
// and differ in the target they choose, and CGainDlg handles Enter itself.
ui::DialogSpec GainDialogSpec() {
    ui::DialogSpec spec;
    spec.resourceId = kGainDialogId;
    spec.caption = kGainCaption;
    spec.width = 91;
    spec.height = 94;
    spec.fontFace = QStringLiteral("MS Sans Serif");
    spec.fontPointSize = 8;
    spec.windowStyle = ui::kSystemMenu;
    spec.controls = {
        Label(ui::kStaticId, "Gain X:", 11, 13, 24, 8),
        Label(ui::kStaticId, "Gain Y:", 11, 26, 24, 8),
        Label(ui::kStaticId, "Gain Z:", 11, 39, 24, 8),
        Label(ui::kStaticId, "0x", 42, 13, 8, 8),
        Label(ui::kStaticId, "0x", 42, 26, 8, 8),
        Label(ui::kStaticId, "0x", 42, 39, 8, 8),
        GainEdit(kGainXEdit, 11),
        GainEdit(kGainYEdit, 24),
        GainEdit(kGainZEdit, 37),
        {kSetGainImageButton, ControlKind::PushButton, "Set Gain (Image)", 10, 52, 70, 14,
         ui::kTabStop},
        {kSetGainEepromButton, ControlKind::PushButton, "Set Gain (EEPROM)", 10, 68, 70, 14,
         ui::kTabStop},
    };
    return spec;
}

}  // namespace tiltrix::calibration
