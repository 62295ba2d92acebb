#include "platform/ui/ui_clock.h"

#include <QApplication>
#include <QWidget>

namespace tiltrix::ui {

void UiClock::Sleep(Duration duration) {
    // repaint() paints at once without running the event loop, so a status text set before
    // the pause is seen while no tick or notice gets in.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) window->repaint();
    }
    system_.Sleep(duration);
}

}  // namespace tiltrix::ui
