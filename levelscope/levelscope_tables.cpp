/*
 * Describes the main window as data, with ids that let other code reach the readings and the
 * drop-down list.
 */
#include "levelscope/levelscope_tables.h"

#include "levelscope/levelscope_ids.h"
#include "levelscope/levelscope_texts.h"

namespace tiltrix::levelscope {
namespace {

using ui::ControlKind;
using ui::ControlSpec;

ControlSpec Reading(int id, const QString& initial, int x, int y, int width, int height) {
    return {id, ControlKind::StaticText, initial, x, y, width, height, ui::kAlignCenter};
}

// Labels share kStaticId, so none of them can be told apart by its id.
ControlSpec Label(const QString& text, int x, int y, int width) {
    return {ui::kStaticId, ControlKind::StaticText, text, x, y, width, 8};
}

}  // namespace

ui::DialogSpec MainDialogSpec() {
    ui::DialogSpec spec;
    spec.resourceId = kMainDialogId;
    spec.caption = kCaption;
    spec.width = 221;
    spec.height = 100;
    spec.fontFace = QStringLiteral("MS Shell Dlg");
    spec.fontPointSize = 8;
    spec.windowStyle = ui::kSystemMenu | ui::kMinimizeBox | ui::kInTaskBar;
    // The three readings stand edge to edge, each 68 wide: 8 to 76, 76 to 144 and 144 to 212 of
    // the window's 221. Widening one means moving its neighbours.
    spec.controls = {
        Reading(kAbsXText, kStartCountText, 8, 18, 68, 44),
        Label(QStringLiteral("X:"), 66, 8, 8),
        Reading(kAngleText, kStartAngleText, 76, 8, 68, 54),
        Label(QStringLiteral("Y:"), 146, 8, 8),
        Reading(kAbsYText, kStartCountText, 144, 18, 68, 44),
        Label(QStringLiteral("Device:"), 95, 64, 25),
        {kDeviceCombo, ControlKind::DropDownList, {}, 68, 73, 83, 63, ui::kSorted | ui::kTabStop},
    };
    return spec;
}

}  // namespace tiltrix::levelscope
