/*
 * Wraps and paints a caption. With word wrap off, painting is left to QLabel; with it on,
 * paintEvent draws what WrappedLines returns, which splits the text at newlines and passes each
 * paragraph to BreakAtSpaces. The lines are worked out anew at each call from the current text,
 * font and contents width, so no stored layout can go stale.
 */
#include "TLabel.h"

#include <QPainter>

namespace {

// Breaks one line of text at spaces into lines no wider than width.
QStringList BreakAtSpaces(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    QString line;
    const auto fits = [&](const QString& candidate) {
        return metrics.horizontalAdvance(candidate) <= width;
    };
    // A run wider than a line by itself is broken between characters.
    const auto placeLongRun = [&](const QString& run) {
        for (const QChar c : run) {
            // The empty check gives a character wider than the whole line a line of its own,
            // without an empty line before it.
            if (!line.isEmpty() && !fits(line + c)) {
                lines << line;
                line.clear();
            }
            line += c;
        }
    };
    // Each pass takes the spaces at the position and the run after them. With room for five equal
    // characters, "ab cd ef" grows to "ab cd"; adding " ef" would need eight, so "ab cd" is stored
    // and "ef" starts the next line.
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype runStart = at;
        while (runStart < text.size() && text[runStart] == u' ')
            ++runStart;
        qsizetype runEnd = runStart;
        while (runEnd < text.size() && text[runEnd] != u' ')
            ++runEnd;
        const QString spaces = text.mid(at, runStart - at);
        const QString run = text.mid(runStart, runEnd - runStart);
        at = runEnd;
        if (line.isEmpty() && lines.isEmpty()) {
            line = spaces; // the text's own indent stays
        } else if (!fits(line + spaces + run)) {
            if (!line.isEmpty())
                lines << line;
            line.clear();
            if (run.isEmpty())
                continue; // the spaces at a break are dropped
        } else {
            line += spaces;
        }
        if (fits(line + run))
            line += run;
        else
            placeLongRun(run);
    }
    // An empty paragraph still yields one empty line, so blank lines keep their height.
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

} // namespace

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

QStringList TLabel::WrappedLines() const {
    const QFontMetrics metrics(font());
    const int width = contentsRect().width();
    QStringList lines;
    for (const QString& paragraph : text().split(u'\n'))
        lines << BreakAtSpaces(paragraph, metrics, width);
    return lines;
}

void TLabel::paintEvent(QPaintEvent* event) {
    if (!wordWrap()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // QLabel's own painting is bypassed here, so the frame has to be drawn explicitly.
    drawFrame(&painter);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const int lineHeight = fontMetrics().height();
    int top = area.top();
    for (const QString& line : WrappedLines()) {
        painter.drawText(QRect(area.left(), top, area.width(), lineHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
        top += lineHeight;
    }
}
