#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QSpinBox>
#include <QStringList>
#include <memory>

#include "analyser/analyser_dlg.h"
#include "analyser/analyser_ids.h"
#include "platform/ui/testing/simulated_services.h"
#include "platform/ui/testing/user_choice.h"
#include "sampling/testing/stepped_tick_waiter.h"

namespace tiltrix::analyser {

// Analyser's real window on the simulated bus and the test clock; its sampling thread runs
// one tick whenever the test lets it.
class AnalyserTest : public ::testing::Test, protected ui::SimulatedServices {
protected:
    void TearDown() override { dialog.reset(); }

    void Open() {
        dialog = std::make_unique<CAnalyserDlg>(services, waiter);
        dialog->OnInitDialog();
    }
    // Lets queued notices (device changes, repaints, messages) reach the window.
    static void Deliver() { QCoreApplication::processEvents(); }

    // A module that reads exactly the counts it is given.
    sim::SimulatedModule AddQuietModule(const std::u16string& serial = u"TX000001") {
        auto module = host.AddModule({.serial = serial});
        module.SetNoiseAmplitude(0);
        return module;
    }
    static void SetCounts(sim::SimulatedModule& module, int x, int y, int z) {
        module.SetGravity({x / 256.0, y / 256.0, z / 256.0});
    }
    void Choose(const QString& serial) {
        auto* combo = qobject_cast<QComboBox*>(dialog->Control(kDeviceCombo));
        ASSERT_NE(combo, nullptr);
        ui::ChooseComboText(*combo, serial);
    }
    void ChooseAndStart(const QString& serial = QStringLiteral("TX000001")) {
        Choose(serial);
        dialog->TriggerCommand(kStartButton);
    }
    QStringList Listed() const { return ui::ItemTexts(*dialog, kDeviceCombo); }
    // Runs ticks of the sampling thread, waits for their log lines to be written, then lets
    // the window take what they told.
    void Ticks(int count) {
        ASSERT_TRUE(waiter.RunTicks(count)) << "the sampling thread did not finish its ticks";
        dialog->sampler().FlushLogFile();
        Deliver();
    }
    QString ChosenEntry() const {
        const int selected = dialog->CurSel(kDeviceCombo);
        return selected < 0 ? QString() : dialog->ItemText(kDeviceCombo, selected);
    }
    // Presses an up-down's arrow `steps` times (negative: the down arrow).
    void Step(int spinId, int steps) {
        auto* spin = qobject_cast<QSpinBox*>(dialog->Control(spinId));
        ASSERT_NE(spin, nullptr);
        for (int i = 0; i < std::abs(steps); ++i) spin->stepBy(steps > 0 ? 1 : -1);
    }
    int Newest(std::size_t axis) const { return dialog->sampler().CopyHistory().axes[axis].back(); }
    // A text as the chart writes it: black on its own white box.
    static QImage TextBox(const QFont& font, const QString& text) {
        const QFontMetrics metrics(font);
        QImage box(metrics.horizontalAdvance(text), metrics.height(), QImage::Format_RGB32);
        box.fill(Qt::white);
        QPainter painter(&box);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(0, metrics.ascent(), text);
        return box;
    }
    // Whether the canvas holds the text with its top left corner at (x, y). Texts on a zero
    // line have that line drawn over their top row: `coveredRows` leaves it out.
    static bool HasTextAt(const QImage& canvas, const QFont& font, int x, int y,
                          const QString& text, int coveredRows = 0) {
        const QImage box = TextBox(font, text);
        const QRect visible(0, coveredRows, box.width(), box.height() - coveredRows);
        return canvas.copy(visible.translated(x, y)) == box.copy(visible);
    }

    sampling::SteppedTickWaiter waiter{clock};
    std::unique_ptr<CAnalyserDlg> dialog;
};

}  // namespace tiltrix::analyser
