// The References and About windows, and the pictures the windows share.
#pragma once

#include <string_view>

#include <QDialog>
#include <QIcon>

namespace quelvarin {

// The program's icon, drawn rather than loaded so it needs no image plugin.
QIcon AppIcon();

// A fixed-size information window with a banner across its top.
class InfoWindow : public QDialog {
    Q_OBJECT

public:
    InfoWindow(QWidget* parent, const char* name, std::string_view caption, int widthTwips, int heightTwips);

protected:
    void changeEvent(QEvent* event) override;
    // Fixes the size: the given one, or more where the font needs it.
    void FitToContents();

private:
    QSize size_;
};

class FrmReferences : public InfoWindow {
    Q_OBJECT

public:
    explicit FrmReferences(QWidget* parent);
};

class FrmAboutUs : public InfoWindow {
    Q_OBJECT

public:
    explicit FrmAboutUs(QWidget* parent);
};

}  // namespace quelvarin
