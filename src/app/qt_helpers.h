// Small helpers the Qt binding shares: the model's texts as Qt strings, its
// sizes in pixels, and colours that stay legible in any palette.
#pragma once

#include <string_view>

#include <QColor>
#include <QLabel>
#include <QPageSize>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QWidget>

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

// A label of a fixed number of lines: its text wraps at word boundaries and
// what does not fit ends in an ellipsis; the whole text stays on hover and
// in the accessible description. Its height never changes with the text, so
// a fixed-size window keeps its layout.
class FittedLabel : public QLabel {
public:
    FittedLabel(int lines, QWidget* parent);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Fit();

    int lines_;
    QString full_;
};

// `wanted`, made no larger than the available area of the screen `window`
// is on (or the primary one), less room for the window manager's frame.
QSize FittedToScreen(const QWidget* window, QSize wanted);
// The available width of that screen, less the frame.
int ScreenWidth(const QWidget* window);

// Opens `tool` as a window of its own beside `main`, not over it, where the
// screen has room, and no larger than the screen: the main window stays in
// reach while both are open.
void PlaceBeside(QWidget* tool, const QWidget* main);
// Moves a shown window, frame and all, onto the screen it is on, made
// smaller where it is larger than the screen.
void KeepOnScreen(QWidget* window);

// The paper the technician's locale uses: Letter in the US system, else A4.
QPageSize LocalPaper();

// Asks for the file to save into, offering `suggested`: the name gets
// `extension` when it has none, and replacing a file of that name (which the
// dialog, asked about the name without it, did not ask about) is asked here.
// Empty when the technician cancels either question.
QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter, const char* extension,
                        const char* objectName, const QString& suggested = {});

// Asks whether to close a window whose changes are not saved: true for Discard.
bool AskDiscard(QWidget* parent, const QString& title, const QString& text, const char* objectName);

}  // namespace quelvarin
