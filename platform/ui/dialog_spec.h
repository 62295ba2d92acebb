#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tiltrix::ui {

// Controls without an id of their own (labels, frames) all carry this one.
inline constexpr int kStaticId = -1;
// The OK and Cancel commands. Without a handler of its own, OK runs Dialog::OnOK and Cancel
// runs Dialog::OnCancel; Escape and the close box send Cancel.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

enum class ControlKind {
    StaticText,     // left, centred or right after the alignment style
    GroupBox,       // a frame with its title on the top edge
    Frame,          // a thin rectangle
    EtchedLine,     // a horizontal etched line
    Picture,        // a bitmap or an icon, set with Dialog::SetPicture
    PushButton,     // text, or an icon set with Dialog::SetPicture
    CheckBox,       // plain, or push-like with kPushLike
    RadioButton,    // groups: see kGroupStart
    Edit,           // single line
    DropDownList,   // a combo box whose text cannot be typed
    DropDownCombo,  // a combo box whose text can be typed
    ListView,       // report style: columns, rows, cells
    ListBox,
    ProgressBar,
    UpDown,  // a spin control
};

// Style bits of a control; combine with |.
enum ControlStyle : unsigned {
    kStyleNone = 0,
    kAlignCenter = 1u << 0,  // static text; left is the default
    kAlignRight = 1u << 1,
    kUpperCase = 1u << 2,  // edit: typed letters become upper case
    kReadOnly = 1u << 3,   // edit
    kSorted = 1u << 4,     // drop-down list, combo, list box: items kept sorted
    kPushLike = 1u << 5,   // check box drawn as a button that stays pressed
    kDisabled = 1u << 6,   // disabled at start
    kTabStop = 1u << 7,
    // Starts a group. A radio group is the radio buttons from its first button, in table
    // order, up to the next control that starts a group.
    kGroupStart = 1u << 8,
    kAutoHScroll = 1u << 9,  // edit scrolls when the text is longer than the field
    kBorder = 1u << 10,
    kGridLines = 1u << 11,      // list view
    kFullRowSelect = 1u << 12,  // list view
    kDefaultButton = 1u << 13,
    kHidden = 1u << 14,
};

// One control of a dialog table. Positions and sizes are in dialog units.
struct ControlSpec {
    int id = kStaticId;
    ControlKind kind = ControlKind::StaticText;
    QString text;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    unsigned style = kStyleNone;
    // Items of a drop-down list, combo or list box, in table order.
    QStringList items = {};
};

enum WindowStyle : unsigned {
    kWindowNone = 0,
    kSystemMenu = 1u << 0,
    kMinimizeBox = 1u << 1,
    kInTaskBar = 1u << 2,
};

// A dialog table: caption, size in dialog units, font and controls in tab order.
struct DialogSpec {
    int resourceId = 0;
    QString caption;
    int width = 0;
    int height = 0;
    QString fontFace;
    int fontPointSize = 8;
    unsigned windowStyle = kSystemMenu;
    std::vector<ControlSpec> controls;
};

// A menu from a table: top-level entries are popups holding commands, separators and
// sub-menus.
struct MenuItemSpec {
    int commandId = 0;  // 0 for a separator or a popup
    QString text;       // empty for a separator
    bool grayed = false;
    bool checked = false;
    std::vector<MenuItemSpec> items = {};  // a popup's entries
};
using MenuSpec = std::vector<MenuItemSpec>;

}  // namespace tiltrix::ui
