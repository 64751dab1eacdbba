/*
 * Fits a sensor calibration to points the user types or pastes and can save the result as a named
 * profile in the sensors file. The kind combo selects one page of options in a stacked widget, and
 * both are filled from kCurveKinds in the same order, so one index serves both. FitPoints reads
 * the selected page's fields and every non-blank table row into a FitRequest, runs Fit, and keeps
 * the resulting profile in fitted_ with its residual lines. SaveProfile needs that fit: choosing
 * another kind, toggling the resistance box, editing a cell or any failed step clears fitted_ and
 * disables saving. A successful save is kept in saved_, which savedProfile returns.
 */
#include "app/fit_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

#include "app/qt_helpers.h"
#include "curves/rtd_curves.h"
#include "fit/fit.h"
#include "profiles/sensors_file.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

// The table opens with this many rows and returns to it on Clear; the minimum height of the table
// is sized to show them all.
constexpr int kInitialRows = 8;

// A cell's or field's text as the core reads it: a decimal comma, as
// spreadsheets of many locales copy it, is a point.
std::string FieldText(const QString& text) {
    // Commas become points only when the text has no point at all: "1,5" reads as "1.5", and
    // "12.5" is left as it is; surrounding blanks are dropped either way.
    QString t = text.trimmed();
    if (!t.contains('.')) t.replace(',', '.');
    return t.toStdString();
}

// Caption shown in the kind combo; a value outside the switch gets an empty caption.
QString KindCaption(CurveKind kind) {
    switch (kind) {
        case CurveKind::Cvd: return QStringLiteral("Callendar\u2013Van Dusen (platinum RTD)");
        case CurveKind::Its90: return QStringLiteral("ITS-90 deviation (SPRT)");
        case CurveKind::Thermocouple: return QStringLiteral("Thermocouple deviation");
        case CurveKind::SteinhartHart: return QStringLiteral("Steinhart\u2013Hart (thermistor)");
        case CurveKind::Beta: return QStringLiteral("\u03B2 model (thermistor)");
        case CurveKind::NamedCurve: return QStringLiteral("Deviation from a standard curve (nickel, copper RTD)");
    }
    return {};
}

// A row that holds no digit at all is a heading pasted with the points
// ("Temperature, Resistance"), not a point.
bool IsHeading(const std::string& where, const std::string& value) {
    // A cell left empty also counts as digitless, so a first row such as "Temperature" with the
    // reading cell blank is treated as a heading too.
    auto digitless = [](const std::string& s) { return s.find_first_of("0123456789") == std::string::npos; };
    return digitless(where) && digitless(value);
}

QLabel* Note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Builds every widget, wires the signals, then calls KindChanged once so the page, the column
// headings and the cleared result match the first kind before the dialog is shown.
FitDialog::FitDialog(QWidget* parent, TemperatureUnit unit, std::string sensorsPath)
    : QDialog(parent), unit_(unit), sensorsPath_(std::move(sensorsPath)) {
    setObjectName("frmFit");
    setWindowTitle(QStringLiteral("Fit from Points"));
    const QString symbol = Q(UnitSymbol(unit));
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    kind_ = new QComboBox(this);
    kind_->setObjectName("cmbFitKind");
    kind_->setAccessibleName(QStringLiteral("Kind of curve"));
    // Each item's data is the kind's name, which KindChanged and FitPoints turn back into a
    // CurveKind with KindFromName.
    for (CurveKind k : kCurveKinds) kind_->addItem(KindCaption(k), Q(KindName(k)));
    form->addRow(QStringLiteral("&Kind:"), kind_);
    layout->addLayout(form);

    // One page of options per kind, in the order of kCurveKinds.
    options_ = new QStackedWidget(this);
    options_->setObjectName("stkFitOptions");
    // Each page is added to options_ as it is made, so page i belongs to the kind at index i of
    // the combo.
    auto page = [&]() {
        auto* w = new QWidget(options_);
        auto* f = new QFormLayout(w);
        f->setContentsMargins(0, 0, 0, 0);
        options_->addWidget(w);
        return f;
    };
    for (CurveKind k : kCurveKinds) {
        QFormLayout* f = page();
        switch (k) {
            case CurveKind::Cvd:
                f->addRow(Note(QStringLiteral("R0, A and B from three or more points at or above 0 \u00B0C; C too "
                                              "once a point lies below 0 \u00B0C (four or more points)."),
                               this));
                break;
            case CurveKind::Its90:
                // These option widgets exist only on their own page; FitPoints reads each one only
                // when its kind is selected.
                subrange_ = new QSpinBox(this);
                subrange_->setObjectName("spnSubrange");
                subrange_->setRange(kFirstSubrange, kLastSubrange);
                subrange_->setValue(7);
                subrange_->setAccessibleName(QStringLiteral("ITS-90 sub-range"));
                f->addRow(QStringLiteral("&Sub-range:"), subrange_);
                rtpw_ = new QLineEdit(this);
                rtpw_->setObjectName("txtRtpw");
                rtpw_->setAccessibleName(QStringLiteral("Resistance at the triple point of water, ohms"));
                f->addRow(QStringLiteral("R&tpw (\u03A9):"), rtpw_);
                resistance_ = new QCheckBox(QStringLiteral("Readings are &resistances (\u03A9), not W"), this);
                resistance_->setObjectName("chkResistance");
                f->addRow(resistance_);
                f->addRow(
                    Note(QStringLiteral("Temperatures may be given as fixed points: Ar Hg Ga In Sn Zn Al Ag."), this));
                break;
            case CurveKind::Thermocouple:
                type_ = new QComboBox(this);
                type_->setObjectName("cmbThermocoupleType");
                type_->setAccessibleName(QStringLiteral("Thermocouple type"));
                for (SensorType t : kThermocouples) type_->addItem(Q(SensorName(t)), Q(SensorCode(t)));
                f->addRow(QStringLiteral("T&ype:"), type_);
                degree_ = new QSpinBox(this);
                degree_->setObjectName("spnDegree");
                // Minus one shows the special text and leaves request.degree unset; 0 and above
                // are passed on as the degree.
                degree_->setRange(-1, static_cast<int>(kMaxDeviationTerms) - 1);
                degree_->setSpecialValueText(QStringLiteral("as many coefficients as points"));
                degree_->setValue(-1);
                degree_->setAccessibleName(QStringLiteral("Degree of the deviation polynomial"));
                f->addRow(QStringLiteral("&Degree:"), degree_);
                // Starts at 0 °C expressed in the dialog's unit; FitPoints converts the typed
                // value back to Celsius.
                junction_ = new QLineEdit(Q(NumberToText(FromCelsius(0.0, unit))), this);
                junction_->setObjectName("txtFitReferenceJunction");
                junction_->setAccessibleName(QStringLiteral("Reference junction temperature"));
                f->addRow(QStringLiteral("Reference &junction (%1):").arg(symbol), junction_);
                f->addRow(
                    Note(QStringLiteral("Readings in \u00B5V, as measured with the reference junction there."), this));
                break;
            case CurveKind::SteinhartHart:
                f->addRow(Note(QStringLiteral("A, B and C from three or more points."), this));
                break;
            case CurveKind::Beta:
                // Shown in the dialog's unit; FitPoints stores it in the request as Celsius.
                t0_ = new QLineEdit(Q(NumberToText(FromCelsius(kDefaultBetaT0, unit))), this);
                t0_->setObjectName("txtT0");
                t0_->setAccessibleName(QStringLiteral("Temperature R0 belongs to"));
                f->addRow(QStringLiteral("R0 &at (%1):").arg(symbol), t0_);
                f->addRow(Note(QStringLiteral("\u03B2 and R0 from two or more points."), this));
                break;
            case CurveKind::NamedCurve:
                curve_ = new QComboBox(this);
                curve_->setObjectName("cmbFitCurve");
                curve_->setAccessibleName(QStringLiteral("Standard curve"));
                for (RtdCurveId id : kRtdCurves) {
                    const RtdCurveInfo& info = InfoOf(id);
                    // The item shows the curve's name and standard, but its data is the bare name,
                    // which RtdCurveFromName parses in FitPoints.
                    curve_->addItem(Q(std::string(info.name) + " \u2014 " + std::string(info.standard)),
                                    Q(std::string(info.name)));
                }
                f->addRow(QStringLiteral("C&urve:"), curve_);
                curveR0_ = new QLineEdit(this);
                curveR0_->setObjectName("txtFitCurveR0");
                curveR0_->setAccessibleName(QStringLiteral("R0 of the sensor, ohms"));
                // A field left empty sets no request.r0, so the fit uses the curve's usual R0 as
                // the placeholder says.
                curveR0_->setPlaceholderText(QStringLiteral("the curve's usual R0"));
                f->addRow(QStringLiteral("&R0 (\u03A9):"), curveR0_);
                curveDegree_ = new QSpinBox(this);
                curveDegree_->setObjectName("spnCurveDegree");
                curveDegree_->setRange(-1, static_cast<int>(kMaxDeviationTerms) - 1);
                curveDegree_->setSpecialValueText(QStringLiteral("as many coefficients as points"));
                curveDegree_->setValue(-1);
                curveDegree_->setAccessibleName(QStringLiteral("Degree of the deviation polynomial"));
                f->addRow(QStringLiteral("&Degree:"), curveDegree_);
                f->addRow(Note(QStringLiteral("Readings in \u03A9; the deviation d0 + d1\u00B7t + \u2026 from "
                                              "R0\u00B7W(t) of the curve."),
                               this));
                break;
        }
    }
    layout->addWidget(options_);

    points_ = new QTableWidget(kInitialRows, 2, this);
    points_->setObjectName("tblFitPoints");
    points_->setAccessibleName(QStringLiteral("Calibration points"));
    points_->setToolTip(
        QStringLiteral("Type the points, or paste them from a spreadsheet (Ctrl+V): "
                       "temperature, then reading"));
    points_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The filter takes Paste and Delete/Backspace keys so they act on several cells at once.
    points_->installEventFilter(this);
    // All the rows it opens with in view, with room for a scroll bar.
    points_->setMinimumHeight(points_->horizontalHeader()->sizeHint().height() +
                              points_->verticalHeader()->defaultSectionSize() * kInitialRows +
                              2 * points_->frameWidth() + points_->horizontalScrollBar()->sizeHint().height());
    layout->addWidget(points_, 1);

    auto* tableButtons = new QHBoxLayout;
    auto* paste = new QPushButton(QStringLiteral("&Paste"), this);
    paste->setObjectName("bttPastePoints");
    auto* clear = new QPushButton(QStringLiteral("C&lear"), this);
    clear->setObjectName("bttClearPoints");
    fit_ = new QPushButton(QStringLiteral("&Fit"), this);
    fit_->setObjectName("bttFit");
    fit_->setDefault(true);
    tableButtons->addWidget(paste);
    tableButtons->addWidget(clear);
    tableButtons->addStretch(1);
    tableButtons->addWidget(fit_);
    layout->addLayout(tableButtons);

    problem_ = new QLabel(this);
    problem_->setObjectName("lblFitProblem");
    problem_->setAccessibleName(QStringLiteral("Problem with the fit"));
    problem_->setWordWrap(true);
    problem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette warning = problem_->palette();
    warning.setColor(QPalette::WindowText, NoticeColour(palette()));
    problem_->setPalette(warning);
    layout->addWidget(problem_);

    result_ = new QPlainTextEdit(this);
    result_->setObjectName("txtFitResult");
    result_->setAccessibleName(QStringLiteral("Fitted coefficients and residuals"));
    result_->setReadOnly(true);
    result_->setLineWrapMode(QPlainTextEdit::NoWrap);
    result_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The coefficients and a few residual lines in view at any font size.
    result_->setMinimumHeight(result_->fontMetrics().lineSpacing() * 10 + 2 * result_->frameWidth() + 8);
    layout->addWidget(result_, 1);

    auto* bottom = new QHBoxLayout;
    save_ = new QPushButton(QStringLiteral("&Save as Profile\u2026"), this);
    save_->setObjectName("bttSaveProfile");
    // Enabled only by a successful fit, and disabled again by everything that clears fitted_.
    save_->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName("bttCloseFit");
    bottom->addWidget(save_);
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(kind_, &QComboBox::currentIndexChanged, this, &FitDialog::KindChanged);
    // Toggling between W and ohms changes what the readings mean, so it relabels the reading
    // column and drops the fit just as a kind change does.
    connect(resistance_, &QCheckBox::toggled, this, &FitDialog::KindChanged);
    connect(paste, &QPushButton::clicked, this, &FitDialog::PasteRows);
    connect(clear, &QPushButton::clicked, this, [this] {
        // clearContents empties the cells but keeps the headings; KindChanged then clears the
        // shown result and the fit.
        points_->clearContents();
        points_->setRowCount(kInitialRows);
        KindChanged();
    });
    connect(fit_, &QPushButton::clicked, this, &FitDialog::FitPoints);
    connect(save_, &QPushButton::clicked, this, &FitDialog::SaveProfile);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A fit shown is a fit of what the table and options say now.
    connect(points_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Filling the last row adds another, so an empty row is always left below the points.
        if (item->row() == points_->rowCount() - 1 && !item->text().isEmpty()) {
            points_->setRowCount(points_->rowCount() + 1);
        }
        fitted_.reset();
        save_->setEnabled(false);
    });
    KindChanged();
    // At least 720 wide, then fitted to the screen by FittedToScreen.
    resize(FittedToScreen(parent, sizeHint().expandedTo(QSize(720, 0))));
}

const std::optional<Profile>& FitDialog::savedProfile() const { return saved_; }

bool FitDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == points_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Routed to PasteRows so multi-cell clipboard text is spread over rows and columns, not
        // dropped into one cell.
        if (key->matches(QKeySequence::Paste)) {
            PasteRows();
            return true;
        }
        // Delete empties the selected cells, as in a spreadsheet (an open
        // editor takes its keys itself).
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && key->modifiers() == Qt::NoModifier) {
            // Only cells that hold an item are in selectedItems; setting their text fires
            // itemChanged, which drops the fit.
            for (QTableWidgetItem* item : points_->selectedItems()) item->setText(QString());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FitDialog::KindChanged() {
    // A combo entry whose data does not parse falls back to Callendar–Van Dusen.
    const auto kind = KindFromName(kind_->currentData().toString().toStdString()).value_or(CurveKind::Cvd);
    options_->setCurrentIndex(kind_->currentIndex());
    // Only the page shown asks for room: no blank band above the points.
    for (int i = 0; i < options_->count(); ++i) {
        // Pages not shown are set to Ignored so the stack is sized by the current page alone.
        const auto policy = i == options_->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        options_->widget(i)->setSizePolicy(policy, policy);
    }
    options_->adjustSize();
    QString reading = QStringLiteral("Resistance (\u03A9)");
    if (kind == CurveKind::Thermocouple) reading = QStringLiteral("EMF (\u00B5V)");
    // For ITS-90 the reading is the ratio W unless the resistance box says the readings are ohms.
    if (kind == CurveKind::Its90 && !resistance_->isChecked()) reading = QStringLiteral("W");
    points_->setHorizontalHeaderLabels({QStringLiteral("Temperature (%1)").arg(Q(UnitSymbol(unit_))), reading});
    fitted_.reset();
    save_->setEnabled(false);
    result_->clear();
    problem_->clear();
}

// Spreadsheet rows from the clipboard, from the current cell on; the table
// grows to take them all.
void FitDialog::PasteRows() {
    // PastedRows splits the clipboard text into rows of cells; an empty result leaves the table
    // untouched.
    const std::vector<std::vector<std::string>> rows = PastedRows(QGuiApplication::clipboard()->text().toStdString());
    if (rows.empty()) return;
    // With no current cell the row and column are -1, so the paste starts at the top-left cell.
    const int firstRow = std::max(points_->currentRow(), 0);
    const int firstColumn = std::max(points_->currentColumn(), 0);
    // One spare row is kept below: five rows pasted at row 2 give needed = 2 + 5 + 1 = 8, filling
    // rows 2 to 6 and leaving row 7 empty.
    const int needed = firstRow + static_cast<int>(rows.size()) + 1;
    if (points_->rowCount() < needed) points_->setRowCount(needed);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const int column = firstColumn + static_cast<int>(c);
            // Cells to the right of the second column are dropped.
            if (column >= points_->columnCount()) break;
            points_->setItem(firstRow + static_cast<int>(r), column, new QTableWidgetItem(Q(rows[r][c])));
        }
    }
}

// Every failure path goes through here, so a problem never stands beside an old result or an
// enabled Save.
void FitDialog::ShowProblem(const QString& text) {
    problem_->setText(text);
    result_->clear();
    fitted_.reset();
    save_->setEnabled(false);
}

void FitDialog::FitPoints() {
    const auto kind = KindFromName(kind_->currentData().toString().toStdString()).value_or(CurveKind::Cvd);
    FitRequest request;
    request.kind = kind;
    request.unit = unit_;
    request.significantDigits = 10;
    // On a bad field the problem is shown and nullopt returned; each caller returns at once, so
    // only the first bad field is reported.
    auto number = [&](QLineEdit* field, const QString& what) -> std::optional<double> {
        const auto x = TextToNumber(FieldText(field->text()));
        if (!x) ShowProblem(QStringLiteral("%1: \"%2\" is not a number").arg(what, field->text()));
        return x;
    };
    if (kind == CurveKind::Its90) {
        const auto rtpw = number(rtpw_, QStringLiteral("Rtpw"));
        if (!rtpw) return;
        request.subrange = subrange_->value();
        request.rtpw = *rtpw;
        request.resistance = resistance_->isChecked();
    }
    if (kind == CurveKind::Thermocouple) {
        // A type whose code does not parse falls back to type K.
        request.type = SensorFromName(type_->currentData().toString().toStdString()).value_or(SensorType::K);
        if (degree_->value() >= 0) request.degree = degree_->value();
        const auto junction = number(junction_, QStringLiteral("Reference junction"));
        if (!junction) return;
        // Stored in Celsius: a junction typed as 32 in °F goes into the request as 0.
        request.junction = ToCelsius(*junction, unit_);
    }
    if (kind == CurveKind::Beta) {
        const auto t0 = number(t0_, QStringLiteral("R0 at"));
        if (!t0) return;
        request.t0 = ToCelsius(*t0, unit_);
    }
    if (kind == CurveKind::NamedCurve) {
        request.curve = RtdCurveFromName(curve_->currentData().toString().toStdString()).value_or(RtdCurveId::NiDin);
        if (!curveR0_->text().trimmed().isEmpty()) {
            const auto r0 = number(curveR0_, QStringLiteral("R0"));
            if (!r0) return;
            request.r0 = *r0;
        }
        if (curveDegree_->value() >= 0) request.degree = curveDegree_->value();
    }
    // std::exchange hands back the old value and sets false, and blank rows are skipped before it,
    // so only the first non-blank row is tested as a heading.
    bool first = true;
    for (int row = 0; row < points_->rowCount(); ++row) {
        auto cell = [&](int column) {
            const QTableWidgetItem* item = points_->item(row, column);
            return item ? FieldText(item->text()) : std::string();
        };
        const std::string where = cell(0);
        const std::string value = cell(1);
        if (where.empty() && value.empty()) continue;
        if (std::exchange(first, false) && IsHeading(where, value)) continue;
        // Row numbers in messages count from 1, as the table's own row headings do.
        if (where.empty() || value.empty()) {
            ShowProblem(QStringLiteral("Row %1: give both the temperature and the reading").arg(row + 1));
            return;
        }
        // ReadFitPoint parses both cells for the kind and unit; when it yields no point, its
        // problem text is shown with the row.
        PointRead read = ReadFitPoint(where, value, kind, unit_);
        if (!read.point) {
            ShowProblem(QStringLiteral("Row %1: %2").arg(row + 1).arg(Q(read.problem)));
            return;
        }
        request.points.push_back(std::move(*read.point));
    }
    // Fit reports failure by leaving calibration empty and giving the reason in problem.
    const FitResult fit = Fit(request);
    if (!fit.calibration) {
        ShowProblem(Q(fit.problem));
        return;
    }
    // Named when saved; the block shows a placeholder until then.
    Profile profile{"fitted", "", fit.range, *fit.calibration};
    problem_->clear();
    // Kept so SaveProfile can show the residuals again under the saved profile.
    residuals_ = ResidualLines(request, fit);
    result_->setPlainText(Q(ProfileText(profile, 10) + residuals_));
    fitted_ = std::move(profile);
    save_->setEnabled(true);
}

void FitDialog::SaveProfile() {
    if (!fitted_) return;
    bool ok = false;
    const QString typed =
        QInputDialog::getText(this, QStringLiteral("Save as Profile"), QStringLiteral("Name of the calibrated sensor:"),
                              QLineEdit::Normal, saved_ ? Q(saved_->name) : QString(), &ok);
    if (!ok) return;
    std::string name = typed.trimmed().toStdString();
    // A name NameProblem rejects is reported in the problem label, and the fit stays ready to
    // save.
    if (const auto problem = NameProblem(name)) {
        problem_->setText(Q(*problem));
        return;
    }
    // The sensors file is read afresh at save time, so profiles saved elsewhere since the dialog
    // opened are kept.
    SensorsRead read = ReadSensorsFile(sensorsPath_, true);
    if (!read.file) {
        QStringList lines;
        for (const FileProblem& p : read.problems) lines << Q(p.text());
        QMessageBox::warning(
            this, QStringLiteral("Save as Profile"),
            QStringLiteral("The sensors file cannot be read, so nothing was saved:\n\n%1").arg(lines.join('\n')));
        return;
    }
    const auto existing = FindProfile(read.file->profiles, name);
    if (existing) {
        // The name as stored in the file replaces the typed one, and replacing needs an explicit
        // Yes.
        name = read.file->profiles[*existing].name;
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Save as Profile"),
            QStringLiteral("Replace the profile \"%1\" with the fitted coefficients?").arg(Q(name)));
        if (answer != QMessageBox::Yes) return;
    }
    Profile fitted = *fitted_;
    fitted.name = name;
    // Over a profile of the same kind its certificate and range stay.
    const FittedPlace place = PlaceFitted(*read.file, fitted);
    const Profile& profile = place.profile;
    try {
        // SaveError is caught; on failure saved_, fitted_ and the shown text stay as they were.
        SaveSensorsFile(*read.file, place.edited);
    } catch (const SaveError& e) {
        QMessageBox::warning(this, QStringLiteral("Save as Profile"),
                             QStringLiteral("Nothing was saved: %1").arg(Q(e.message)));
        return;
    }
    // fitted_ becomes the profile as placed, so a second save starts from what is now in the file.
    saved_ = profile;
    fitted_ = profile;
    problem_->clear();
    // The profile text, the same residual lines, then a line naming the profile and the sensors
    // file it went to.
    result_->setPlainText(Q(ProfileText(profile, 10) + residuals_ + "# saved as \"" + name + "\" in " + sensorsPath_));
}

}  // namespace quelvarin
