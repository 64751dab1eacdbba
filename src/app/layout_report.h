// What a window shows cut or out of reach, for a run on a real display:
// QUELVARIN_LAYOUT_REPORT=1 makes the program write one line per window to
// its error output whenever that changes, so a script that drives the window
// under a real window manager, font and theme can see it.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace quelvarin {

// The texts of `window` that its widgets do not show whole (a label, field,
// button, combo box, table cell or heading narrower than its text) and the
// buttons that lie outside the window, each named by object name and text.
// Widgets inside a scroll area are judged by their own size: scrolling to
// them is allowed.
QStringList CutTexts(const QWidget* window);

// One line: "layout: NAME WxH font=POINTS style=STYLE window=#RRGGBB cut: ..."
// with "cut: none" when nothing is cut.
QString LayoutLine(const QWidget* window);

// From now on, writes each visible top-level window's line to standard
// error when it changes.
void StartLayoutReport();

}  // namespace quelvarin
