/*
 * Finds the texts a top-level window shows cut and the push buttons lying outside it, and reports
 * them as one line per window. CutTexts visits every visible child of the window. For each child
 * it compares the widget's size with what Needed says its text requires; tables go to TableCuts,
 * which checks each cell and heading against its column width. LayoutLine adds the window's size,
 * font, style and background colour to these findings. StartLayoutReport polls the top-level
 * windows every 250 ms and writes a window's line only when it differs from the last one written
 * for it.
 */
#include "app/layout_report.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTimer>

#include "app/qt_helpers.h"
#include "explain/why_error.h"

namespace quelvarin {
namespace {

QString Named(const QWidget* w, const QString& text) {
    // Falls back to the class name when the widget has no object name, so an unnamed widget still
    // gets a label in the report.
    const QString name =
        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    // What a person typed goes out with its control characters escaped.
    return QStringLiteral("%1 \"%2\"").arg(name, Q(EscapeText(text.toStdString(), 80)));
}

// The width of the widest line of `text`.
int Widest(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    // Measured line by line because labels and headings may hold '\n'. An empty text is one empty
    // line and gives 0.
    for (const QString& line : text.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

bool InScrolledArea(const QWidget* w, const QWidget* window) {
    // Walks the ancestors from the parent up to, but not including, the window. It answers true
    // when one of them is a scroll area's viewport, meaning the widget's position scrolls.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget())) {
            if (area->viewport() == p) return true;
        }
    }
    return false;
}

bool InComboBox(const QWidget* w) {
    // Goes all the way up, not only to the window. The combo box's own line edit and list are
    // skipped because the combo itself is judged by Needed.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p)) return true;
    }
    return false;
}

// Each visible column is checked twice. Its heading is checked only while the header is shown.
// Each visible, non-empty cell is checked with its own font when the model gives one. With a cell
// margin of 3, a 50 px text needs 56 px and is reported in a 55 px column.
void TableCuts(const QTableView* view, QStringList& cut) {
    const QAbstractItemModel* model = view->model();
    if (!model) return;
    // The item delegate keeps this margin on each side of a cell's text.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QHeaderView* header = view->horizontalHeader();
    const int headerMargin = view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // Every visible column is checked, so the cost grows with rows times columns on each poll.
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view->isColumnHidden(c)) continue;
        const int width = view->columnWidth(c);
        const QString heading = model->headerData(c, Qt::Horizontal).toString();
        const int needed = Widest(header->fontMetrics(), heading) + 2 * headerMargin;
        if (header->isVisible() && needed > width) {
            cut << Named(view, heading) + QStringLiteral(" heading needs %1, has %2").arg(needed).arg(width);
        }
        for (int r = 0; r < model->rowCount(); ++r) {
            if (view->isRowHidden(r)) continue;
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            const QVariant font = index.data(Qt::FontRole);
            // A cell without a FontRole is measured in the view's font.
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
            const int needed = Widest(metrics, text) + 2 * margin;
            if (needed > width)
                cut << Named(view, text) +
                           QStringLiteral(" [%1,%2] needs %3, has %4").arg(r).arg(c).arg(needed).arg(width);
        }
    }
}

// The size `w` needs to show its text whole; an empty size when it shows none.
QSize Needed(const QWidget* w) {
    // A wrapping label is judged by the height it needs at its current width. Any other label is
    // judged by its minimum size hint in both dimensions. An empty size never exceeds a widget, so
    // textless widgets are never reported.
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty()) return {};
        if (label->wordWrap()) return {label->width(), label->heightForWidth(label->width())};
        return label->minimumSizeHint();
    }
    // Only width is returned for a field; its height of 0 can never be reported.
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        const QString text = edit->displayText();
        if (text.isEmpty()) return {};
        const QFontMetrics metrics = edit->fontMetrics();
        const QMargins margins = edit->textMargins();
        // The frame and inner margins, as the field's size hint counts them
        // around its seventeen x's.
        const int chrome = edit->sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * 17 -
                           margins.left() - margins.right();
        return {metrics.horizontalAdvance(text) + margins.left() + margins.right() + chrome, 0};
    }
    // Their minimum size hint already counts the indicator beside the text.
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) return w->minimumSizeHint();
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        QString text = button->text();
        // "&&" is a literal ampersand and a single '&' marks a mnemonic. "Save && &Quit" becomes
        // "Save \x01 &Quit", then "Save \x01 Quit", then "Save & Quit".
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove('&').replace('\x01', '&');
        if (text.isEmpty()) return {};
        // The style draws the text inside the button's contents rectangle.
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The button's width minus its contents width is the frame and padding. The text's width
        // is added to that, and an icon adds its own width plus 4.
        int width = button->width() - contents.width() + button->fontMetrics().horizontalAdvance(text);
        if (!button->icon().isNull()) width += button->iconSize().width() + 4;
        return {width, 0};
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        if (combo->currentText().isEmpty()) return {};
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        option.currentText = combo->currentText();
        const QFontMetrics metrics = combo->fontMetrics();
        // The style grows the text width into the whole box, arrow and frame included. Both
        // dimensions are then compared.
        return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                QSize(metrics.horizontalAdvance(combo->currentText()), 0), combo);
    }
    return {};
}

QString ShownText(const QWidget* w) {
    // The text that goes into the report beside the widget's name. QAbstractButton covers check
    // boxes and radio buttons as well as push buttons.
    if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->displayText();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText();
    return {};
}

}  // namespace

QStringList CutTexts(const QWidget* window) {
    QStringList cut;
    // findChildren is recursive. A child dialog's widgets belong to another window and are skipped
    // here, to be judged under their own window.
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window || InComboBox(w)) continue;
        if (const auto* view = qobject_cast<const QTableView*>(w)) {
            TableCuts(view, cut);
            continue;
        }
        // A spin box's own field holds what its range allows.
        if (qobject_cast<const QAbstractSpinBox*>(w->parentWidget())) continue;
        const QSize needed = Needed(w);
        // Either dimension being too small counts as cut.
        if (needed.width() > w->width() || needed.height() > w->height()) {
            cut << Named(w, ShownText(w)) + QStringLiteral(" needs %1x%2, has %3x%4")
                                                .arg(needed.width())
                                                .arg(needed.height())
                                                .arg(w->width())
                                                .arg(w->height());
        }
        // Each push button must lie wholly inside the window's rectangle, mapped from its own
        // top-left corner. Buttons in a scroll area are exempt because scrolling reaches them.
        if (qobject_cast<const QPushButton*>(w) && !InScrolledArea(w, window) &&
            !window->rect().contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size()))) {
            cut << Named(w, ShownText(w)) + QStringLiteral(" outside the window");
        }
    }
    return cut;
}

QString LayoutLine(const QWidget* window) {
    // Two windows with the same class and no object name get the same name in the report.
    const QStringList cut = CutTexts(window);
    const QString name =
        window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : window->objectName();
    return QStringLiteral("layout: %1 %2x%3 font=%4 style=%5 window=%6 cut: %7")
        .arg(name)
        .arg(window->width())
        .arg(window->height())
        .arg(window->font().pointSizeF())
        .arg(window->style()->name(), window->palette().color(QPalette::Window).name(),
             cut.isEmpty() ? QStringLiteral("none") : cut.join(QStringLiteral("; ")));
}

void StartLayoutReport() {
    // The timer is parented to the application, so it runs until the program ends.
    auto* timer = new QTimer(qApp);
    // The last line written for each window, shared with the timer's lambda through the pointer.
    auto written = std::make_shared<QHash<const QWidget*, QString>>();
    QObject::connect(timer, &QTimer::timeout, qApp, [written] {
        for (const QWidget* w : QApplication::topLevelWidgets()) {
            // Popups and tooltips come and go with the pointer and are not reported.
            if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
            const QString line = LayoutLine(w);
            QString& last = (*written)[w];
            // Nothing is written while a window's line stays the same.
            if (line == last) continue;
            last = line;
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
            // Flushed at once so a script reading the error output sees each line as soon as it
            // changes.
            std::fflush(stderr);
        }
    });
    timer->start(250);
}

}  // namespace quelvarin
