/*
 * Builds the tables that describe the main window, its menu and the Limits window. Small helpers
 * make the recurring control shapes, and the ids in the tables are what the dialog classes use to
 * set texts, fonts and pictures and to bind commands. Positions and sizes are not pixels: the logo
 * control is 67 by 28 here, while its picture is 100 by 46 pixels.
 */
#include "inclino/inclino_tables.h"

#include "inclino/inclino_ids.h"
#include "inclino/inclino_texts.h"

namespace tiltrix::inclino {
namespace {

using ui::ControlKind;
using ui::ControlSpec;

// Labels share one id, which cannot tell them apart, so a text that changes while the tool runs
// needs an id of its own.
ControlSpec Label(const QString& text, int x, int y, int width) {
    return {ui::kStaticId, ControlKind::StaticText, text, x, y, width, 8};
}

// Takes an id because the main window sets its large font on the letters, counts and angles one by
// one. The slopes are not in that list and keep the dialog's type, hence their lower cells.
ControlSpec Centred(int id, const QString& text, int x, int y, int width, int height) {
    return {id, ControlKind::StaticText, text, x, y, width, height, ui::kAlignCenter};
}

ControlSpec Frame(int x, int y, int width, int height) {
    return {ui::kStaticId, ControlKind::Frame, {}, x, y, width, height};
}

// Automatic scrolling lets an entry run on past the narrow box.
ControlSpec LimitEdit(int id, int x, int y) {
    return {id, ControlKind::Edit, {}, x, y, 33, 12, ui::kAutoHScroll | ui::kTabStop};
}

}  // namespace

ui::DialogSpec MainDialogSpec() {
    ui::DialogSpec table;
    table.resourceId = kMainDialogId;
    table.caption = kCaption;
    table.width = 342;
    table.height = 124;
    table.fontFace = QStringLiteral("MS Shell Dlg");
    table.fontPointSize = 8;
    table.windowStyle = ui::kSystemMenu | ui::kMinimizeBox | ui::kInTaskBar;
    // The device and serial texts start with stand-by words that ShowNoModule replaces during
    // OnInitDialog. The X, Y and Z panels stand side by side from y 47: X and Y hold count, angle
    // and slope, Z its count and the orientation picture.
    table.controls = {
        Frame(10, 15, 211, 26),
        Label(QStringLiteral("Device:"), 15, 17, 25),
        {kDeviceText, ControlKind::StaticText, QStringLiteral("Device:"), 43, 17, 151, 8},
        Label(QStringLiteral("Serial:"), 19, 28, 21),
        {kSerialText, ControlKind::StaticText, QStringLiteral("Serial:"), 43, 28, 151, 8},
        {kLogoPicture, ControlKind::Picture, {}, 263, 14, 67, 28},
        {ui::kStaticId, ControlKind::EtchedLine, {}, 15, 36, 1, 53},
        Frame(10, 47, 103, 55),
        Frame(118, 47, 104, 55),
        Frame(226, 47, 106, 55),
        Centred(kXLabel, QStringLiteral("X"), 12, 49, 27, 51),
        Centred(kXCountText, kStartCountText, 44, 49, 63, 18),
        Centred(kXAngleText, kStartAngleText, 44, 70, 63, 18),
        Centred(kXSlopeText, kStartSlopeText, 44, 88, 63, 9),
        Centred(kYLabel, QStringLiteral("Y"), 120, 49, 27, 51),
        Centred(kYCountText, kStartCountText, 153, 49, 63, 18),
        Centred(kYAngleText, kStartAngleText, 153, 70, 63, 18),
        Centred(kYSlopeText, kStartSlopeText, 153, 88, 63, 9),
        Centred(kZLabel, QStringLiteral("Z"), 228, 48, 27, 51),
        Centred(kZCountText, kStartCountText, 261, 49, 63, 18),
        {kOrientationPicture, ControlKind::Picture, {}, 262, 75, 62, 15},
        Label(QStringLiteral("Version 1.0"), 298, 109, 37),
    };
    return table;
}

// "Funcions" is the menu's own spelling.
ui::MenuSpec MainMenuSpec() {
    // Titles that open a submenu carry command 0. The commands with ids are bound by OnCommand in
    // the main window's constructor, so a new one needs a handler there.
    return {
        {0,
         "File",
         false,
         false,
         {{0,
           "Configuration",
           false,
           false,
           {{kSaveConfigCommand, "Save Config"}, {kLoadConfigCommand, "Load Config"}}},
          {},
          {kExitCommand, "Exit"}}},
        {0, "Funcions", false, false, {{kLimitsCommand, "Limits"}}},
    };
}

// Ids 1009 and 1010 are edits here but the Y angle and slope texts in the main window, so an id
// has a meaning only together with its dialog.
ui::DialogSpec LimitsDialogSpec() {
    ui::DialogSpec table;
    table.resourceId = kLimitsDialogId;
    table.caption = QStringLiteral("Limits");
    table.width = 135;
    table.height = 74;
    table.fontFace = QStringLiteral("MS Shell Dlg");
    table.fontPointSize = 8;
    table.windowStyle = ui::kSystemMenu;
    table.controls = {
        Label(QStringLiteral("Min."), 37, 7, 14),
        Label(QStringLiteral("Max."), 95, 7, 17),
        Label(QStringLiteral("-X"), 14, 20, 8),
        LimitEdit(kMinXEdit, 27, 18),
        Label(QStringLiteral("+X"), 71, 20, 15),
        LimitEdit(kMaxXEdit, 87, 18),
        Label(QStringLiteral("-Y"), 13, 34, 8),
        LimitEdit(kMinYEdit, 27, 32),
        Label(QStringLiteral("+Y"), 72, 34, 14),
        LimitEdit(kMaxYEdit, 87, 32),
        // Enter in an edit takes the entries, as Set does.
        {kSetButton, ControlKind::PushButton, QStringLiteral("Set"), 45, 48, 50, 14,
         ui::kTabStop | ui::kDefaultButton},
    };
    return table;
}

}  // namespace tiltrix::inclino
