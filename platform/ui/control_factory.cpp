#include "platform/ui/control_factory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QValidator>
#include <algorithm>

#include "platform/ui/group_frame.h"
#include "platform/ui/item_lists.h"

namespace tiltrix::ui {
namespace {

bool Has(const ControlSpec& spec, unsigned style) {
    return (spec.style & style) != 0;
}

// Typed and pasted letters become capitals where they are typed, as in an upper-case edit.
class UpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*position*/) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// Check boxes and radio buttons answer a click anywhere on the control, as they did on the
// other platform, not only on their box and text.
template <typename Button>
class WholeAreaButton final : public Button {
public:
    using Button::Button;

protected:
    bool hitButton(const QPoint& position) const override {
        return this->rect().contains(position);
    }
};

Qt::Alignment TextAlignment(const ControlSpec& spec) {
    if (Has(spec, kAlignCenter)) return Qt::AlignHCenter | Qt::AlignTop;
    if (Has(spec, kAlignRight)) return Qt::AlignRight | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignTop;
}

QWidget* CreateStaticText(const ControlSpec& spec, QWidget* client,
                          StaticText::ColourSource colourSource) {
    auto* label = new StaticText(spec.text, std::move(colourSource), client);
    label->setAlignment(TextAlignment(spec));
    if (Has(spec, kBorder)) label->setFrameStyle(QFrame::Box | QFrame::Plain);
    return label;
}

// Frames and group boxes only draw: they lie under the controls they surround and let their
// clicks through.
QWidget* Decoration(QWidget* widget) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->lower();
    return widget;
}

QWidget* CreateEtchedLine(QWidget* client) {
    auto* line = new QFrame(client);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return Decoration(line);
}

// A thin black rectangle, as the tables' frames are drawn: not a shaded box.
QWidget* CreateBlackFrame(QWidget* client) {
    auto* frame = new QFrame(client);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(palette);
    return Decoration(frame);
}

QWidget* CreatePicture(QWidget* client) {
    auto* picture = new QLabel(client);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return picture;
}

QPushButton* CreatePushButton(const ControlSpec& spec, QWidget* client) {
    auto* button = new QPushButton(spec.text, client);
    // Enter presses only the table's default button, never whichever button has the focus.
    button->setAutoDefault(false);
    button->setDefault(Has(spec, kDefaultButton));
    return button;
}

QWidget* CreateCheckBox(const ControlSpec& spec, QWidget* client) {
    if (!Has(spec, kPushLike)) return new WholeAreaButton<QCheckBox>(spec.text, client);
    QPushButton* button = CreatePushButton(spec, client);
    button->setCheckable(true);
    return button;
}

QWidget* CreateRadioButton(const ControlSpec& spec, QWidget* client) {
    auto* radio = new WholeAreaButton<QRadioButton>(spec.text, client);
    // The dialog puts each radio group in a button group of its own; exclusivity across the
    // whole client area would merge the groups.
    radio->setAutoExclusive(false);
    return radio;
}

QWidget* CreateEdit(const ControlSpec& spec, QWidget* client) {
    auto* edit = new QLineEdit(spec.text, client);
    if (Has(spec, kReadOnly)) {
        edit->setReadOnly(true);
        // Read-only fields look like the window behind them, as they always did.
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
    }
    if (Has(spec, kUpperCase)) edit->setValidator(new UpperCaseValidator(edit));
    return edit;
}

QWidget* CreateItemList(QWidget* list, const ControlSpec& spec) {
    for (const QString& item : spec.items) item_lists::Add(list, item, Has(spec, kSorted));
    item_lists::SetCurrent(list, -1);
    return list;
}

QWidget* CreateCombo(const ControlSpec& spec, QWidget* client) {
    auto* combo = new QComboBox(client);
    if (spec.kind == ControlKind::DropDownCombo) {
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
    }
    return CreateItemList(combo, spec);
}

QWidget* CreateListBox(const ControlSpec& spec, QWidget* client) {
    auto* list = new QListWidget(client);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return CreateItemList(list, spec);
}

QWidget* CreateListView(const ControlSpec& spec, QWidget* client) {
    auto* table = new QTableWidget(0, 0, client);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(false);
    table->setShowGrid(Has(spec, kGridLines));
    table->setSelectionBehavior(Has(spec, kFullRowSelect) ? QAbstractItemView::SelectRows
                                                          : QAbstractItemView::SelectItems);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setTabKeyNavigation(false);
    return table;
}

QWidget* CreateProgressBar(QWidget* client) {
    auto* bar = new QProgressBar(client);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

QWidget* CreateUpDown(QWidget* client) {
    auto* spin = new QSpinBox(client);
    spin->setRange(0, 100);
    return spin;
}

QWidget* CreateWidget(const ControlSpec& spec, QWidget* client,
                      StaticText::ColourSource colourSource) {
    switch (spec.kind) {
        case ControlKind::StaticText:
            return CreateStaticText(spec, client, std::move(colourSource));
        case ControlKind::GroupBox:
            return Decoration(new GroupFrame(spec.text, client));
        case ControlKind::Frame:
            return CreateBlackFrame(client);
        case ControlKind::EtchedLine:
            return CreateEtchedLine(client);
        case ControlKind::Picture:
            return CreatePicture(client);
        case ControlKind::PushButton:
            return CreatePushButton(spec, client);
        case ControlKind::CheckBox:
            return CreateCheckBox(spec, client);
        case ControlKind::RadioButton:
            return CreateRadioButton(spec, client);
        case ControlKind::Edit:
            return CreateEdit(spec, client);
        case ControlKind::DropDownList:
        case ControlKind::DropDownCombo:
            return CreateCombo(spec, client);
        case ControlKind::ListView:
            return CreateListView(spec, client);
        case ControlKind::ListBox:
            return CreateListBox(spec, client);
        case ControlKind::ProgressBar:
            return CreateProgressBar(client);
        case ControlKind::UpDown:
            return CreateUpDown(client);
    }
    return CreateStaticText(spec, client, std::move(colourSource));
}

bool TakesFocus(ControlKind kind) {
    switch (kind) {
        case ControlKind::StaticText:
        case ControlKind::GroupBox:
        case ControlKind::Frame:
        case ControlKind::EtchedLine:
        case ControlKind::Picture:
        case ControlKind::ProgressBar:
            return false;
        default:
            return true;
    }
}

QRect Placement(const ControlSpec& spec, const DialogUnitScale& scale, const QWidget* widget) {
    QRect rect = scale.ToPixels(spec.x, spec.y, spec.width, spec.height);
    if (spec.kind == ControlKind::DropDownList || spec.kind == ControlKind::DropDownCombo) {
        // A combo's table height includes its dropped list; the closed box is one line high.
        rect.setHeight(widget->sizeHint().height());
    } else if (spec.kind == ControlKind::EtchedLine) {
        rect.setHeight(std::max(rect.height(), 2));
    }
    return rect;
}

// A combo's dropped list shows as many items as its table height has room for.
void FitDroppedList(QWidget* widget, const ControlSpec& spec, const DialogUnitScale& scale) {
    auto* combo = qobject_cast<QComboBox*>(widget);
    if (combo == nullptr) return;
    const int listHeight = scale.ToPixelsY(spec.height) - combo->height();
    const int itemHeight = std::max(1, combo->fontMetrics().height());
    combo->setMaxVisibleItems(std::max(1, listHeight / itemHeight));
}

}  // namespace

QWidget* CreateControl(const ControlSpec& spec, const DialogUnitScale& scale, QWidget* client,
                       StaticText::ColourSource colourSource) {
    QWidget* widget = CreateWidget(spec, client, std::move(colourSource));
    widget->setObjectName(QStringLiteral("control_%1").arg(spec.id));
    widget->setGeometry(Placement(spec, scale, widget));
    FitDroppedList(widget, spec, scale);
    if (TakesFocus(spec.kind)) {
        // The table's tab order is its row order, which is the order of creation; controls
        // without a tab stop take the focus only when clicked.
        widget->setFocusPolicy(Has(spec, kTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
    }
    widget->setEnabled(!Has(spec, kDisabled));
    if (Has(spec, kHidden)) widget->hide();
    return widget;
}

}  // namespace tiltrix::ui
