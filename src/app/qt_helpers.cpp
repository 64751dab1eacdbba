#include "app/qt_helpers.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QLocale>
#include <QTextLayout>

namespace quelvarin {

namespace {

double Luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor NoticeColour(const QPalette& palette) {
    const QColor background = palette.color(QPalette::Window);
    for (const QColor candidate : {QColor(0xb0, 0x3a, 0x2e), QColor(0xff, 0x9e, 0x94)}) {
        if (ContrastRatio(candidate, background) >= 4.5) return candidate;
    }
    return palette.color(QPalette::WindowText);
}

FittedLabel::FittedLabel(int lines, QWidget* parent) : QLabel(parent), lines_(lines) {
    setTextFormat(Qt::PlainText);
    // The text never widens the window; the window gives it its width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    Fit();
}

void FittedLabel::setFullText(const QString& text) {
    if (text == full_) return;
    full_ = text;
    setToolTip(text);
    setAccessibleDescription(text);
    Fit();
}

void FittedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

void FittedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) Fit();
}

// Breaks the text into lines as wide as the label, at most lines_ of them.
void FittedLabel::Fit() {
    const QMargins margins = contentsMargins();
    const int vertical = margins.top() + margins.bottom() + 2 * margin();
    const QStringList blank(lines_, QStringLiteral("X"));
    setFixedHeight(fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, blank.join('\n')).height() +
                   vertical);
    const int width = contentsRect().width() - 2 * margin();
    if (width <= 0 || full_.isEmpty()) {
        setText(full_);
        return;
    }
    QTextLayout layout(full_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList shown;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (shown.size() == lines_ - 1) {
            // The last line takes the rest, cut with an ellipsis where it is too long.
            shown << fontMetrics().elidedText(full_.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
            break;
        }
        shown << full_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    setText(shown.join('\n'));
}

QPageSize LocalPaper() {
    const auto system = QLocale::system().measurementSystem();
    return QPageSize(system == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

}  // namespace quelvarin
