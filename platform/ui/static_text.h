#pragma once

#include <QColor>
#include <QLabel>
#include <functional>
#include <optional>

namespace tiltrix::ui {

// A static text that asks its dialog for its colour each time it is drawn, as the other
// platform's colour handler did.
class StaticText final : public QLabel {
public:
    using ColourSource = std::function<std::optional<QColor>()>;

    StaticText(const QString& text, ColourSource colourSource, QWidget* parent);

    // The colour the text is drawn in, as the dialog decides it now.
    QColor DrawnColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColourSource colourSource_;
};

}  // namespace tiltrix::ui
