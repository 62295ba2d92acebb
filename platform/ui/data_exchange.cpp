/*
 * Moves values between a dialog's controls and the caller's variables, in the direction fixed by
 * saving_, so that one DoDataExchange body serves both ways. The first failure sets failed_; later
 * calls then leave control and variable alone, and Dialog::UpdateData returns false. Values saved
 * before the failure stay saved.
 */
#include "platform/ui/data_exchange.h"

#include <QLineEdit>
#include <stdexcept>

#include "platform/ui/dialog.h"
#include "platform/ui/radio_groups.h"

namespace tiltrix::ui {
namespace {

const QString kNotAnInteger = QStringLiteral("Please enter an integer.");

}  // namespace

void DataExchange::Radio(int firstId, int& index) {
    if (failed_) return;
    const std::vector<int> group = RadioGroupFrom(dialog_.spec().controls, firstId);
    if (group.empty()) {
        throw std::logic_error("no radio group starts at control " + std::to_string(firstId));
    }
    if (saving_) {
        // Stays -1 if no button is set; otherwise the first set button in the group decides.
        index = -1;
        for (std::size_t position = 0; position < group.size(); ++position) {
            if (dialog_.Check(group[position]) != 0) {
                index = static_cast<int>(position);
                break;
            }
        }
        return;
    }
    // Every button is written, not just the chosen one, so an index of -1 clears the whole group.
    for (std::size_t position = 0; position < group.size(); ++position) {
        dialog_.SetCheck(group[position], static_cast<int>(position) == index ? 1 : 0);
    }
}

void DataExchange::Check(int id, int& state) {
    if (failed_) return;
    if (saving_) {
        state = dialog_.Check(id);
    } else {
        dialog_.SetCheck(id, state);
    }
}

void DataExchange::Text(int id, QString& text) {
    if (failed_) return;
    if (saving_) {
        text = dialog_.Text(id);
    } else {
        dialog_.SetText(id, text);
    }
}

void DataExchange::Text(int id, std::u16string& text) {
    QString exchanged = QString::fromStdU16String(text);
    Text(id, exchanged);
    if (saving_ && !failed_) text = exchanged.toStdU16String();
}

void DataExchange::Integer(int id, int& value) {
    if (failed_) return;
    if (!saving_) {
        dialog_.SetText(id, QString::number(value));
        return;
    }
    bool parsed = false;
    // Surrounding blanks are dropped, so " 42 " gives 42. Empty text, "4x" or a number outside the
    // range of int fails, and value keeps what it held.
    const int typed = dialog_.Text(id).trimmed().toInt(&parsed, 10);
    if (!parsed) {
        Fail(id, kNotAnInteger);
        return;
    }
    value = typed;
}

void DataExchange::ListIndex(int id, int& index) {
    if (failed_) return;
    if (saving_) {
        index = dialog_.CurSel(id);
    } else {
        dialog_.SetCurSel(id, index);
    }
}

void DataExchange::Fail(int id, const QString& message) {
    failed_ = true;
    dialog_.MessageBox(message, dialog_.windowTitle(), MessageButtons::Ok, MessageIcon::Warning);
    if (QWidget* control = dialog_.Control(id)) {
        control->setFocus();
        // With the text selected, the next typed character replaces the rejected entry.
        if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
    }
}

}  // namespace tiltrix::ui
