/*
 * Builds small fixed-size, non-modal information dialogs, each a painted banner above a body of
 * text lines taken from text tables. The shared base constructor installs a vertical layout
 * holding only the banner. Each subclass constructor appends its body to that layout and then
 * calls FitToContents, so the stored size grows to fit the text. changeEvent reapplies that stored
 * size whenever the window becomes active.
 */
#include "app/info_windows_view.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "app/qt_helpers.h"
#include "window/info_windows.h"

namespace quelvarin {

namespace {

// Paints a 48-pixel-high strip as wide as the window, with a left-to-right two-colour gradient.
// The 32-pixel icon sits at (8,8), and the bold 14-point text starts 48 pixels in, just right of
// the icon, vertically centred.
QPixmap Banner(int width, const QString& text) {
    QPixmap pixmap(width, 48);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, width, 0);
    g.setColorAt(0, QColor(0x1f, 0x3b, 0x5c));
    g.setColorAt(1, QColor(0xb0, 0x3a, 0x2e));
    p.fillRect(pixmap.rect(), g);
    p.drawPixmap(8, 8, AppIcon().pixmap(32, 32));
    QFont f = p.font();
    f.setBold(true);
    f.setPointSize(14);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect().adjusted(48, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    return pixmap;
}

// Creates a child label of parent; scale multiplies the inherited point size, so 0.8 on a 10-point
// font gives 8 points.
QLabel* Line(QWidget* parent, std::string_view text, Qt::Alignment align, bool bold = false, double scale = 1.0) {
    auto* label = new QLabel(Q(text), parent);
    label->setAlignment(align);
    QFont f = label->font();
    f.setBold(bold);
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    return label;
}

}  // namespace

// Draws on a transparent 64x64 pixmap: an outlined white rounded bar, a filled circle centred at
// its lower end, and a pen-less filled strip running up from the circle into the bar.
QIcon AppIcon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x3b, 0x5c), 4));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(24, 4, 16, 42), 8, 8);
    p.setBrush(QColor(0xb0, 0x3a, 0x2e));
    p.drawEllipse(QPointF(32, 48), 12, 12);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(29, 20, 6, 24));
    return QIcon(pixmap);
}

// The size is converted from twips once here and kept in size_ for later fixes.
InfoWindow::InfoWindow(QWidget* parent, const char* name, std::string_view caption, int widthTwips, int heightTwips)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      size_(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips)) {
    setObjectName(name);
    setWindowTitle(Q(caption));
    // The dialog is deleted when closed; the main window holds it through QPointer, which becomes
    // null after deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(size_);
    auto* layout = new QVBoxLayout(this);
    // No top or side margins, so the banner spans the full width.
    layout->setContentsMargins(0, 0, 0, 8);
    auto* banner = new QLabel(this);
    banner->setObjectName("imgBanner");
    banner->setPixmap(Banner(size_.width(), QStringLiteral("Quelvarin")));
    layout->addWidget(banner);
}

void InfoWindow::FitToContents() {
    // activate makes the layout compute before minimumSizeHint is read.
    layout()->activate();
    // expandedTo only grows, so the twips size acts as a minimum: 400x300 with a hint of 380x340
    // becomes 400x340.
    size_ = size_.expandedTo(minimumSizeHint());
    setFixedSize(size_);
}

void InfoWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) setFixedSize(size_);
    QDialog::changeEvent(event);
}

FrmReferences::FrmReferences(QWidget* parent)
    : InfoWindow(parent, "frmReferences", ReferencesText::caption, ReferencesText::widthTwips,
                 ReferencesText::heightTwips) {
    // This cast relies on the base constructor having installed a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 0);
    body->setSpacing(2);
    body->addWidget(Line(this, ReferencesText::title, Qt::AlignCenter, true, 1.1));
    for (std::string_view line : ReferencesText::lines) body->addWidget(Line(this, line, Qt::AlignLeft));
    auto* table = new QGridLayout;
    table->setHorizontalSpacing(16);
    table->setVerticalSpacing(0);
    table->addWidget(Line(this, ReferencesText::codeHeading, Qt::AlignLeft, true), 0, 0);
    // Data rows start at 1, below the heading in row 0.
    int row = 1;
    for (const StandardRow& r : ReferencesText::rows) {
        table->addWidget(Line(this, r.code, Qt::AlignLeft), row, 0);
        table->addWidget(Line(this, r.standard, Qt::AlignLeft), row, 1);
        ++row;
    }
    // Column 1 stretches, so the standards take the spare width.
    table->setColumnStretch(1, 1);
    body->addLayout(table);
    // The stretch pushes the footer lines to the bottom of the window.
    body->addStretch();
    for (std::string_view line : ReferencesText::footer) {
        body->addWidget(Line(this, line, Qt::AlignCenter, true, 0.8));
    }
    layout->addLayout(body, 1);
    FitToContents();
}

FrmAboutUs::FrmAboutUs(QWidget* parent)
    : InfoWindow(parent, "frmAboutUs", AboutText::caption, AboutText::widthTwips, AboutText::heightTwips) {
    // Not shown in the task bar: a tool window of the main one.
    setWindowFlag(Qt::Tool, true);
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 4, 16, 0);
    body->setSpacing(1);
    body->addWidget(Line(this, AboutText::heading, Qt::AlignCenter, true, 1.1));
    for (std::string_view caption : AboutText::captions) body->addWidget(Line(this, caption, Qt::AlignLeft));
    body->addStretch();
    for (std::string_view line : AboutText::footer) body->addWidget(Line(this, line, Qt::AlignCenter, true, 0.8));
    layout->addLayout(body, 1);
    FitToContents();
}

}  // namespace quelvarin
