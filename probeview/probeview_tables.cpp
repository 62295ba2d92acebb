/*
 * Builds the main window's description as data for the dialog's constructor: caption, size, font,
 * style and the controls with their ids, start texts and rectangles.
 */
#include "probeview/probeview_tables.h"

#include "probeview/probeview_ids.h"
#include "probeview/probeview_texts.h"

namespace tiltrix::probeview {

ui::DialogSpec MainDialogSpec() {
    using ui::ControlKind;
    ui::DialogSpec spec;
    spec.resourceId = kMainDialogId;
    spec.caption = kCaption;
    // The rectangles below are left, top, width and height in the same unit: the calibration box
    // ends at 240 + 127 = 367 of 380.
    spec.width = 380;
    spec.height = 127;
    spec.fontFace = QStringLiteral("MS Shell Dlg");
    spec.fontPointSize = 8;
    spec.windowStyle = ui::kSystemMenu | ui::kInTaskBar;
    // Group boxes first, so that they lie beneath the controls they surround.
    spec.controls = {
        {ui::kStaticId, ControlKind::GroupBox, "Setup Data", 11, 26, 218, 86},
        {ui::kStaticId, ControlKind::GroupBox, "Calibration Data", 240, 26, 127, 84},
        {ui::kStaticId, ControlKind::StaticText, "Choose Device:", 115, 9, 51, 8},
        {kDeviceCombo, ControlKind::DropDownList, {}, 169, 7, 83, 30, ui::kSorted | ui::kTabStop},
        {kRangeLabel, ControlKind::StaticText, "Range:", 20, 46, 67, 22},
        {kRangeText, ControlKind::StaticText, kNoValueText, 99, 46, 91, 22},
        {kBandwidthLabel, ControlKind::StaticText, "Bandwidth:", 20, 83, 67, 22},
        {kBandwidthText, ControlKind::StaticText, kNoValueText, 99, 83, 91, 22},
        {kAxisList,
         ControlKind::ListView,
         {},
         244,
         44,
         113,
         51,
         ui::kTabStop | ui::kBorder | ui::kGridLines | ui::kFullRowSelect},
        {kStatusText, ControlKind::StaticText, {}, 11, 115, 356, 8},
    };
    // The list view has no columns yet; OnInitDialog inserts them. The drop-down list is sorted,
    // so an entry's position does not tell the order in which serials were found.
    return spec;
}

}  // namespace tiltrix::probeview
