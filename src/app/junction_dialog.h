// The dialog that sets the reference junction's temperature. The typed text
// is the value: it is never cut or corrected to another number; a text that
// is no temperature in range says why and keeps OK from applying it.
#pragma once

#include <optional>

#include <QDialog>

#include "values/units.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace quelvarin {

class FrmReferenceJunction : public QDialog {
    Q_OBJECT

public:
    // The temperature is shown and typed in `unit`.
    FrmReferenceJunction(QWidget* parent, double celsius, TemperatureUnit unit);

    // The temperature in °C the text stands for, if it is one in range.
    std::optional<double> value() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Check();
    void Step(double by);

    QLineEdit* field_;
    QLabel* problem_;
    QDialogButtonBox* buttons_;
    TemperatureUnit unit_;
    double current_;  // the junction set when the dialog opened, in °C
};

}  // namespace quelvarin
