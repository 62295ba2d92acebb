/*
 * Paints the dialog's chart canvas into a widget behind the controls and passes mouse presses and
 * moves on to the dialog, in widget coordinates rounded to whole pixels.
 */
#include "analyser/chart_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "analyser/analyser_dlg.h"

namespace tiltrix::analyser {

ChartView::ChartView(CAnalyserDlg& dialog, QWidget* client) : QWidget(client), dialog_(dialog) {
    setGeometry(client->rect());
    // Without tracking, Qt reports moves only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(true);
    lower();
}

void ChartView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.drawImage(kChartOffset, kChartOffset, dialog_.DrawChart(devicePixelRatioF()));
}

void ChartView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) dialog_.OnLButtonDown(at.x(), at.y());
    if (event->button() == Qt::RightButton) dialog_.OnRButtonDown(at.x(), at.y());
    QWidget::mousePressEvent(event);
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    dialog_.OnMouseMove(at.x(), at.y());
    QWidget::mouseMoveEvent(event);
}

}  // namespace tiltrix::analyser
