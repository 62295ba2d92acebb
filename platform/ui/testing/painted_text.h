#pragma once

#include <QObject>
#include <QString>

namespace tiltrix::ui {

class Dialog;

// The text a control showed at its last paint: what the user saw, not only what was set.
class PaintedText final : public QObject {
public:
    PaintedText(Dialog& dialog, int id);
    QString last;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Dialog& dialog_;
    int id_;
};

}  // namespace tiltrix::ui
