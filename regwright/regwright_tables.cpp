/*
 * Describes the two windows and the main menu as plain data, from which the dialog classes build
 * their controls. Small helpers fill in the sizes and styles that controls of one kind share, and
 * the three public functions put the results into a specification returned by value. Positions and
 * sizes are in dialog units. The ids come from regwright_ids.h, and DoDataExchange, the lamps and
 * the command handlers find the controls by them, so a control added here needs its counterpart
 * there.
 */
#include "regwright/regwright_tables.h"

#include "regmodel/setting_lists.h"
#include "regwright/regwright_ids.h"

namespace tiltrix::regwright {
namespace {

using ui::ControlKind;
using ui::ControlSpec;

// Copies a table of UTF-16 texts into a list, keeping its order. The length of each item is passed
// along, so the items need no terminating zero, and the list does not depend on the table
// afterwards.
QStringList Items(auto items) {
    QStringList list;
    for (const auto& item : items) {
        list.append(QString::fromUtf16(item.data(), static_cast<qsizetype>(item.size())));
    }
    return list;
}

// Labels, frames and group boxes all carry kStaticId, so none of them can be addressed singly
// later. A text that changes at run time, such as kStatusText, needs its own id and is written out
// in full in the layout.
ControlSpec Label(const QString& text, int x, int y, int width, unsigned style = 0) {
    return {ui::kStaticId, ControlKind::StaticText, text, x, y, width, 8, style};
}

ControlSpec Frame(int x, int y, int width, int height) {
    return {ui::kStaticId, ControlKind::Frame, {}, x, y, width, height};
}

ControlSpec Group(const QString& title, int x, int y, int width, int height) {
    return {ui::kStaticId, ControlKind::GroupBox, title, x, y, width, height};
}

// Only the first button carries kGroupStart, and a group runs on until the next control with that
// flag. "Alert" therefore still belongs with "None" and "Any Motion" although the lamps stand
// between them in the list; a group start put in between would split the three.
ControlSpec Radio(int id, const QString& text, int x, int y, int width, bool first = false) {
    return {id,   ControlKind::RadioButton,
            text, x,
            y,    width,
            10,   first ? ui::kGroupStart | ui::kTabStop : 0u};
}

ControlSpec Check(int id, const QString& text, int x, int y, int width) {
    return {id, ControlKind::CheckBox, text, x, y, width, 10, ui::kTabStop};
}

// Holds the digits only; the "0x" before each field is a label of its own. Letters are forced to
// upper case unless the caller passes false, as the any motion threshold does.
ControlSpec HexEdit(int id, int x, int y, bool upperCase = true) {
    unsigned style = ui::kTabStop | ui::kBorder | ui::kAutoHScroll;
    if (upperCase) style |= ui::kUpperCase;
    return {id, ControlKind::Edit, {}, x, y, 21, 12, style};
}

// Takes the items by value so that the list just built by Items can be moved into the
// specification instead of copied. The style is added to the tab stop, not put in its place.
ControlSpec List(int id, int x, int y, int width, int height, QStringList items,
                 unsigned style = 0) {
    return {id,
            ControlKind::DropDownList,
            {},
            x,
            y,
            width,
            height,
            ui::kTabStop | style,
            std::move(items)};
}

// The index is the position in kStatusBitMasks that ShowLamps tests for this lamp. Index 5 gives
// id 1083 + 5 = 1088. The name beside a lamp is a separate label one unit higher, as with "Self
// Test:" at 217 and lamp 0 at 218, so moving or reordering lamps means doing the same with the
// labels.
ControlSpec Lamp(int index, int y) {
    return {kFirstLamp + index, ControlKind::Picture, {}, 442, y, 8, 7};
}

}  // namespace

ui::DialogSpec MainDialogSpec() {
    ui::DialogSpec spec;
    spec.resourceId = kMainDialogId;
    spec.caption = QStringLiteral("Tiltrix Programmingtool");
    // The layout nearly fills this size: the version text ends at 432 + 37 = 469 across, and the
    // any motion duration list, counted with its full height, at 234 + 71 = 305 down.
    spec.width = 478;
    spec.height = 310;
    spec.fontFace = QStringLiteral("MS Shell Dlg");
    spec.fontPointSize = 8;
    spec.windowStyle = ui::kSystemMenu | ui::kMinimizeBox | ui::kInTaskBar;

    // Both counter groups use these texts, and a text's position is also its button's offset from
    // the first id of the group: "Count down by 2 LSB/ms" is button 2, with id 1036 for low-g and
    // 1040 for high-g.
    const QStringList counterTexts{"Reset", "Count down by 1 LSB/ms", "Count down by 2 LSB/ms",
                                   "Count down by 3 LSB/ms"};
    // Frames and group boxes first, so that they lie beneath the controls they surround.
    spec.controls = {
        Frame(10, 12, 145, 23),
        Frame(158, 12, 144, 23),
        Frame(10, 52, 210, 235),
        Group("Low-G", 15, 66, 200, 69),
        Group("High-G", 15, 138, 200, 69),
        Group("Any Motion", 15, 212, 200, 70),
        Group("Counter LG", 105, 72, 110, 63),
        Group("Counter HG", 105, 146, 110, 61),
        Group("Any motion duration", 131, 223, 84, 30),
        Frame(227, 52, 155, 51),
        Group("Range", 232, 65, 64, 25),
        Group("Bandwidth", 308, 65, 64, 26),
        Frame(387, 52, 75, 51),
        Frame(227, 139, 157, 148),
        Frame(395, 139, 67, 31),
        Frame(395, 205, 67, 81),

        // The controls with ids, in tab order.
        Check(kEnableLgCheck, "Enable LG", 19, 76, 47),
        Check(kEnableHgCheck, "Enable HG", 19, 148, 49),
        Check(kEnableAdvIntCheck, "Enable adv INT", 142, 267, 65),
        Radio(kCounterLgFirstRadio, counterTexts[0], 109, 82, 35, true),
        Radio(kCounterLgFirstRadio + 1, counterTexts[1], 109, 95, 95),
        Radio(kCounterLgFirstRadio + 2, counterTexts[2], 109, 107, 95),
        Radio(kCounterLgFirstRadio + 3, counterTexts[3], 109, 120, 95),
        Radio(kCounterHgFirstRadio, counterTexts[0], 109, 156, 35, true),
        Radio(kCounterHgFirstRadio + 1, counterTexts[1], 109, 168, 95),
        Radio(kCounterHgFirstRadio + 2, counterTexts[2], 109, 180, 95),
        Radio(kCounterHgFirstRadio + 3, counterTexts[3], 109, 194, 95),
        {kWriteButton, ControlKind::PushButton, "Write", 396, 187, 65, 15,
         ui::kTabStop | ui::kDisabled},
        HexEdit(kLgThresEdit, 72, 106),
        HexEdit(kLgDurEdit, 72, 92),
        HexEdit(kHgDurEdit, 72, 162),
        HexEdit(kHgThresEdit, 72, 175),
        List(kLgHystList, 61, 119, 32, 76, Items(kHysteresisItems)),
        List(kHgHystList, 61, 188, 32, 66, Items(kHysteresisItems), ui::kSorted),
        {kReadButton, ControlKind::PushButton, "Read", 396, 172, 65, 15,
         ui::kTabStop | ui::kDisabled},
        {kRegisterList,
         ControlKind::ListView,
         {},
         231,
         151,
         148,
         130,
         ui::kTabStop | ui::kBorder | ui::kGridLines | ui::kFullRowSelect},
        HexEdit(kAnyMotionThresEdit, 97, 264, false),
        {kStatusText, ControlKind::StaticText, "Statisch", 11, 23, 129, 10, ui::kAlignCenter},
        {kDeviceText, ControlKind::StaticText, "- - - - -", 191, 14, 100, 8},
        {kSerialText, ControlKind::StaticText, "- - - - -", 191, 25, 100, 8},
        {kVersionText, ControlKind::StaticText, "Version 1.0", 432, 288, 37, 8},
        Radio(kIntModeFirstRadio, "None", 18, 228, 33, true),
        Radio(kIntModeFirstRadio + 1, "Any Motion", 18, 240, 52),
        Lamp(0, 218),
        Lamp(1, 230),
        Lamp(2, 241),
        Lamp(3, 252),
        Lamp(4, 263),
        Lamp(5, 274),
        Radio(kIntModeFirstRadio + 2, "Alert", 18, 251, 31),
        List(kAnyMotionDurList, 146, 234, 48, 71, Items(kAnyMotionDurationItems)),
        List(kBandwidthList, 315, 75, 44, 71, Items(kBandwidthItems)),
        List(kRangeList, 250, 75, 32, 71, Items(kRangeItems)),
        List(kTargetList, 401, 152, 54, 71, Items(kTargetItems)),
        HexEdit(kByte12Edit, 436, 66),
        HexEdit(kByte13Edit, 436, 84),

        // Labels, titles and the logo.
        Label("Status:", 12, 13, 26),
        Label("Device:", 162, 14, 26),
        Label("Serial:", 166, 25, 22),
        {kLogoPictureId, ControlKind::Picture, {}, 393, 13, 67, 28},
        Label("Interrupt", 94, 54, 32),
        Label("LG dur:", 19, 95, 30),
        Label("LG thres:", 19, 108, 34),
        Label("LG hyst:", 19, 120, 32),
        Label("HG dur:", 19, 164, 30),
        Label("HG thres:", 19, 178, 34),
        Label("HG hyst:", 19, 191, 32),
        Label("Any Motion thres:", 20, 266, 62),
        Label("0x", 59, 95, 10),
        Label("0x", 59, 108, 10),
        Label("0x", 59, 164, 10),
        Label("0x", 59, 178, 10),
        Label("0x", 84, 266, 10),
        Label("Sensitivity", 285, 54, 38),
        Label("+/-", 235, 76, 12, ui::kGroupStart),
        Label("g", 284, 76, 8),
        Label("Hz", 361, 76, 10),
        Label("Custom Bytes", 393, 54, 63, ui::kAlignCenter),
        Label("Byte 12h:", 391, 68, 32),
        Label("0x", 425, 68, 10),
        Label("Byte 13h:", 391, 87, 32),
        Label("0x", 425, 87, 10),
        Label("Read Register", 289, 141, 48),
        Label("Write Register", 405, 142, 50),
        Label("Status", 424, 206, 24),
        Label("Self Test:", 400, 217, 38),
        Label("High G:", 400, 229, 38),
        Label("Low G:", 400, 240, 38),
        Label("HG Latched:", 400, 251, 40),
        Label("LG Latched:", 400, 262, 40),
        Label("Alert Phase:", 400, 273, 40),
    };
    return spec;
}

// Each command id here is tied to a handler in the constructor of CRegwrightDlg; a new entry does
// nothing until it is added there too. The empty entry sets Exit apart from the file commands.
// EnableFunctionCommands switches the three entries under "Functions" together.
ui::MenuSpec MainMenuSpec() {
    return {
        {0,
         "File",
         false,
         false,
         {{kOpenCommand, "Open"}, {kSaveCommand, "Save"}, {}, {kExitCommand, "Exit"}}},
        {0,
         "Functions",
         false,
         false,
         {{kSelftestCommand, "Selftest 0"},
          {kSoftResetCommand, "Soft Reset"},
          {kAxisValuesCommand, "Axe-Value"}}},
    };
}

// Lays out three rows, one for each axis, with the letter on the left and the value on the right.
// Rows start 31 units apart and are 27 high, which leaves 4 between them, and the last ends at 81
// + 27 = 108 of 123.
ui::DialogSpec AxisDialogSpec() {
    ui::DialogSpec spec;
    spec.resourceId = kAxisDialogId;
    spec.caption = QStringLiteral("Axis values");
    spec.width = 117;
    spec.height = 123;
    spec.fontFace = QStringLiteral("MS Sans Serif");
    spec.fontPointSize = 8;
    spec.windowStyle = ui::kSystemMenu;
    // The height of 27 is far more than the 8-point dialog font needs; it makes room for the large
    // font that OnAxisValues gives these controls before the window is shown.
    auto text = [](int id, const QString& initial, int x, int y, int width) {
        return ControlSpec{id, ControlKind::StaticText, initial, x, y, width, 27, ui::kAlignCenter};
    };
    // The values read "+/- 0" until the first successful timer tick replaces them.
    spec.controls = {
        text(kAxisXLabel, "X", 13, 19, 30),     text(kAxisYLabel, "Y", 13, 50, 30),
        text(kAxisZLabel, "Z", 13, 81, 30),     text(kAxisXValue, "+/- 0", 48, 19, 55),
        text(kAxisYValue, "+/- 0", 48, 50, 55), text(kAxisZValue, "+/- 0", 48, 81, 55),
    };
    return spec;
}

}  // namespace tiltrix::regwright
