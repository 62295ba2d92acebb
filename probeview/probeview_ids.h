#pragma once

namespace tiltrix::probeview {

inline constexpr int kMainDialogId = 102;

// Controls of the main window.
inline constexpr int kDeviceCombo = 1000;
inline constexpr int kAxisList = 1001;
inline constexpr int kRangeText = 1002;
inline constexpr int kBandwidthText = 1003;
inline constexpr int kRangeLabel = 1004;
inline constexpr int kBandwidthLabel = 1005;
// Says why no values are shown for the chosen module; empty while they are.
inline constexpr int kStatusText = 1006;

// The axis list's columns, widths in pixels.
inline constexpr int kAxisColumnWidth = 60;
inline constexpr int kOffsetColumnWidth = 50;
inline constexpr int kGainColumnWidth = 50;

// The large font of the range and bandwidth labels and texts has a cell height of 24 pixels.
// Qt sizes a font by its em, which in Arial is 2048/2288 of the cell.
inline constexpr int kLargeFontCellHeight = 24;

}  // namespace tiltrix::probeview
