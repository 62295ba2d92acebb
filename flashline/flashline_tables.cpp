/*
 * Describes the main window, its menu and the about box as plain data, without creating any
 * widget. Each function fills a fresh specification and returns it by value. Controls the program
 * changes later carry their own id from the shared list, while fixed captions share one static id
 * and cannot be told apart by it. Positions and sizes are literal, so moving one row means
 * adjusting its caption, its value and the frame around them together.
 */
#include "flashline/flashline_tables.h"

#include "flashline/flashline_ids.h"

namespace tiltrix::flashline {
namespace {

using ui::ControlKind;
using ui::ControlSpec;

// Texts the window replaces at start carry the placeholder of the dialog resource.
const QString kPlaceholder = QStringLiteral("Statisch");

// For captions that stay as they are: the shared static id gives later code no way to address one
// of them.
ControlSpec Label(const QString& text, int x, int y, int width) {
    return {ui::kStaticId, ControlKind::StaticText, text, x, y, width, 8};
}

// For values set at run time: the id must be unique in its dialog, since texts are set through it.
ControlSpec Text(int id, int x, int y, int width) {
    return {id, ControlKind::StaticText, kPlaceholder, x, y, width, 8};
}

}  // namespace

ui::DialogSpec MainDialogSpec() {
    ui::DialogSpec spec;
    spec.resourceId = kMainDialogId;
    spec.caption = QStringLiteral("Flashline");
    spec.width = 185;
    spec.height = 199;
    spec.fontFace = QStringLiteral("MS Shell Dlg");
    spec.fontPointSize = 8;
    spec.windowStyle = ui::kSystemMenu | ui::kInTaskBar;
    // The value fields start at 50 and are 120 wide, ending at 170, inside the frame that ends at
    // 10 + 165 = 175. The status rows follow each other in steps of 11, and the last ends at 77 +
    // 8 = 85, above the frame's lower edge at 88.
    spec.controls = {
        // The black frames first, so that they lie beneath the texts they group.
        {ui::kStaticId, ControlKind::Frame, {}, 10, 28, 165, 60},
        {ui::kStaticId, ControlKind::Frame, {}, 10, 28, 165, 14},
        {ui::kStaticId, ControlKind::Frame, {}, 10, 148, 165, 29},
        {kStartStopButton, ControlKind::CheckBox, kStartText, 47, 9, 84, 17,
         ui::kPushLike | ui::kTabStop},
        Label("Projectfile:", 13, 31, 36),
        Text(kProjectText, 50, 31, 120),
        Label("Status:", 13, 44, 24),
        Text(kStatusText, 50, 44, 120),
        Label("Device:", 13, 55, 25),
        Text(kDeviceText, 50, 55, 120),
        Label("Serial:", 13, 66, 21),
        Text(kSerialText, 50, 66, 120),
        Label("Work:", 13, 77, 20),
        Text(kWorkText, 50, 77, 120),
        {kLogList, ControlKind::ListBox, {}, 10, 94, 165, 50, ui::kBorder | ui::kTabStop},
        Label("Count:", 22, 150, 23),
        Text(kCountText, 46, 150, 26),
        Label("Progress:", 12, 163, 32),
        {kProgressBar, ControlKind::ProgressBar, {}, 46, 165, 128, 7},
        Label("Version 1.0", 141, 183, 37),
    };
    return spec;
}

ui::MenuSpec MainMenuSpec() {
    return {
        {0, "File", false, false, {{kLoadProjectCommand, "Load Project"}, {kExitCommand, "Exit"}}},
        // Where a desktop user looks for it; the window's context menu has it too.
        {0, "Help", false, false, {{kAboutCommand, kAboutMenuText}}}};
}

ui::DialogSpec AboutDialogSpec() {
    ui::DialogSpec spec;
    spec.resourceId = kAboutDialogId;
    spec.caption = QStringLiteral("Info über Flashline");
    spec.width = 235;
    spec.height = 55;
    spec.fontFace = QStringLiteral("MS Shell Dlg");
    spec.fontPointSize = 8;
    spec.windowStyle = ui::kSystemMenu;
    spec.controls = {
        {kAboutIconPicture, ControlKind::Picture, {}, 11, 17, 21, 20},
        Label("Flashline Version 1.0", 40, 10, 119),
        Label(kAboutPurposeText, 40, 25, 119),
        {ui::kIdOk, ControlKind::PushButton, "OK", 178, 7, 50, 16,
         ui::kDefaultButton | ui::kTabStop | ui::kGroupStart},
    };
    return spec;
}

}  // namespace tiltrix::flashline
