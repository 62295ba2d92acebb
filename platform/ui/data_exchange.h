#pragma once

#include <QString>
#include <string>

namespace tiltrix::ui {

class Dialog;

// The two-way exchange between a dialog's controls and its members, run by
// Dialog::UpdateData: saving takes the controls into the members, otherwise the members go
// into the controls. A failed validation shows its message, puts the focus on the control
// and stops the exchange.
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saving) : dialog_(dialog), saving_(saving) {}

    bool saving() const { return saving_; }
    bool failed() const { return failed_; }

    // The index of the set button of the radio group starting at firstId; -1 when none.
    void Radio(int firstId, int& index);
    void Check(int id, int& state);
    void Text(int id, QString& text);
    void Text(int id, std::u16string& text);
    // An integer typed into an edit; "Please enter an integer." when it is not one.
    void Integer(int id, int& value);
    // The selected index of a drop-down list, combo or list box; -1 when none.
    void ListIndex(int id, int& index);

private:
    void Fail(int id, const QString& message);

    Dialog& dialog_;
    bool saving_;
    bool failed_ = false;
};

}  // namespace tiltrix::ui
