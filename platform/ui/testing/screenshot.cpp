#include "platform/ui/testing/screenshot.h"

#include <QPixmap>
#include <QWidget>

namespace tiltrix::ui {

bool SaveScreenshot(QWidget& widget, const QString& path) {
    // A window that was never shown has not laid itself out yet; grab() would draw it as
    // it is, so make sure its children have their sizes first.
    widget.ensurePolished();
    return widget.grab().save(path, "PNG");
}

}  // namespace tiltrix::ui
