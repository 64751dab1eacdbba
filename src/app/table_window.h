// The reference-table window: a sensor's table in the printed layout, with
// its range, saved as CSV, printed, or saved as PDF. It follows the main
// window's units and reference junction while it is open.
#pragma once

#include <vector>

#include <QDialog>

#include "window/reference_table_window.h"

class QComboBox;
class QLabel;
class QPagedPaintDevice;
class QSpinBox;
class QTableWidget;

namespace quelvarin {

class FrmTable : public QDialog {
    Q_OBJECT

public:
    // Opens on `request.sensor` over its whole range, in the window's units
    // and reference junction.
    FrmTable(QWidget* parent, const TableRequest& request);

    const PrintedTable& table() const { return table_; }
    const TableRequest& request() const { return request_; }

    // The main window's units and junction changed (or may have).
    void Follow(const Units& units, double junctionCelsius);
    // Shows the table of `sensor`, over its whole range, if it shows another.
    void ShowSensor(SensorType sensor);

    // Each writes the file as quelvarin-cli --output does (through links,
    // keeping mode and owner, all or nothing where it replaces a regular
    // file) or says why in a message box naming the file.
    bool SaveCsv(const QString& path);
    bool SavePdf(const QString& path);

    // Copies the selected rows as tab-separated text.
    void CopyRows();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SensorChosen();
    void DegreesChosen();
    void Rebuild();
    void ShowRange();
    void ShowHeadings();
    void ColourProblem();
    // Asks before writing a table with "Error" in it; true to go on.
    bool GoOnDespiteErrors(const QString& action);
    // The file to save as, or none: the dialog offers a name and the
    // extension is added when none is typed.
    QString AskFileName(const QString& title, const QString& filter, const char* extension);
    void Paint(QPagedPaintDevice& device) const;
    void Print();
    bool Failed(const QString& path, const QString& reason);

    ReferenceTableWindow model_;
    const TableRequest& request_ = model_.request();
    const PrintedTable& table_ = model_.table();
    QComboBox* sensor_;
    QSpinBox* from_;
    QSpinBox* to_;
    QLabel* header_;
    QLabel* problem_;
    QTableWidget* grid_;
    std::vector<bool> rowNegative_;  // per grid row: in the block below zero
};

}  // namespace quelvarin
