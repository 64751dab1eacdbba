// The Loop Check window: sensor, span, reference junction, points and limit;
// the table with an editable measured column that judges each row as it is
// typed; the record's tag, date and notes; saved as CSV or as a one-page PDF
// record, or printed. The check itself is the toolkit-free LoopForm.
#pragma once

#include <QByteArray>
#include <QDialog>

#include "window/loop_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPushButton;
class QTableWidget;

namespace quelvarin {

class FrmLoopCheck : public QDialog {
    Q_OBJECT

public:
    // Opens on `sensor` in the main window's units and reference junction.
    FrmLoopCheck(QWidget* parent, SensorType sensor, const Units& units, double junctionCelsius);

    const LoopForm& form() const { return form_; }

    // Each writes the whole file or, on failure, leaves it as it was and says
    // why in a message box naming the file.
    bool SaveCsv(const QString& path);
    bool SavePdf(const QString& path);

    // A current typed into the measured column of `row`, as each key edits it.
    void MeasuredTyped(int row, const QString& text);
    // The measured cell of `row` is being edited in `editor`.
    void EditorOpened(int row, QWidget* editor);

    // Asks before currents, tag or notes not yet saved are lost; true to go on.
    bool MayDiscard();
    // Closes without asking (the question was answered already).
    void CloseDiscarding();
    // Asks before unsaved input is lost.
    void reject() override;

private:
    void SetupEdited();
    void Rebuild();
    void ShowRow(int row);
    void ShowOverall();
    QByteArray PdfBytes() const;
    void Paint(QPagedPaintDevice& device) const;
    void Print();
    bool Failed(const QString& message);
    QColor FailColour() const;
    QString AskFileName(const QString& title, const QString& filter, const char* extension);
    void FitColumns(bool fresh);

    LoopForm form_;
    QComboBox* sensor_;
    QLineEdit* lrv_;
    QLineEdit* urv_;
    QLineEdit* junction_;
    QLabel* junctionUnit_;
    QLineEdit* points_;
    QLineEdit* limit_;
    QLineEdit* tag_;
    QLineEdit* date_;
    QLineEdit* notes_;
    QLabel* problem_;
    QTableWidget* grid_;
    QLabel* overall_;
    QPushButton* saveCsv_;
    QPushButton* savePdf_;
    QPushButton* print_;
    bool filling_ = false;  // the grid is being filled from the form
    int editingRow_ = -1;   // whose measured cell has its editor open
    bool discarding_ = false;
};

}  // namespace quelvarin
