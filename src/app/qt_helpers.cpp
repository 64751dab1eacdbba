#include "app/qt_helpers.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>

#include "window/reference_table_window.h"

namespace quelvarin {

namespace {

double Luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The window manager's frame around `window`: as it is once shown, else as
// it is around the first visible top-level window, else a title bar's worth.
QSize FrameAround(const QWidget* window) {
    auto frame = [](const QWidget* w) { return w->frameGeometry().size() - w->geometry().size(); };
    if (window && window->isVisible()) {
        const QSize f = frame(window);
        if (f.width() > 0 || f.height() > 0) return f;
    }
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w != window && w->isVisible() && !w->isMinimized()) {
            const QSize f = frame(w);
            if (f.width() > 0 || f.height() > 0) return f;
        }
    }
    return {16, 40};
}

// The screen's available area. At a fractional scale it and a window's
// frame are known in logical pixels rounded each way: a pixel on each side
// is kept in hand, or a window that fits may end one pixel off the screen.
QRect AvailableArea(const QWidget* window) {
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const qreal ratio = window ? window->devicePixelRatioF() : qGuiApp->devicePixelRatio();
    if (ratio != std::floor(ratio)) area.adjust(1, 1, -1, -1);
    return area;
}

// How long after showing a window its frame is known.
constexpr int kFrameSettles = 300;

}  // namespace

QSize FittedToScreen(const QWidget* window, QSize wanted) {
    const QSize room = AvailableArea(window).size() - FrameAround(window);
    return wanted.boundedTo(room);
}

int ScreenWidth(const QWidget* window) { return AvailableArea(window).width() - FrameAround(window).width(); }

void PlaceBeside(QWidget* tool, const QWidget* main) {
    const QRect area = AvailableArea(main);
    const QSize frame = FrameAround(main);
    tool->resize(FittedToScreen(main, tool->size()));
    const QRect at = main->frameGeometry();
    const QSize outer = tool->size() + frame;
    const ScreenBox box = PlaceBeside({area.x(), area.y(), area.width(), area.height()},
                                      {at.x(), at.y(), at.width(), at.height()}, outer.width(), outer.height());
    tool->move(box.x, box.y);
    // The frame the window manager puts around it is known only once it is
    // shown: then the window is brought wholly onto the screen if it is not.
    QTimer::singleShot(kFrameSettles, tool, [tool] { KeepOnScreen(tool); });
}

void KeepOnScreen(QWidget* window) {
    if (!window->isVisible()) return;
    const QRect area = AvailableArea(window);
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize room = area.size() - frame;
    if (window->width() > room.width() || window->height() > room.height()) {
        window->resize(window->size().boundedTo(room));
    }
    const QRect outer = window->frameGeometry();
    const int x = std::max(area.left(), std::min(outer.x(), area.x() + area.width() - outer.width()));
    const int y = std::max(area.top(), std::min(outer.y(), area.y() + area.height() - outer.height()));
    if (x != outer.x() || y != outer.y()) window->move(x, y);
}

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

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter, const char* extension,
                        const char* objectName, const QString& suggested) {
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromLatin1(extension));
    if (!suggested.isEmpty()) dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    QString path = Q(WithExtension(chosen.toStdString(), extension));
    // The dialog asked about replacing the name it was given, not this one.
    if (path != chosen && QFileInfo::exists(path)) {
        QMessageBox box(QMessageBox::Question, title,
                        QStringLiteral("%1 already exists. Replace it?").arg(QDir::toNativeSeparators(path)),
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setObjectName("msgReplaceFile");
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) return {};
    }
    return path;
}

bool AskDiscard(QWidget* parent, const QString& title, const QString& text, const char* objectName) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setObjectName(objectName);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Discard;
}

}  // namespace quelvarin
