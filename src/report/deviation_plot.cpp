/*
 * Draws one sensor's deviation plot with QPainter. That sensor's cells are read back from their
 * shown texts into points, which are sorted by t_ref and used to size the axes. The frame is
 * carved out of the area around room for labels, title and footer. The band, grid, points, axes
 * and legend are then painted in that order. The returned PlotAxes maps any (t, e) to the spot the
 * drawing used.
 */
#include "report/deviation_plot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

namespace quelvarin {

namespace {

// A figure as the table shows it; none for a cell that has none.
std::optional<double> Shown(std::string_view text) {
    double x = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
    // Only a text that parses whole as a finite number counts: an empty cell, trailing characters,
    // or an infinity or NaN that from_chars accepts all give none.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(x)) return std::nullopt;
    return x;
}

// One plotted cell, all in the results' unit; the phase chooses the colour and the shape.
struct PlotPoint {
    double t, e, u, limit;
    Phase phase;
};

// A tick step of 1, 2 or 5 times a power of ten giving about `count` steps.
double TickStep(double span, int count) {
    // For a span of 0.9 and a count of 6, raw is 0.15 and power is 0.1. Then 2 × 0.1 is the first
    // multiple to reach raw, so the step is 0.2.
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10.0 * power;
}

// Tick labels with as many decimals as the step needs.
QString TickText(double value, double step) {
    // Decimals follow the step's power of ten: a step of 0.2 gives one decimal, 0.05 gives two and
    // 5 gives none. The 1e-9 keeps a power-of-ten step whose log10 falls just under a whole number
    // from gaining a decimal.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    // Ticks reached by repeated addition can land a hair off zero and would print as a signed
    // zero.
    if (std::abs(value) < step * 1e-6) value = 0.0;
    return QString::number(value, 'f', decimals);
}

const QColor kBand(206, 234, 206);
const QColor kBandEdge(46, 125, 50);
const QColor kAsFound(21, 101, 192);
const QColor kAsLeft(198, 40, 40);

}  // namespace

QPointF PlotAxes::at(double t, double e) const {
    return {frame.left() + (t - tLow) / (tHigh - tLow) * frame.width(),
            frame.bottom() - (e - eLow) / (eHigh - eLow) * frame.height()};
}

PlotAxes DrawDeviationPlot(QPainter& painter, const QRectF& area, const Run& run, const CalibrationResults& results,
                           std::size_t uut) {
    std::vector<PlotPoint> points;
    int errors = 0;
    for (const CalibrationCell& c : results.cells) {
        if (c.uut != uut) continue;
        const auto t = Shown(c.tRefText), e = Shown(c.errorText), u = Shown(c.expandedText), l = Shown(c.limitText);
        // A cell is skipped and counted for the footer when its verdict is Error or any of its
        // four texts does not read as a finite number.
        if (c.verdict == CellVerdict::Error || !t || !e || !u || !l) {
            ++errors;
            continue;
        }
        points.push_back({*t, *e, *u, *l, c.phase});
    }
    // Sorting lets the band join the limits from left to right and makes front and back the t
    // extremes.
    std::sort(points.begin(), points.end(), [](const PlotPoint& a, const PlotPoint& b) { return a.t < b.t; });

    PlotAxes axes;
    if (!points.empty()) {
        axes.tLow = points.front().t;
        axes.tHigh = points.back().t;
        double reach = 0.0;
        // The e axis is symmetric about zero and reaches the farther of the farthest bar end and
        // the largest limit. For example, e = 0.1, U = 0.05 and L = 0.3 give a reach of 0.3 and an
        // axis of ±0.345.
        for (const PlotPoint& p : points) reach = std::max({reach, std::abs(p.e) + p.u, p.limit});
        if (reach <= 0.0) reach = 1.0;
        axes.eLow = -reach * 1.15;
        axes.eHigh = reach * 1.15;
    }
    const double tSpan = axes.tHigh - axes.tLow;
    // A single t_ref leaves no t range. For example, t from 0 to 100 pads by 6 to −6…106, while a
    // lone point at 200 pads by max(1, 10) to 190…210.
    const double pad = tSpan > 0.0 ? tSpan * 0.06 : std::max(1.0, std::abs(axes.tLow) * 0.05);
    axes.tLow -= pad;
    axes.tHigh += pad;

    const QString unit =
        QString::fromUtf8(UnitSymbol(results.unit).data(), static_cast<qsizetype>(UnitSymbol(results.unit).size()));
    const QFont base = painter.font();
    const QFontMetricsF metrics(base, painter.device());
    const double line = metrics.lineSpacing();
    const double tStep = TickStep(axes.tHigh - axes.tLow, 6);
    const double eStep = TickStep(axes.eHigh - axes.eLow, 6);
    double labelWidth = 0.0;
    // The widest e label sets the left margin. Every tick loop starts at the first multiple of the
    // step at or above the axis's low end.
    for (double e = std::ceil(axes.eLow / eStep) * eStep; e <= axes.eHigh; e += eStep) {
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(TickText(e, eStep)));
    }
    const double tick = line * 0.3;
    // Title and axis name above, tick labels and the t axis name below, the
    // legend (and the cells not plotted) under them.
    const int footerLines = errors > 0 ? 4 : 3;
    axes.frame = QRectF(area.left() + labelWidth + tick * 2, area.top() + line * 2.2,
                        area.width() - labelWidth - tick * 2 - metrics.horizontalAdvance(QStringLiteral("00")),
                        area.height() - line * (2.2 + footerLines + 0.4));
    // An area too small for a frame returns before anything is painted or the painter is saved.
    if (axes.frame.width() <= 0 || axes.frame.height() <= 0) return axes;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QString id = QString::fromStdString(uut < run.uuts.size() ? run.uuts[uut].id : std::string());
    QFont bold = base;
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Deviation of %1").arg(id));
    painter.setFont(base);
    painter.drawText(QRectF(area.left(), area.top() + line, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("e / %1").arg(unit));

    const double thin = std::max(1.0, line / 16.0);
    painter.save();
    // The inner save and clip keep the band, grid and bars inside the frame. Its restore lifts the
    // clip before the axes and labels are drawn outside it.
    painter.setClipRect(axes.frame);
    // The ±L band.
    if (!points.empty()) {
        QPolygonF upper, lower;
        // A band needs two x positions, so a single limit is held flat across the whole t axis.
        if (points.size() == 1) {
            upper << axes.at(axes.tLow, points[0].limit) << axes.at(axes.tHigh, points[0].limit);
            lower << axes.at(axes.tLow, -points[0].limit) << axes.at(axes.tHigh, -points[0].limit);
        } else {
            for (const PlotPoint& p : points) {
                upper << axes.at(p.t, p.limit);
                lower << axes.at(p.t, -p.limit);
            }
        }
        QPolygonF band = upper;
        // The lower edge is appended in reverse so the outline runs along the top and back along
        // the bottom without crossing.
        for (auto it = lower.crbegin(); it != lower.crend(); ++it) band << *it;
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBand);
        painter.drawPolygon(band);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kBandEdge, thin, Qt::DashLine));
        painter.drawPolyline(upper);
        painter.drawPolyline(lower);
    }
    // Grid lines and the zero line.
    painter.setPen(QPen(QColor(0, 0, 0, 40), thin));
    for (double t = std::ceil(axes.tLow / tStep) * tStep; t <= axes.tHigh; t += tStep) {
        painter.drawLine(axes.at(t, axes.eLow), axes.at(t, axes.eHigh));
    }
    for (double e = std::ceil(axes.eLow / eStep) * eStep; e <= axes.eHigh; e += eStep) {
        painter.drawLine(axes.at(axes.tLow, e), axes.at(axes.tHigh, e));
    }
    painter.setPen(QPen(Qt::gray, thin));
    painter.drawLine(axes.at(axes.tLow, 0.0), axes.at(axes.tHigh, 0.0));
    // Each point with its ±U bar; as-left ones beside as-found ones at the
    // same temperature would hide each other, so they stand a little apart.
    const double r = line * 0.28;
    for (const PlotPoint& p : points) {
        const QColor colour = p.phase == Phase::AsLeft ? kAsLeft : kAsFound;
        const double shift = p.phase == Phase::AsLeft ? r * 1.6 : 0.0;
        const QPointF centre = axes.at(p.t, p.e) + QPointF(shift, 0.0);
        const QPointF top = axes.at(p.t, p.e + p.u) + QPointF(shift, 0.0);
        const QPointF bottom = axes.at(p.t, p.e - p.u) + QPointF(shift, 0.0);
        painter.setPen(QPen(colour, thin * 1.5));
        painter.drawLine(top, bottom);
        painter.drawLine(top - QPointF(r, 0), top + QPointF(r, 0));
        painter.drawLine(bottom - QPointF(r, 0), bottom + QPointF(r, 0));
        painter.setBrush(colour);
        if (p.phase == Phase::AsLeft) {
            painter.drawRect(QRectF(centre - QPointF(r, r), centre + QPointF(r, r)));
        } else {
            painter.drawEllipse(centre, r, r);
        }
        painter.setBrush(Qt::NoBrush);
    }
    painter.restore();

    // The axes, their ticks and labels.
    painter.setPen(QPen(Qt::black, thin));
    painter.drawRect(axes.frame);
    for (double t = std::ceil(axes.tLow / tStep) * tStep; t <= axes.tHigh; t += tStep) {
        const QPointF foot = axes.at(t, axes.eLow);
        painter.drawLine(foot, foot + QPointF(0, tick));
        painter.drawText(QRectF(foot.x() - line * 4, foot.y() + tick, line * 8, line), Qt::AlignCenter,
                         TickText(t, tStep));
    }
    for (double e = std::ceil(axes.eLow / eStep) * eStep; e <= axes.eHigh; e += eStep) {
        const QPointF foot = axes.at(axes.tLow, e);
        painter.drawLine(foot, foot - QPointF(tick, 0));
        painter.drawText(QRectF(area.left(), foot.y() - line / 2, labelWidth, line), Qt::AlignRight | Qt::AlignVCenter,
                         TickText(e, eStep));
    }
    // Tick labels fill the line below the ticks, so the t axis name sits one line lower and the
    // legend 1.2 lines below that.
    double y = axes.frame.bottom() + tick + line;
    painter.drawText(QRectF(axes.frame.left(), y, axes.frame.width(), line), Qt::AlignCenter,
                     QStringLiteral("t_ref / %1").arg(unit));
    y += line * 1.2;

    // The legend.
    double x = axes.frame.left();
    const double mid = y + line / 2;
    // Each key draws its swatch and text at x, then advances the captured x so the next key
    // follows on the same line.
    auto key = [&](const QColor& colour, bool square, const QString& text) {
        painter.setPen(QPen(colour, thin * 1.5));
        painter.setBrush(colour);
        const QPointF c(x + r, mid);
        if (square) {
            painter.drawRect(QRectF(c - QPointF(r, r), c + QPointF(r, r)));
        } else {
            painter.drawEllipse(c, r, r);
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::black);
        x += r * 3;
        painter.drawText(QRectF(x, y, metrics.horizontalAdvance(text) * 1.1, line), Qt::AlignLeft | Qt::AlignVCenter,
                         text);
        x += metrics.horizontalAdvance(text) * 1.1 + line;
    };
    key(kAsFound, false, QStringLiteral("as-found e \u00B1 U"));
    // The as-left key appears only when some plotted point is as-left.
    if (std::any_of(points.begin(), points.end(), [](const PlotPoint& p) { return p.phase == Phase::AsLeft; })) {
        key(kAsLeft, true, QStringLiteral("as-left e \u00B1 U"));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBand);
    painter.drawRect(QRectF(x, y + line * 0.2, r * 2, line * 0.6));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    x += r * 3;
    painter.drawText(QRectF(x, y, area.right() - x, line), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("\u00B1 L, the limit"));
    // This uses the fourth footer line that the frame's height left room for when errors is
    // nonzero.
    if (errors > 0) {
        y += line;
        painter.drawText(QRectF(axes.frame.left(), y, area.right() - axes.frame.left(), line),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         errors == 1 ? QStringLiteral("1 cell gives Error and is not plotted")
                                     : QStringLiteral("%1 cells give Error and are not plotted").arg(errors));
    }
    painter.restore();
    return axes;
}

}  // namespace quelvarin
