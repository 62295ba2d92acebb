#include <QRegularExpression>
#include <QStringList>

#include "platform/ui/prompts.h"

namespace tiltrix::ui {
namespace {

// Patterns in Qt's form: separated by single spaces instead of ';'.
QString QtPatterns(const QString& patterns) {
    static const QRegularExpression kSeparators(QStringLiteral("[;\\s]+"));
    return patterns.split(kSeparators, Qt::SkipEmptyParts).join(' ');
}

// Display texts often name their patterns already, "Config (*.cfg)"; Qt reads the patterns
// from the last parentheses, so those are written once, in Qt's form.
QString QtEntry(const QString& display, const QString& patterns) {
    static const QRegularExpression kTrailingPatterns(QStringLiteral("\\s*\\(([^()]*)\\)$"));
    QString text = display;
    const QRegularExpressionMatch named = kTrailingPatterns.match(text);
    if (named.hasMatch() && QtPatterns(named.captured(1)) == patterns) {
        text.truncate(named.capturedStart());
    }
    const QString shown = QStringLiteral("(%1)").arg(patterns);
    return text.isEmpty() ? shown : text + ' ' + shown;
}

}  // namespace

QString QtNameFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList entries;
    // Pairs of display text and patterns; an empty pair ("||") ends the list.
    for (qsizetype index = 0; index + 1 < parts.size(); index += 2) {
        const QString display = parts[index].trimmed();
        const QString patterns = QtPatterns(parts[index + 1]);
        if (display.isEmpty() && patterns.isEmpty()) break;
        if (patterns.isEmpty()) continue;
        entries.append(QtEntry(display, patterns));
    }
    return entries.join(QStringLiteral(";;"));
}

}  // namespace tiltrix::ui
