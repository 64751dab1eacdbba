// Small helpers the Qt binding shares: the model's texts as Qt strings, its
// sizes in pixels, and colours that stay legible in any palette.
#pragma once

#include <string_view>

#include <QColor>
#include <QPageSize>
#include <QPalette>
#include <QString>

namespace quelvarin {

inline QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Twips to logical pixels, at 15 twips per pixel.
constexpr int TwipsToPixels(int twips) { return twips / 15; }

// The WCAG contrast ratio of two colours, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// A warning colour for text on the palette's window background: the first of
// a dark and a light red that reaches a contrast of 4.5:1 there, else the
// palette's own text colour.
QColor NoticeColour(const QPalette& palette);

// The paper the technician's locale uses: Letter in the US system, else A4.
QPageSize LocalPaper();

}  // namespace quelvarin
