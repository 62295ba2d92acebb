#pragma once

#include <QWidget>

namespace tiltrix::analyser {

class CAnalyserDlg;

// The client area behind the controls: shows the chart's canvas and takes the mouse for
// the markers and the cursor.
class ChartView final : public QWidget {
public:
    ChartView(CAnalyserDlg& dialog, QWidget* client);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    CAnalyserDlg& dialog_;
};

}  // namespace tiltrix::analyser
