#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dialog_spec.h"
#include "platform/ui/prompts.h"

class QMenuBar;
class QWidget;

namespace tiltrix {
class Clock;
namespace hid {
class HidHost;
}
}  // namespace tiltrix

namespace tiltrix::ui {

class DataExchange;
class TimerService;

// What a tool's windows reach the world through; main() builds the real ones, tests the
// simulated ones.
struct DialogServices {
    hid::HidHost& hidHost;
    Clock& clock;
    Prompts& prompts;
    TimerService& timers;
};

// A dialog built from a table, with controls found by id, a menu from a table, data
// exchange, window timers and device-change notices. Tools derive from it and bind their
// handlers in the constructor, the way a message map would.
class Dialog : public QDialog {
public:
    Dialog(const DialogSpec& spec, DialogServices& services, QWidget* parent = nullptr);
    ~Dialog() override;

    // Runs the dialog modally: OnInitDialog first, then the event loop until it ends.
    // Returns 1 when it ended with OK, 2 when cancelled.
    int DoModal();
    // Creates a modeless window that stays hidden until shown; runs OnInitDialog.
    void CreateModeless();

    // --- Overridables -----------------------------------------------------------------
    // The framework's part puts the members into the controls (UpdateData(false)); a tool's
    // override calls Dialog::OnInitDialog() first, then fills its lists and the rest.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange& exchange);
    virtual void OnTimer(int timerId);
    virtual void OnDeviceChange() {}
    // The colour a static text is drawn in; nothing keeps the default.
    virtual std::optional<QColor> ControlTextColor(int controlId) const;
    // OK: takes the controls into the members, then ends the dialog with OK.
    virtual void OnOK();
    // Cancel, Escape and the close box: ends the dialog as cancelled (a modeless one is
    // hidden).
    virtual void OnCancel();

    // --- Handlers (the message map) -----------------------------------------------------
    // An exception that leaves a handler abandons the command and is shown in a message box
    // (std::system_error with its code's message), as the framework would.
    // A click of a button or a menu command with this id.
    void OnCommand(int id, std::function<void()> handler);
    // A new selection in a drop-down list, combo or list box.
    void OnSelectionChange(int id, std::function<void()> handler);
    // Runs the command as if the user chose it: nothing happens when its control or menu
    // item is disabled. Used by tests and keyboard shortcuts alike.
    void TriggerCommand(int id);

    // --- Data exchange ------------------------------------------------------------------
    // true: controls into members (may fail validation and return false); false: members
    // into controls.
    bool UpdateData(bool saveAndValidate = true);

    // --- Controls by id -----------------------------------------------------------------
    QWidget* Control(int id) const;
    bool HasControl(int id) const;
    void SetText(int id, const QString& text);
    QString Text(int id) const;
    void Enable(int id, bool enabled);
    bool IsEnabled(int id) const;
    void Show(int id, bool visible);
    void SetCheck(int id, int state);  // 0 clear, 1 ticked
    int Check(int id) const;
    void SetControlFont(int id, const QFont& font);
    void SetPicture(int id, const QPixmap& picture);
    QPixmap Picture(int id) const;
    // The colour the control's text is drawn in now.
    QColor TextColor(int id) const;
    // Draws the control again (asks ControlTextColor again).
    void Redraw(int id);

    // Drop-down lists, combos and list boxes.
    void ResetContent(int id);
    int AddString(int id, const QString& text);  // index of the new item
    // At index, not sorted in; -1 appends. Index of the new item.
    int InsertString(int id, int index, const QString& text);
    int SetCurSel(int id, int index);                 // -1 clears the selection
    int CurSel(int id) const;                         // -1 when nothing is selected
    int SelectString(int id, const QString& prefix);  // first item from the start; -1 none
    int ItemCount(int id) const;
    QString ItemText(int id, int index) const;

    // List views (report style).
    void InsertColumn(int id, int column, const QString& header, int widthPixels);
    int InsertRow(int id, int row, const QString& firstCell);  // index of the new row
    void SetCellText(int id, int row, int column, const QString& text);
    QString CellText(int id, int row, int column) const;
    int RowCount(int id) const;
    void DeleteAllRows(int id);

    // Progress bars and up-down controls.
    void SetRange(int id, int lowest, int highest);
    void SetPosition(int id, int position);
    int Position(int id) const;

    // --- Menu ---------------------------------------------------------------------------
    void SetMenu(const MenuSpec& menu);
    void EnableMenuItem(int commandId, bool enabled);
    bool IsMenuItemEnabled(int commandId) const;
    void CheckMenuItem(int commandId, bool checked);
    bool IsMenuItemChecked(int commandId) const;
    // An entry of the window's own menu (opened from the window's context menu).
    void AddSystemMenuItem(int commandId, const QString& text);

    // --- Timers and device changes ------------------------------------------------------
    void SetTimer(int timerId, std::chrono::milliseconds period);
    void KillTimer(int timerId);
    // From now on the HID host's notices reach OnDeviceChange on this window's thread,
    // each after the handler running when it came has returned.
    void ReceiveDeviceChanges();

    // --- Services -----------------------------------------------------------------------
    DialogServices& services() const { return services_; }
    // A pause inside a handler: the window repaints, nothing else is handled meanwhile.
    void Sleep(std::chrono::milliseconds duration);
    PromptAnswer MessageBox(const QString& text, const QString& caption,
                            MessageButtons buttons = MessageButtons::Ok,
                            MessageIcon icon = MessageIcon::None);

    // Dialog units to pixels, from the dialog font's average character size.
    QRect DialogUnitsToPixels(int x, int y, int width, int height) const;
    const DialogSpec& spec() const { return spec_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void accept() override;

private:
    class Impl;
    DialogSpec spec_;
    DialogServices& services_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tiltrix::ui
