/*
 * Paints through repaint(), because update() would only queue an event that a sleeping thread
 * cannot deliver.
 */
#include "platform/ui/ui_clock.h"

#include <QApplication>
#include <QWidget>

namespace tiltrix::ui {

void RepaintVisibleWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) window->repaint();
    }
}

void UiClock::Sleep(Duration duration) {
    RepaintVisibleWindows();
    system_.Sleep(duration);
}

}  // namespace tiltrix::ui
