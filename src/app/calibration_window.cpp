/*
 * A window for editing a calibration run, with three tabs: setup fields and tables, readings per
 * set point, and results with a deviation plot and an uncertainty budget. Every edit goes into
 * form_, and then Edited() rebuilds the results, the title and the readings table from what form_
 * now holds. filling_ is set while the code itself refills a table, so the itemChanged handlers do
 * not write those values back into form_. Runs, CSV readings and certificates go to and from files
 * through form_. Closing with unsaved changes asks first, unless CloseDiscarding was called.
 */
#include "app/calibration_window.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/qt_helpers.h"
#include "files/user_file.h"
#include "report/certificate.h"
#include "report/deviation_plot.h"

namespace quelvarin {

namespace {

using Section = CalibrationForm::Section;

// key names the field in form_ (UutField, SetUutField); heading is the column title. A column's
// index in the table is its index in kUutColumns, and UutEdited depends on that.
struct UutColumn {
    const char* key;
    const char* heading;
};
constexpr UutColumn kUutColumns[] = {
    {"id", "ID"},
    {"sensor", "Sensor"},
    {"quantity", "Quantity"},
    {"resolution", "Resolution"},
    {"lrv", "LRV \u00B0C"},
    {"urv", "URV \u00B0C"},
    {"ref_junction", "Ref. junction \u00B0C"},
    {"u_ref_junction", "u(ref. junction) \u00B0C"},
    {"class", "Class"},
    {"limit", "Limit \u00B0C"},
};

// The deviation plot of the UUT chosen beside it, drawn as the certificate
// draws it.
class PlotView : public QWidget {
public:
    // It holds references to the window's form and to the combo box beside it, so both must
    // outlive the view. The minimum height is fourteen text lines.
    PlotView(QWidget* parent, const CalibrationForm& form, const QComboBox& uut)
        : QWidget(parent), form_(form), uut_(uut) {
        setMinimumHeight(fontMetrics().height() * 14);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::Text));
        const int uut = uut_.currentIndex();
        // currentIndex is -1 when the combo box is empty. Without a run and results, or with an
        // index past the run's UUTs, it shows a notice instead of drawing.
        if (!form_.run() || !form_.results() || uut < 0 || static_cast<std::size_t>(uut) >= form_.run()->uuts.size()) {
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No results to plot"));
            return;
        }
        // The plot is drawn inside a 4-pixel margin on every side.
        DrawDeviationPlot(painter, QRectF(rect()).adjusted(4, 4, -4, -4), *form_.run(), *form_.results(),
                          static_cast<std::size_t>(uut));
    }

private:
    const CalibrationForm& form_;
    const QComboBox& uut_;
};

// Starts with no rows and one column per heading. With an empty list there are no columns, and the
// readings and results tables set theirs later. Each row is one text line plus 8 pixels high.
QTableWidget* Table(QWidget* parent, const char* name, const QString& accessible, const QStringList& headings) {
    auto* table = new QTableWidget(0, static_cast<int>(headings.size()), parent);
    table->setObjectName(name);
    table->setAccessibleName(accessible);
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->setWordWrap(false);
    // Tab goes on to the next control; the arrows move from cell to cell.
    table->setTabKeyNavigation(false);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // The accessible name drops the mnemonic '&' and any "...", so "&Open Run..." becomes "Open
    // Run".
    b->setAccessibleName(QString(text).remove('&').remove(QStringLiteral("...")));
    // Enter in a field presses no button.
    b->setAutoDefault(false);
    return b;
}

QTableWidgetItem* ReadOnly(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Only the editable flag is cleared, so the cell can still be selected and copied.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace

// form_ is given profiles while profiles_ takes it by move. That works only if form_ is declared
// before profiles_ and is therefore initialised first.
FrmCalibrationRun::FrmCalibrationRun(QWidget* parent, std::vector<Profile> profiles, const std::string& sensorsPath)
    : QDialog(parent), form_(profiles, sensorsPath), profiles_(std::move(profiles)) {
    // A window of its own beside the main window, not a dialog kept above it.
    setWindowFlags(Qt::Window);
    setObjectName("frmCalibrationRun");
    // The window deletes itself once it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("tabCalibration");
    tabs_->setAccessibleName(QStringLiteral("Calibration run"));
    tabs_->addTab(BuildSetup(), QStringLiteral("&Setup"));
    tabs_->addTab(BuildReadings(), QStringLiteral("&Readings"));
    tabs_->addTab(BuildResults(), QStringLiteral("Res&ults"));
    layout->addWidget(tabs_, 1);

    problem_ = new QLabel(this);
    problem_->setObjectName("lblProblem");
    problem_->setAccessibleName(QStringLiteral("Why there are no results"));
    problem_->setWordWrap(true);
    layout->addWidget(problem_);
    overall_ = new QLabel(this);
    overall_->setObjectName("lblOverall");
    overall_->setAccessibleName(QStringLiteral("Overall verdict"));
    QFont bold = overall_->font();
    bold.setBold(true);
    overall_->setFont(bold);
    overall_->setWordWrap(true);
    layout->addWidget(overall_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* open = Button(this, "bttOpenRun", QStringLiteral("&Open Run..."));
    QPushButton* save = Button(this, "bttSaveRun", QStringLiteral("Sa&ve Run"));
    QPushButton* saveAs = Button(this, "bttSaveRunAs", QStringLiteral("Save Run &As..."));
    QPushButton* exportCsv = Button(this, "bttExportCsv", QStringLiteral("E&xport CSV..."));
    QPushButton* certificate = Button(this, "bttCertificate", QStringLiteral("&Certificate..."));
    QPushButton* savePdf = Button(this, "bttSaveCertificate", QStringLiteral("Certificate &PDF..."));
    for (QPushButton* b : {open, save, saveAs, exportCsv, certificate, savePdf}) {
        buttons->addButton(b, QDialogButtonBox::ActionRole);
    }
    // The six action buttons already have auto-default off through Button. This loop also covers
    // the Close button that the box made itself.
    for (QAbstractButton* b : buttons->buttons()) {
        if (auto* push = qobject_cast<QPushButton*>(b)) push->setAutoDefault(false);
    }
    layout->addWidget(buttons);
    // Close leads through QDialog's close handling to reject below, which asks before unsaved
    // changes are dropped.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(open, &QPushButton::clicked, this, [this] {
        // Checked before the file dialog opens, so choosing to keep the changes opens nothing.
        if (!MayDiscard()) return;
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Run"), QString(),
                                                          QStringLiteral("Run files (*.toml);;All files (*)"));
        if (!path.isEmpty()) OpenRun(path);
    });
    // A cancelled dialog gives an empty path, and nothing is saved.
    auto saveAsked = [this] {
        const QString path = AskSaveName(QStringLiteral("Save Run"), QStringLiteral("Run files (*.toml)"), "toml");
        if (!path.isEmpty()) SaveRun(path);
    };
    connect(save, &QPushButton::clicked, this, [this, saveAsked] {
        // A run that has never been saved has no path yet, so Save behaves as Save As.
        if (form_.path().empty()) {
            saveAsked();
        } else {
            SaveRun(Q(form_.path()));
        }
    });
    connect(saveAs, &QPushButton::clicked, this, saveAsked);
    connect(exportCsv, &QPushButton::clicked, this, [this] {
        const QString path = AskSaveName(QStringLiteral("Export CSV"), QStringLiteral("CSV files (*.csv)"), "csv");
        if (!path.isEmpty()) ExportCsv(path);
    });
    connect(certificate, &QPushButton::clicked, this, &FrmCalibrationRun::Certificate);
    connect(savePdf, &QPushButton::clicked, this, [this] {
        const QString path =
            AskSaveName(QStringLiteral("Save Certificate"), QStringLiteral("PDF files (*.pdf)"), "pdf");
        if (!path.isEmpty()) SaveCertificate(path);
    });

    // The setup fields are filled from form_ first. Edited then builds the results, the title and
    // the readings table from it.
    FillSetup();
    Edited();
    // As large as the tables need, within the screen; the tabs scroll inside.
    resize(FittedToScreen(this, QSize(fontMetrics().averageCharWidth() * 130, fontMetrics().height() * 42)));
}

QWidget* FrmCalibrationRun::BuildSetup() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("scrSetup");
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    auto* layout = new QVBoxLayout(page);
    // Each line edit is recorded in fields_ with its section, and its key is kept as a property so
    // that FillSetup can read it back. Only textEdited is connected, which is emitted for typing
    // and not for setText, so FillSetup does not write its own text back into form_.
    auto field = [this, page](QFormLayout* form, Section section, const char* key, const char* name,
                              const QString& label) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(name);
        edit->setAccessibleName(QString(label).remove('&').remove(':'));
        form->addRow(label, edit);
        fields_.emplace_back(section, edit);
        edit->setProperty("key", QString::fromLatin1(key));
        connect(edit, &QLineEdit::textEdited, this, [this, section, key](const QString& text) {
            form_.SetField(section, key, text.toStdString());
            Edited();
        });
    };
    auto* header = new QGroupBox(QStringLiteral("Run"), page);
    auto* hf = new QFormLayout(header);
    field(hf, Section::Run, "title", "txtTitle", QStringLiteral("&Title:"));
    field(hf, Section::Run, "laboratory", "txtLaboratory", QStringLiteral("&Laboratory:"));
    field(hf, Section::Run, "customer", "txtCustomer", QStringLiteral("C&ustomer:"));
    field(hf, Section::Run, "date", "txtDate", QStringLiteral("&Date:"));
    field(hf, Section::Run, "operator", "txtOperator", QStringLiteral("&Operator:"));
    field(hf, Section::Run, "ambient", "txtAmbient", QStringLiteral("Am&bient:"));
    field(hf, Section::Run, "procedure", "txtProcedure", QStringLiteral("&Procedure:"));
    field(hf, Section::Run, "coverage", "txtCoverage", QStringLiteral("Coverage &k:"));
    decision_ = new QComboBox(header);
    decision_->setObjectName("cboDecision");
    decision_->setAccessibleName(QStringLiteral("Decision rule"));
    // The item data ("simple", "guard-band") is what is stored in form_; the visible text is only
    // a label.
    decision_->addItem(QStringLiteral("Simple acceptance"), QStringLiteral("simple"));
    decision_->addItem(QStringLiteral("Guard band w = U"), QStringLiteral("guard-band"));
    hf->addRow(QStringLiteral("Decision &rule:"), decision_);
    unit_ = new QComboBox(header);
    unit_->setObjectName("cboUnit");
    unit_->setAccessibleName(QStringLiteral("Unit of the results"));
    for (const char* u : {"C", "F", "K"}) unit_->addItem(QString::fromLatin1(u), QString::fromLatin1(u));
    hf->addRow(QStringLiteral("U&nit:"), unit_);
    layout->addWidget(header);

    auto* reference = new QGroupBox(QStringLiteral("Reference"), page);
    auto* rf = new QFormLayout(reference);
    field(rf, Section::Reference, "sensor", "txtReferenceSensor", QStringLiteral("S&ensor:"));
    referenceQuantity_ = new QComboBox(reference);
    referenceQuantity_->setObjectName("cboReferenceQuantity");
    referenceQuantity_->setAccessibleName(QStringLiteral("Reference quantity"));
    for (const char* q : {"ohms", "w", "uV", "mV", "celsius"}) {
        referenceQuantity_->addItem(QString::fromLatin1(q), QString::fromLatin1(q));
    }
    rf->addRow(QStringLiteral("&Quantity:"), referenceQuantity_);
    field(rf, Section::Reference, "U", "txtReferenceU", QStringLiteral("U (\u00B0C):"));
    field(rf, Section::Reference, "k", "txtReferenceK", QStringLiteral("k:"));
    field(rf, Section::Reference, "drift", "txtReferenceDrift", QStringLiteral("Drift (\u00B0C):"));
    field(rf, Section::Reference, "resolution", "txtReferenceResolution", QStringLiteral("Resolution:"));
    layout->addWidget(reference);

    auto* source = new QGroupBox(QStringLiteral("Source"), page);
    auto* sf = new QFormLayout(source);
    field(sf, Section::Source, "name", "txtSourceName", QStringLiteral("Na&me:"));
    field(sf, Section::Source, "stability", "txtStability", QStringLiteral("Stability (\u00B0C):"));
    field(sf, Section::Source, "uniformity", "txtUniformity", QStringLiteral("Uniformity (\u00B0C):"));
    layout->addWidget(source);

    // activated is emitted only when the user picks an item, not when FillSetup calls
    // setCurrentIndex, so filling the combo boxes does not change form_.
    auto choice = [this](QComboBox* box, Section section, const char* key) {
        connect(box, &QComboBox::activated, this, [this, box, section, key] {
            form_.SetField(section, key, box->currentData().toString().toStdString());
            Edited();
        });
    };
    choice(decision_, Section::Run, "decision");
    choice(unit_, Section::Run, "unit");
    choice(referenceQuantity_, Section::Reference, "quantity");

    auto* uutBox = new QGroupBox(QStringLiteral("Sensors under test"), page);
    auto* ul = new QVBoxLayout(uutBox);
    QStringList headings;
    for (const UutColumn& c : kUutColumns) headings << QString::fromUtf8(c.heading);
    uuts_ = Table(uutBox, "grdUuts", QStringLiteral("Sensors under test"), headings);
    ul->addWidget(uuts_);
    auto* ub = new QHBoxLayout;
    QPushButton* addUut = Button(uutBox, "bttAddUut", QStringLiteral("Add UUT"));
    QPushButton* removeUut = Button(uutBox, "bttRemoveUut", QStringLiteral("Remove UUT"));
    ub->addWidget(addUut);
    ub->addWidget(removeUut);
    ub->addStretch();
    ul->addLayout(ub);
    layout->addWidget(uutBox);
    // itemChanged is also emitted while FillUuts sets items; UutEdited ignores it then through
    // filling_.
    connect(uuts_, &QTableWidget::itemChanged, this, &FrmCalibrationRun::UutEdited);
    connect(addUut, &QPushButton::clicked, this, [this] {
        form_.AddUut();
        FillUuts();
        Edited();
    });
    connect(removeUut, &QPushButton::clicked, this, [this] {
        // With no row selected, currentRow is -1 and nothing is removed.
        if (uuts_->currentRow() < 0) return;
        form_.RemoveUut(static_cast<std::size_t>(uuts_->currentRow()));
        FillUuts();
        Edited();
    });

    auto* pointBox = new QGroupBox(QStringLiteral("Set points"), page);
    auto* pl = new QVBoxLayout(pointBox);
    points_ = Table(pointBox, "grdPoints", QStringLiteral("Set points"),
                    {QStringLiteral("Set point \u00B0C"), QStringLiteral("Phase (as-found or as-left)")});
    pl->addWidget(points_);
    auto* pb = new QHBoxLayout;
    QPushButton* addPoint = Button(pointBox, "bttAddPoint", QStringLiteral("Add Point"));
    QPushButton* removePoint = Button(pointBox, "bttRemovePoint", QStringLiteral("Remove Point"));
    pb->addWidget(addPoint);
    pb->addWidget(removePoint);
    pb->addStretch();
    pl->addLayout(pb);
    layout->addWidget(pointBox);
    connect(points_, &QTableWidget::itemChanged, this, &FrmCalibrationRun::PointEdited);
    connect(addPoint, &QPushButton::clicked, this, [this] {
        form_.AddPoint();
        FillPoints();
        Edited();
    });
    connect(removePoint, &QPushButton::clicked, this, [this] {
        if (points_->currentRow() < 0) return;
        form_.RemovePoint(static_cast<std::size_t>(points_->currentRow()));
        FillPoints();
        Edited();
    });
    layout->addStretch();
    scroll->setWidget(page);
    return scroll;
}

QWidget* FrmCalibrationRun::BuildReadings() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    point_ = new QComboBox(page);
    point_->setObjectName("cboPoint");
    point_->setAccessibleName(QStringLiteral("Set point"));
    auto* label = new QLabel(QStringLiteral("Set &point:"), page);
    label->setBuddy(point_);
    top->addWidget(label);
    top->addWidget(point_, 1);
    QPushButton* paste = Button(page, "bttPaste", QStringLiteral("Pas&te"));
    QPushButton* import = Button(page, "bttImportCsv", QStringLiteral("&Import CSV..."));
    top->addWidget(paste);
    top->addWidget(import);
    layout->addLayout(top);
    // No columns yet: FillReadings sets a Reference column plus one column per UUT id.
    readings_ = Table(page, "grdReadings", QStringLiteral("Readings"), {});
    // AnyKeyPressed lets typing into a selected cell start an edit at once.
    readings_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    // The filter catches Ctrl+V before any shortcut does; see eventFilter.
    readings_->installEventFilter(this);
    layout->addWidget(readings_, 1);
    auto* hint = new QLabel(
        QStringLiteral("A row per reading; an empty cell is no reading. Paste cells copied from a spreadsheet with "
                       "Ctrl+V."),
        page);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    // FillReadings blocks this box's signals while it refills the point list, so refilling does
    // not call it again.
    connect(point_, &QComboBox::currentIndexChanged, this, [this] { FillReadings(); });
    connect(readings_, &QTableWidget::itemChanged, this, &FrmCalibrationRun::ReadingEdited);
    connect(paste, &QPushButton::clicked, this, &FrmCalibrationRun::PasteReadings);
    connect(import, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import Readings"), QString(),
                                                          QStringLiteral("CSV files (*.csv);;All files (*)"));
        if (!path.isEmpty()) ImportCsv(path);
    });
    return page;
}

QWidget* FrmCalibrationRun::BuildResults() {
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName("splResults");
    results_ = Table(split, "grdResults", QStringLiteral("Results"), {});
    // Selecting a row shows that result's budget through FillBudget.
    results_->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_->setSelectionMode(QAbstractItemView::SingleSelection);
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    split->addWidget(results_);
    auto* plotPage = new QWidget(split);
    auto* pl = new QVBoxLayout(plotPage);
    pl->setContentsMargins(0, 0, 0, 0);
    plotUut_ = new QComboBox(plotPage);
    plotUut_->setObjectName("cboPlotUut");
    plotUut_->setAccessibleName(QStringLiteral("UUT plotted"));
    pl->addWidget(plotUut_);
    plot_ = new PlotView(plotPage, form_, *plotUut_);
    plot_->setObjectName("wdgPlot");
    plot_->setAccessibleName(QStringLiteral("Deviation plot"));
    pl->addWidget(plot_, 1);
    split->addWidget(plotPage);
    budget_ = Table(split, "grdBudget", QStringLiteral("Budget of the selected result"),
                    {QStringLiteral("Component"), QStringLiteral("Value"), QStringLiteral("Unit"),
                     QStringLiteral("Divisor"), QStringLiteral("Sensitivity"), QStringLiteral("Contribution \u00B0C")});
    budget_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    split->addWidget(budget_);
    connect(results_, &QTableWidget::itemSelectionChanged, this, &FrmCalibrationRun::FillBudget);
    // qOverload picks the update() that takes no arguments, since QWidget::update is overloaded.
    connect(plotUut_, &QComboBox::currentIndexChanged, plot_, qOverload<>(&QWidget::update));
    return split;
}

void FrmCalibrationRun::FillSetup() {
    for (auto& [section, edit] : fields_) {
        // setText does not emit textEdited, so filling the fields does not write them back into
        // form_.
        edit->setText(Q(form_.Field(section, edit->property("key").toString().toStdString())));
    }
    // A value the combo box does not offer, an empty one included, selects the fallback index 0.
    // An empty decision therefore shows "Simple acceptance".
    auto select = [](QComboBox* box, const std::string& value, int fallback) {
        const int at = box->findData(Q(value));
        box->setCurrentIndex(at >= 0 ? at : fallback);
    };
    select(decision_, form_.Field(Section::Run, "decision"), 0);
    select(unit_, form_.Field(Section::Run, "unit"), 0);
    select(referenceQuantity_, form_.Field(Section::Reference, "quantity"), 0);
    FillUuts();
    FillPoints();
}

void FrmCalibrationRun::FillUuts() {
    // setItem emits itemChanged. filling_ makes UutEdited ignore those signals while the table is
    // rebuilt with new items.
    filling_ = true;
    const auto& uuts = form_.draft().uuts;
    uuts_->setRowCount(static_cast<int>(uuts.size()));
    for (std::size_t r = 0; r < uuts.size(); ++r) {
        for (int c = 0; c < static_cast<int>(std::size(kUutColumns)); ++c) {
            uuts_->setItem(static_cast<int>(r), c, new QTableWidgetItem(Q(form_.UutField(r, kUutColumns[c].key))));
        }
    }
    uuts_->resizeColumnsToContents();
    filling_ = false;
}

void FrmCalibrationRun::FillPoints() {
    // The same guard as in FillUuts, for PointEdited.
    filling_ = true;
    const auto& points = form_.draft().points;
    points_->setRowCount(static_cast<int>(points.size()));
    for (std::size_t r = 0; r < points.size(); ++r) {
        points_->setItem(static_cast<int>(r), 0, new QTableWidgetItem(Q(points[r].setpoint)));
        points_->setItem(static_cast<int>(r), 1, new QTableWidgetItem(Q(points[r].phase)));
    }
    filling_ = false;
}

void FrmCalibrationRun::FillReadings() {
    filling_ = true;
    const auto& draft = form_.draft();
    // The point list names each point as it is typed.
    const int chosen = std::max(0, point_->currentIndex());
    point_->blockSignals(true);
    point_->clear();
    for (std::size_t p = 0; p < draft.points.size(); ++p) {
        const DraftPoint& point = draft.points[p];
        // For example "2: 150 °C as-left". A point with no phase is shown as "as-found".
        point_->addItem(QStringLiteral("%1: %2 \u00B0C %3")
                            .arg(p + 1)
                            .arg(Q(point.setpoint), Q(point.phase.empty() ? "as-found" : point.phase)));
    }
    // A choice past the new end moves to the last point. For example, point 3 chosen and two
    // points left selects index 1; with no points the index is -1.
    point_->setCurrentIndex(std::min(chosen, point_->count() - 1));
    point_->blockSignals(false);
    QStringList headings{QStringLiteral("Reference")};
    for (std::size_t u = 0; u < draft.uuts.size(); ++u) headings << Q(form_.UutField(u, "id"));
    readings_->setColumnCount(static_cast<int>(headings.size()));
    readings_->setHorizontalHeaderLabels(headings);
    const int point = point_->currentIndex();
    if (point < 0) {
        readings_->setRowCount(0);
        filling_ = false;
        return;
    }
    const auto p = static_cast<std::size_t>(point);
    // One empty row after the readings, to type the next one into.
    const std::size_t rows = form_.ReadingRows(p) + 1;
    // setRowCount keeps the items already in the rows that remain, which lets the loop below
    // update them in place.
    readings_->setRowCount(static_cast<int>(rows));
    // Cells are set in place: an editor open on one stays open.
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < static_cast<std::size_t>(headings.size()); ++c) {
            const QString text = Q(form_.Reading(p, r, c));
            QTableWidgetItem* item = readings_->item(static_cast<int>(r), static_cast<int>(c));
            if (!item) {
                readings_->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(text));
            } else if (item->text() != text) {
                item->setText(text);
            }
        }
    }
    filling_ = false;
}

void FrmCalibrationRun::FillResults() {
    problem_->setText(Q(form_.problem()));
    // The problem label is shown only when the form reports a problem. Its colour comes from
    // NoticeColour.
    problem_->setVisible(!form_.problem().empty());
    QPalette notice = problem_->palette();
    notice.setColor(QPalette::WindowText, NoticeColour(palette()));
    problem_->setPalette(notice);
    // With no results the headings use the Celsius symbol.
    const std::string unit(UnitSymbol(form_.results() ? form_.results()->unit : TemperatureUnit::Celsius));
    const QString u = Q(unit);
    results_->setColumnCount(10);
    results_->setHorizontalHeaderLabels({QStringLiteral("Set point %1").arg(u), QStringLiteral("Phase"),
                                         QStringLiteral("t_ref %1").arg(u), QStringLiteral("UUT"),
                                         QStringLiteral("Mean reading"), QStringLiteral("t_uut %1").arg(u),
                                         QStringLiteral("e %1").arg(u), QStringLiteral("U %1").arg(u),
                                         QStringLiteral("L %1").arg(u), QStringLiteral("Verdict")});
    // The selected row and the plotted UUT are read before the tables are cleared, so both can be
    // restored after the rebuild.
    const int selected = results_->currentRow();
    const int uutChosen = plotUut_->currentIndex();
    // Signals are blocked so that filling the combo box does not repaint the plot for each item;
    // the plot is updated once at the end.
    plotUut_->blockSignals(true);
    plotUut_->clear();
    if (!form_.results() || !form_.run()) {
        results_->setRowCount(0);
        overall_->clear();
        budget_->setRowCount(0);
        plotUut_->blockSignals(false);
        plot_->update();
        return;
    }
    const Run& run = *form_.run();
    const CalibrationResults& results = *form_.results();
    for (const UutSpec& uut : run.uuts) plotUut_->addItem(Q(uut.id));
    plotUut_->setCurrentIndex(std::clamp(uutChosen, 0, plotUut_->count() - 1));
    plotUut_->blockSignals(false);
    results_->setRowCount(static_cast<int>(results.cells.size()));
    for (std::size_t r = 0; r < results.cells.size(); ++r) {
        const CalibrationCell& c = results.cells[r];
        // An Error verdict shows its reason; every other verdict shows its name.
        const QString verdict =
            c.verdict == CellVerdict::Error ? QStringLiteral("Error: %1").arg(Q(c.reason)) : Q(VerdictName(c.verdict));
        const QString cells[] = {
            Q(c.setpointText), Q(PhaseName(c.phase)), Q(c.tRefText),     Q(run.uuts[c.uut].id), Q(c.meanText),
            Q(c.tUutText),     Q(c.errorText),        Q(c.expandedText), Q(c.limitText),        verdict};
        // Ten cells per row, in the order of the headings set above.
        for (int col = 0; col < 10; ++col) results_->setItem(static_cast<int>(r), col, ReadOnly(cells[col]));
    }
    results_->resizeColumnsToContents();
    // The earlier row is selected again only if it still exists. The selection signal and the
    // FillBudget call below then show its budget.
    if (selected >= 0 && selected < results_->rowCount()) results_->selectRow(selected);
    QStringList overall;
    for (const UutOverall& o : results.overall) {
        overall << QStringLiteral("%1: %2").arg(Q(run.uuts[o.uut].id), Q(VerdictName(o.verdict)));
    }
    // For example "Overall: T1: pass; T2: fail" when the run has two UUTs.
    overall_->setText(QStringLiteral("Overall: ") + overall.join(QStringLiteral("; ")));
    FillBudget();
    plot_->update();
}

void FrmCalibrationRun::FillBudget() {
    const int row = results_->currentRow();
    // With no selected row, or a row past the results, the budget table is emptied.
    if (!form_.results() || row < 0 || static_cast<std::size_t>(row) >= form_.results()->cells.size()) {
        budget_->setRowCount(0);
        return;
    }
    const CalibrationCell& c = form_.results()->cells[static_cast<std::size_t>(row)];
    // One row per budget line plus two summary rows. With four lines, the table has six rows, and
    // the summaries are in rows 4 and 5, labelled in column 0 with their values in column 5.
    budget_->setRowCount(static_cast<int>(c.budget.size()) + 2);
    int r = 0;
    for (const BudgetLine& line : c.budget) {
        const QString cells[] = {Q(line.component), Q(line.value),       Q(line.unit),
                                 Q(line.divisor),   Q(line.sensitivity), Q(line.contribution)};
        for (int col = 0; col < 6; ++col) budget_->setItem(r, col, ReadOnly(cells[col]));
        ++r;
    }
    budget_->setItem(r, 0, ReadOnly(QStringLiteral("combined standard uncertainty u_c")));
    budget_->setItem(r, 5, ReadOnly(Q(c.ucText)));
    ++r;
    budget_->setItem(r, 0, ReadOnly(QStringLiteral("expanded uncertainty U (L/U %1)").arg(Q(c.ratioText))));
    budget_->setItem(r, 5, ReadOnly(Q(c.expandedText)));
    budget_->resizeColumnsToContents();
}

// Results are rebuilt before the readings table, which follows any change to the UUT ids and set
// points.
void FrmCalibrationRun::Edited() {
    FillResults();
    ShowTitle();
    // The readings table follows the UUT ids and set points.
    FillReadings();
}

void FrmCalibrationRun::UutEdited(QTableWidgetItem* item) {
    if (filling_) return;
    // The edited column's index selects the key from kUutColumns.
    form_.SetUutField(static_cast<std::size_t>(item->row()), kUutColumns[item->column()].key,
                      item->text().toStdString());
    Edited();
}

void FrmCalibrationRun::PointEdited(QTableWidgetItem* item) {
    if (filling_) return;
    const auto row = static_cast<std::size_t>(item->row());
    // Column 0 holds the set point and column 1 the phase.
    if (item->column() == 0) {
        form_.SetSetpoint(row, item->text().toStdString());
    } else {
        form_.SetPhase(row, item->text().toStdString());
    }
    Edited();
}

void FrmCalibrationRun::ReadingEdited(QTableWidgetItem* item) {
    // Called once an edit is committed: Esc leaves the cell as it was and
    // records nothing.
    if (filling_ || point_->currentIndex() < 0) return;
    // The cell's row and column are passed to form_ as they are; column 0 is the reference column.
    form_.SetReading(static_cast<std::size_t>(point_->currentIndex()), static_cast<std::size_t>(item->row()),
                     static_cast<std::size_t>(item->column()), item->text().toStdString());
    // Results and title change at once. The table is refilled later because this handler runs
    // inside the table's own item change.
    FillResults();
    ShowTitle();
    // The table itself (a row to type the next reading into) once its
    // editor has closed.
    QTimer::singleShot(0, this, [this] { FillReadings(); });
}

void FrmCalibrationRun::PasteReadings() {
    const int point = point_->currentIndex();
    if (point < 0) return;
    // With no current cell, the indices are -1 and the paste starts at the first row and column.
    const int row = std::max(0, readings_->currentRow());
    const int column = std::max(0, readings_->currentColumn());
    form_.Paste(static_cast<std::size_t>(point), static_cast<std::size_t>(row), static_cast<std::size_t>(column),
                QApplication::clipboard()->text().toStdString());
    // Edited and not only FillResults, because a paste can add rows that the readings table must
    // show.
    Edited();
}

bool FrmCalibrationRun::eventFilter(QObject* watched, QEvent* event) {
    // Both event types are handled: ShortcutOverride comes first and decides whether the key
    // reaches the table as a key press or goes to a shortcut.
    if (watched == readings_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            // Ctrl+V in the table pastes cells here, whatever else it is a
            // shortcut of.
            if (event->type() == QEvent::ShortcutOverride) {
                // Accepting the override sends Ctrl+V to the table as a KeyPress, which then
                // pastes. Returning true keeps the table from handling it as well.
                event->accept();
            } else {
                PasteReadings();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmCalibrationRun::ShowPoint(int point) { point_->setCurrentIndex(point); }

void FrmCalibrationRun::ShowTitle() {
    // For example "Calibration Run: run.toml *". Only the file name is shown, and the star only
    // while there are unsaved changes.
    const QString name = form_.path().empty() ? QStringLiteral("new run") : QFileInfo(Q(form_.path())).fileName();
    setWindowTitle(
        QStringLiteral("Calibration Run: %1%2").arg(name, form_.unsaved() ? QStringLiteral(" *") : QString()));
}

// Always returns false, so each caller can return its result as its own failure.
bool FrmCalibrationRun::Failed(const QString& what, const QString& message) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Calibration Run"), QStringLiteral("%1 %2").arg(what, message),
                    QMessageBox::Ok, this);
    box.setObjectName("msgCalibrationFailed");
    box.exec();
    return false;
}

QString FrmCalibrationRun::AskSaveName(const QString& title, const QString& filter, const char* extension) {
    return AskSaveFileName(this, title, filter, extension, "dlgSaveCalibration");
}

bool FrmCalibrationRun::OpenRun(const QString& path) {
    const std::string p = path.toStdString();
    const FileText file = ReadTextFile(p);
    if (!file.text) return Failed(QStringLiteral("Could not open"), Q(FileProblem{p, 0, 0, file.problem}.text()));
    // Every problem the form finds is shown, one per line. The setup is refilled only when there
    // is none.
    const std::vector<FileProblem> problems = form_.Open(*file.text, p);
    if (!problems.empty()) {
        QStringList lines;
        for (const FileProblem& problem : problems) lines << Q(problem.text());
        return Failed(QStringLiteral("Could not open the run:"), lines.join('\n'));
    }
    FillSetup();
    Edited();
    return true;
}

bool FrmCalibrationRun::SaveRun(const QString& path) {
    const RunFileText text = form_.SaveText();
    // Problems from building the text stop the save before anything is written.
    if (!text.problems.empty()) {
        QStringList lines;
        for (const std::string& problem : text.problems) lines << Q(problem);
        return Failed(QStringLiteral("Could not save the run:"), lines.join('\n'));
    }
    try {
        WriteUserFile(path.toStdString(), text.text);
    } catch (const UserFileError& e) {
        return Failed(QStringLiteral("Could not save"), Q(e.message));
    }
    // The run is marked saved and takes the new path only after the write succeeds, so a failed
    // save keeps the title's star.
    form_.MarkSaved(path.toStdString());
    ShowTitle();
    return true;
}

bool FrmCalibrationRun::ImportCsv(const QString& path) {
    const std::string p = path.toStdString();
    const FileText file = ReadTextFile(p);
    if (!file.text) return Failed(QStringLiteral("Could not import"), Q(FileProblem{p, 0, 0, file.problem}.text()));
    const std::vector<FileProblem> problems = form_.ImportCsv(*file.text, p);
    if (!problems.empty()) {
        QStringList lines;
        for (const FileProblem& problem : problems) lines << Q(problem.text());
        return Failed(QStringLiteral("Could not import the readings:"), lines.join('\n'));
    }
    // Edited does not refill the set-point table, so FillPoints is called first.
    FillPoints();
    Edited();
    return true;
}

bool FrmCalibrationRun::ExportCsv(const QString& path) {
    // Without results, the form's problem is the message.
    if (!form_.results()) return Failed(QStringLiteral("No results to export:"), Q(form_.problem()));
    try {
        WriteUserFile(path.toStdString(), form_.ResultsCsv());
    } catch (const UserFileError& e) {
        return Failed(QStringLiteral("Could not save"), Q(e.message));
    }
    return true;
}

std::string FrmCalibrationRun::CertificateBytes() const {
    // Dereferences both run and results. Its callers check results() before calling it.
    return CertificatePdf(CertificateContent{*form_.run(), *form_.results(), profiles_, {}}, LocalPaper());
}

bool FrmCalibrationRun::SaveCertificate(const QString& path) {
    if (!form_.results()) return Failed(QStringLiteral("No certificate:"), Q(form_.problem()));
    try {
        WriteUserFile(path.toStdString(), CertificateBytes());
    } catch (const UserFileError& e) {
        return Failed(QStringLiteral("Could not save"), Q(e.message));
    }
    return true;
}

void FrmCalibrationRun::Certificate() {
    if (!form_.results()) {
        Failed(QStringLiteral("No certificate:"), Q(form_.problem()));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The page size comes from LocalPaper, as for the PDF.
    printer.setPageSize(LocalPaper());
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName("dlgCertificatePreview");
    preview.setWindowTitle(QStringLiteral("Certificate"));
    // The preview asks for the pages each time it needs them, and each request paints the
    // certificate again from the current run and results.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* device) {
        PaintCertificate(*device, CertificateContent{*form_.run(), *form_.results(), profiles_, {}});
    });
    preview.exec();
}

bool FrmCalibrationRun::MayDiscard() {
    // The question is asked only when discarding_ is not set and the run has unsaved changes.
    return discarding_ || !form_.unsaved() ||
           AskDiscard(this, QStringLiteral("Calibration Run"),
                      QStringLiteral("The run has changes that are not saved. Close without saving them?"),
                      "msgCalibrationUnsaved");
}

// The flag makes the reject that close() leads to skip the question.
void FrmCalibrationRun::CloseDiscarding() {
    discarding_ = true;
    close();
}

// Esc, the Close button and closing the window all come here. The dialog stays open when the user
// chooses to keep the changes.
void FrmCalibrationRun::reject() {
    if (MayDiscard()) QDialog::reject();
}

}  // namespace quelvarin
