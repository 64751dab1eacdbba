#include "app/qt_helpers.h"

#include <algorithm>
#include <cmath>

#include <QLocale>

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

QPageSize LocalPaper() {
    const auto system = QLocale::system().measurementSystem();
    return QPageSize(system == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

}  // namespace quelvarin
