// The reference-table window: a sensor's table in the printed layout, with
// its range, saved as CSV, printed, or saved as PDF.
#pragma once

#include <QDialog>

#include "window/reference_table.h"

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

    // Each writes the file as quelvarin-cli --output does (through links,
    // keeping mode and owner, all or nothing where it replaces a regular
    // file) or says why in a message box naming the file.
    bool SaveCsv(const QString& path);
    bool SavePdf(const QString& path);

    // Copies the selected rows as tab-separated text.
    void CopyRows();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SensorChosen();
    void Rebuild();
    void Paint(QPagedPaintDevice& device) const;
    void Print();
    bool Failed(const QString& path, const QString& reason);

    TableRequest request_;
    PrintedTable table_;
    QComboBox* sensor_;
    QSpinBox* from_;
    QSpinBox* to_;
    QLabel* header_;
    QTableWidget* grid_;
};

}  // namespace quelvarin
