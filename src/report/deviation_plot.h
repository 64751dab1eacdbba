// The deviation plot of one sensor under test: its error e against the
// reference temperature t_ref, each point with its ±U bar, inside the ±L band
// of its limit. The window and the certificate draw it with this one function.
#pragma once

#include <cstddef>

#include <QPainter>
#include <QPointF>
#include <QRectF>

#include "calibration/results.h"
#include "calibration/run.h"

namespace quelvarin {

// Draws the plot of run.uuts[uut] into `area` with the painter's font: the
// figures as the results table shows them (the results' unit), as-found
// points as circles and as-left ones as squares, a legend, and a line naming
// the cells that give "Error" (not plotted). The limit band joins the points'
// L in the order of t_ref (one point: a band across the plot). Gives where
// it put the axes, so that a caller can find a point on the drawing.
struct PlotAxes {
    QRectF frame;                                              // the plotting area inside the axes
    double tLow = 0.0, tHigh = 1.0, eLow = -1.0, eHigh = 1.0;  // the results' unit
    QPointF at(double t, double e) const;
};
PlotAxes DrawDeviationPlot(QPainter& painter, const QRectF& area, const Run& run, const CalibrationResults& results,
                           std::size_t uut);

}  // namespace quelvarin
