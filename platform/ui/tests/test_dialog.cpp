/*
 * Builds the dialog table and menu for the UI tests, and supplies the overrides that tie a
 * TestDialog's members to its controls. Tests find controls by the ids in TestId and read the
 * members to see what reached the dialog. Tests also expect the table's starting items and flags,
 * so an edit here can break them.
 */
#include "platform/ui/tests/test_dialog.h"

#include "platform/ui/data_exchange.h"

namespace tiltrix::ui::fixture {

// A row gives id, kind and text, then four numbers for place and size, then flags and starting
// items. Row order matters for the radio buttons: a group begins at a row with kGroupStart and its
// other buttons follow directly. kModeList is sorted and given its items out of order, kNameCombo
// is unsorted, and kLogList starts empty; the list tests count on all three.
DialogSpec TestDialogSpec(const QString& fontFace, int pointSize) {
    return DialogSpec{
        .resourceId = kTestDialogResource,
        .caption = kTestCaption,
        .width = 300,
        .height = 220,
        .fontFace = fontFace,
        .fontPointSize = pointSize,
        .windowStyle = kSystemMenu | kMinimizeBox,
        .controls =
            {
                {kTitle, ControlKind::StaticText, "Module status", 7, 7, 120, 8, kAlignCenter},
                {kRangeBox, ControlKind::GroupBox, "Range", 7, 20, 80, 50, kGroupStart},
                {kRange2g, ControlKind::RadioButton, "2 g", 14, 30, 60, 10, kGroupStart | kTabStop},
                {kRange4g, ControlKind::RadioButton, "4 g", 14, 42, 60, 10},
                {kRange8g, ControlKind::RadioButton, "8 g", 14, 54, 60, 10},
                {kBandwidthBox, ControlKind::GroupBox, "Bandwidth", 95, 20, 80, 50, kGroupStart},
                {kBandwidthLow, ControlKind::RadioButton, "Low", 102, 30, 60, 10,
                 kGroupStart | kTabStop},
                {kBandwidthHigh, ControlKind::RadioButton, "High", 102, 42, 60, 10},
                {kEnableCheck, ControlKind::CheckBox, "Enable", 185, 22, 60, 10,
                 kGroupStart | kTabStop},
                {kHoldButton, ControlKind::CheckBox, "Hold", 185, 36, 50, 14, kPushLike | kTabStop},
                {kStaticId, ControlKind::StaticText, "Serial:", 7, 78, 30, 8},
                {kSerialEdit, ControlKind::Edit, "", 40, 76, 60, 12,
                 kUpperCase | kAutoHScroll | kBorder | kTabStop},
                {kStatusEdit, ControlKind::Edit, "idle", 105, 76, 60, 12, kReadOnly | kBorder},
                {kCountEdit, ControlKind::Edit, "", 170, 76, 40, 12, kBorder | kTabStop},
                {kModeList, ControlKind::DropDownList, "", 7, 94, 80, 60, kSorted | kTabStop,
                 QStringList{"Beta", "alpha", "Gamma"}},
                {kNameCombo, ControlKind::DropDownCombo, "", 95, 94, 80, 60, kTabStop,
                 QStringList{"one", "two"}},
                {kResultView, ControlKind::ListView, "", 7, 112, 160, 50,
                 kGridLines | kFullRowSelect | kBorder | kTabStop},
                {kLogList, ControlKind::ListBox, "", 175, 112, 80, 50, kSorted | kBorder},
                {kProgress, ControlKind::ProgressBar, "", 7, 168, 160, 8},
                {kRepeat, ControlKind::UpDown, "", 175, 166, 40, 12, kTabStop},
                {kStaticId, ControlKind::Frame, "", 220, 166, 20, 20},
                {kStaticId, ControlKind::EtchedLine, "", 7, 184, 286, 1},
                {kLampPicture, ControlKind::Picture, "", 250, 168, 10, 10},
                {kReadButton, ControlKind::PushButton, "&Read", 7, 195, 50, 14, kTabStop},
                {kWriteButton, ControlKind::PushButton, "&Write", 62, 195, 50, 14,
                 kDisabled | kTabStop},
                {kSecretButton, ControlKind::PushButton, "Secret", 117, 195, 50, 14, kHidden},
                {kIdOk, ControlKind::PushButton, "OK", 190, 195, 50, 14, kDefaultButton | kTabStop},
                {kIdCancel, ControlKind::PushButton, "Cancel", 243, 195, 50, 14, kTabStop},
            },
    };
}

MenuSpec TestMenu() {
    // Save starts grayed and Auto read checked, the latter inside a nested Options menu, so both
    // states and a second level are present. The two empty entries carry neither text nor command.
    return {
        {.text = "&File",
         .items = {{.commandId = kMenuOpen, .text = "&Open..."},
                   {.commandId = kMenuSave, .text = "&Save", .grayed = true},
                   {},
                   {.text = "&Options",
                    .items = {{.commandId = kMenuAutoRead, .text = "&Auto read", .checked = true}}},
                   {},
                   {.commandId = kMenuExit, .text = "E&xit"}}},
    };
}

// Radio is given the first button of a group and one int for the whole group. serial is a QString
// and status a std::u16string, so Text is used with both string types. A new member takes part
// only once it has a line here.
void TestDialog::DoDataExchange(DataExchange& exchange) {
    exchange.Radio(kRange2g, range);
    exchange.Radio(kBandwidthLow, bandwidth);
    exchange.Check(kEnableCheck, enabled);
    exchange.Text(kSerialEdit, serial);
    exchange.Text(kStatusEdit, status);
    exchange.Integer(kCountEdit, count);
    exchange.ListIndex(kModeList, mode);
}

void TestDialog::OnDeviceChange() {
    ++deviceChanges;
    // Nothing in this class sets handlerRunning; whoever runs a handler has to raise and clear it.
    // With two changes, one of them during a handler, the counts are 2 and 1.
    if (handlerRunning) ++deviceChangesInsideHandlers;
}

std::optional<QColor> TestDialog::ControlTextColor(int controlId) const {
    // titleColour is itself optional, so until it is set the title too reports no colour of its
    // own.
    if (controlId == kTitle) return titleColour;
    return std::nullopt;
}

}  // namespace tiltrix::ui::fixture
