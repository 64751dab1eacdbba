// "Fit from points…": a table of calibration points (typed, or pasted from a
// spreadsheet), the kind of curve and its options, the fitted coefficients
// with each point's residual, and "Save as profile" into the sensors file.
// The fitting and the file are the core's; this only binds them to widgets.
#pragma once

#include <optional>
#include <string>

#include <QDialog>

#include "profiles/profile.h"
#include "values/units.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace quelvarin {

class FitDialog : public QDialog {
    Q_OBJECT

public:
    // Temperatures are typed in `unit`; "Save as profile" writes into the
    // sensors file at `sensorsPath`.
    FitDialog(QWidget* parent, TemperatureUnit unit, std::string sensorsPath);

    // The profile last saved, if any.
    const std::optional<Profile>& savedProfile() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void KindChanged();
    void PasteRows();
    void FitPoints();
    void SaveProfile();
    void ShowProblem(const QString& text);

    TemperatureUnit unit_;
    std::string sensorsPath_;
    std::optional<Profile> fitted_;
    std::string residuals_;  // the fit's residual lines, shown under the profile
    std::optional<Profile> saved_;

    QComboBox* kind_;
    QStackedWidget* options_;
    QSpinBox* subrange_;
    QLineEdit* rtpw_;
    QCheckBox* resistance_;
    QComboBox* type_;
    QSpinBox* degree_;
    QLineEdit* junction_;
    QLineEdit* t0_;
    QComboBox* curve_;
    QLineEdit* curveR0_;
    QSpinBox* curveDegree_;
    QTableWidget* points_;
    QPushButton* fit_;
    QPushButton* save_;
    QPlainTextEdit* result_;
    QLabel* problem_;
};

}  // namespace quelvarin
