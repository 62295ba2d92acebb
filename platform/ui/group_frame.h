#pragma once

#include <QGroupBox>

namespace tiltrix::ui {

// A group box drawn as dialog tables expect it: an etched frame whose top line runs through
// the middle of the title, so controls placed just under the title sit inside the frame.
// It only draws; it lays nothing out.
class GroupFrame final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tiltrix::ui
