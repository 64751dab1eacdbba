// The Calibration Run window: the run's setup (header, reference, source,
// sensors under test, set points), each point's readings typed, pasted from a
// spreadsheet or imported from a data logger's CSV, and the results with
// their deviation plot and the budget of the selected cell, updated as the
// readings arrive; saved and opened as a run file, exported as CSV, and
// issued as a certificate. The run itself is the toolkit-free CalibrationForm.
#pragma once

#include <QDialog>
#include <QString>

#include "window/calibration_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace quelvarin {

class FrmCalibrationRun : public QDialog {
    Q_OBJECT

public:
    // Profiles named by a run are looked up in `profiles`, read from `sensorsPath`.
    FrmCalibrationRun(QWidget* parent, std::vector<Profile> profiles, const std::string& sensorsPath);

    const CalibrationForm& form() const { return form_; }

    // Each reads or writes the whole file or, on failure, leaves things as
    // they were and says why in a message box naming the file.
    bool OpenRun(const QString& path);
    bool SaveRun(const QString& path);
    bool ImportCsv(const QString& path);
    bool ExportCsv(const QString& path);
    bool SaveCertificate(const QString& path);

    // Shows the readings of `point` in the readings table.
    void ShowPoint(int point);

    // Asks before a run not yet saved is lost; true to go on.
    bool MayDiscard();
    // Closes without asking (the question was answered already).
    void CloseDiscarding();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildSetup();
    QWidget* BuildReadings();
    QWidget* BuildResults();
    void FillSetup();
    void FillUuts();
    void FillPoints();
    void FillReadings();
    void FillResults();
    void FillBudget();
    void Edited();
    void UutEdited(QTableWidgetItem* item);
    void PointEdited(QTableWidgetItem* item);
    void ReadingEdited(QTableWidgetItem* item);
    void PasteReadings();
    void ShowTitle();
    bool Failed(const QString& what, const QString& message);
    QString AskSaveName(const QString& title, const QString& filter, const char* extension);
    void Certificate();
    std::string CertificateBytes() const;

    CalibrationForm form_;
    std::vector<Profile> profiles_;
    QTabWidget* tabs_;
    std::vector<std::pair<CalibrationForm::Section, QLineEdit*>> fields_;
    QComboBox* decision_;
    QComboBox* unit_;
    QComboBox* referenceQuantity_;
    QTableWidget* uuts_;
    QTableWidget* points_;
    QComboBox* point_;
    QTableWidget* readings_;
    QTableWidget* results_;
    QWidget* plot_;
    QComboBox* plotUut_;
    QTableWidget* budget_;
    QLabel* problem_;
    QLabel* overall_;
    bool filling_ = false;
    bool discarding_ = false;
};

}  // namespace quelvarin
