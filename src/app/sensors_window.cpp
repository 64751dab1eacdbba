/*
 * Builds two Qt windows: SensorsWindow, a non-modal editor for a file of calibrated sensor
 * profiles with a live conversion, and ProfileTableWindow, a read-only reference table of one
 * profile. SensorsWindow wraps a SensorsEditor (editor_) that holds the file's entries, the
 * selection and the form being edited. Every widget signal hands its change to the editor or its
 * form and then calls Refresh, which redraws the list, the page of the current kind, the problems
 * and the conversion from the editor's state alone. The fields are reached through pages_, keyed
 * by kCommon or by a CurveKind cast to int, each page mapping FieldIds to line edits, combo boxes
 * and problem labels. The units come from the units_ callback on each use, so FollowMainWindow and
 * window activation pick up a change made in the main window.
 */
#include "app/sensors_window.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

#include "app/fit_dialog.h"
#include "app/qt_helpers.h"
#include "curves/rtd_curves.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

// pages_ uses the CurveKind values, which double as indices of the kind stack (0 upward), as keys,
// so -1 cannot clash with a kind's page.
constexpr int kCommon = -1;  // the page of the fields every kind has

// The text shown in the Kind combo for each kind, with the kind's short name in parentheses; a
// value outside the enumerators gets an empty caption.
QString KindCaption(CurveKind kind) {
    switch (kind) {
        case CurveKind::Cvd: return QStringLiteral("Platinum RTD, Callendar-Van Dusen (cvd)");
        case CurveKind::Its90: return QStringLiteral("SPRT, ITS-90 deviation (its90)");
        case CurveKind::Thermocouple: return QStringLiteral("Thermocouple with deviation (thermocouple)");
        case CurveKind::SteinhartHart: return QStringLiteral("Thermistor, Steinhart-Hart (steinhart-hart)");
        case CurveKind::Beta: return QStringLiteral("Thermistor, beta model (beta)");
        case CurveKind::NamedCurve: return QStringLiteral("RTD on a standard curve, nickel, copper (curve)");
    }
    return {};
}

// Makes a button with an object name and an accessible name; every button of both windows is made
// here, so none of them becomes a dialog default.
QPushButton* Button(QWidget* parent, const QString& text, const char* name, const QString& accessible) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    // Enter in a field converts or does nothing; it never presses a button.
    b->setAutoDefault(false);
    // Turning off autoDefault alone is not enough, because a QDialog still presses a button marked
    // default on Enter; both flags are cleared.
    b->setDefault(false);
    return b;
}

// With a buddy, the label's & mnemonic moves the focus to that widget, which is how Alt+letter
// reaches the fields.
QLabel* Caption(QWidget* parent, const QString& text, QWidget* buddy = nullptr) {
    auto* label = new QLabel(text, parent);
    if (buddy) label->setBuddy(buddy);
    return label;
}

// The caption of a sub-range number in its combo: the number, then the interval SubrangeInterval
// gives for it, formatted by NumberToText.
QString SubrangeCaption(int number) {
    const TemperatureRange r = SubrangeInterval(number);
    return QStringLiteral("%1: %2 to %3 \u00B0C")
        .arg(number)
        .arg(Q(NumberToText(r.lowest)), Q(NumberToText(r.highest)));
}

// The list's tooltip for a profile: its kind and effective range on the first line, then the
// certificate when there is one, then one line per note.
QString ProfileTip(const Profile& p) {
    const TemperatureRange r = EffectiveRange(p);
    QString tip = QStringLiteral("%1, %2 to %3 \u00B0C")
                      .arg(Q(KindName(KindOf(p))), Q(NumberToText(r.lowest)), Q(NumberToText(r.highest)));
    if (!p.certificate.empty()) tip += QStringLiteral("\n") + Q(p.certificate);
    for (const std::string& note : ProfileNotes(p)) tip += QStringLiteral("\nNote: ") + Q(note);
    return tip;
}

}  // namespace

// ---- ProfileTableWindow ---------------------------------------------------------

ProfileTableWindow::ProfileTableWindow(QWidget* parent, const PrintedTable& table, const QString& name)
    : QDialog(parent) {
    // Qt::Window gives the table a title bar and taskbar entry of its own, rather than a dialog
    // frame kept over its parent.
    setWindowFlags(Qt::Window);
    setObjectName("frmProfileTable");
    setWindowTitle(QStringLiteral("Reference Table - %1").arg(name));
    // Closing deletes the window; SensorsWindow::ShowTable depends on this when it closes an old
    // table before opening another.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    heading_ = new QLabel(this);
    heading_->setObjectName("lblProfileTableHeader");
    heading_->setAccessibleName(QStringLiteral("Table heading"));
    heading_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(heading_);

    grid_ = new QTableWidget(this);
    grid_->setObjectName("grdProfileTable");
    grid_->setAccessibleName(QStringLiteral("Reference table"));
    // One label column for the row's temperature, then ten columns for the last digit, 0 to 9.
    grid_->setColumnCount(11);
    // Both headers are hidden because ShowTable writes its own heading rows into the grid, one per
    // sign of the rows.
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid instead of moving cell by cell.
    grid_->setTabKeyNavigation(false);
    // A monospace font keeps the digits of each column under one another.
    grid_->setFont(QFont(QStringLiteral("monospace")));
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    // The filter catches the Copy shortcut so the whole selection is copied (see eventFilter).
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 1);
    auto* close = Button(this, QStringLiteral("&Close"), "bttCloseTable", QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    // Filled before the resize below, so sizeHint already includes the column widths ShowTable
    // sets.
    ShowTable(table);
    // As wide as the columns (no band beside them), as tall as the screen allows.
    resize(FittedToScreen(parent, QSize(sizeHint().width(), 560)));
}

// Redraws the table from scratch; FollowMainWindow calls it again on an open window when the units
// change, so it must not assume an empty grid.
void ProfileTableWindow::ShowTable(const PrintedTable& table) {
    QStringList header;
    for (const std::string& line : table.header) header << Q(line);
    heading_->setText(header.join('\n'));
    grid_->clearContents();
    // Setting the row count to zero drops the old rows; clearContents alone would leave them in
    // place, empty.
    grid_->setRowCount(0);
    // Writes one right-aligned cell; heading cells use the grid's font in bold.
    auto put = [this](int row, int column, const QString& text, bool bold) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (bold) {
            QFont f = grid_->font();
            f.setBold(true);
            item->setFont(f);
        }
        grid_->setItem(row, column, item);
    };
    // Records which signs already have a heading row. Rows of negative temperatures get a heading
    // of 0, -1, ..., -9 before their first row, others 0, 1, ..., 9; for rows -20, -10, 0, 10 that
    // gives one heading before -20 and one before 0. A sign that comes back later gets no second
    // heading.
    std::set<bool> headed;
    for (const PrintedRow& row : table.rows) {
        if (headed.insert(row.negative).second) {
            const int at = grid_->rowCount();
            grid_->insertRow(at);
            put(at, 0, Q(table.temperatureUnit), true);
            for (int c = 0; c < 10; ++c) put(at, c + 1, QString::number(row.negative ? -c : c), true);
        }
        const int at = grid_->rowCount();
        grid_->insertRow(at);
        put(at, 0, Q(RowLabel(row)), false);
        // Each row must hold at least ten cells, one per last digit.
        for (int c = 0; c < 10; ++c) put(at, c + 1, Q(row.cells[static_cast<std::size_t>(c)]), false);
    }
    grid_->resizeColumnsToContents();
    // The grid's minimum width is its columns plus the vertical scroll bar and the frame on both
    // sides, so no horizontal scroll bar appears, capped at the screen's width.
    int width = grid_->verticalScrollBar()->sizeHint().width() + 2 * grid_->frameWidth();
    for (int c = 0; c < grid_->columnCount(); ++c) width += grid_->columnWidth(c);
    grid_->setMinimumWidth(std::min(width, ScreenWidth(this)));
    // Stretching the last column only after the widths are measured lets a wider window give the
    // spare room to that column instead of leaving a band.
    grid_->horizontalHeader()->setStretchLastSection(true);
}

// Puts the selection on the clipboard as tab-separated lines, one per row, ending in a newline.
void ProfileTableWindow::CopySelection() {
    const QModelIndexList chosen = grid_->selectionModel()->selectedIndexes();
    if (chosen.isEmpty()) return;
    // Each bound starts past any real index, so the first selected cell sets all four.
    int top = grid_->rowCount();
    int bottom = -1;
    int left = grid_->columnCount();
    int right = -1;
    std::set<std::pair<int, int>> cells;
    for (const QModelIndex& i : chosen) {
        top = std::min(top, i.row());
        bottom = std::max(bottom, i.row());
        left = std::min(left, i.column());
        right = std::max(right, i.column());
        cells.insert({i.row(), i.column()});
    }
    // The rectangle around the selection, its unselected cells empty.
    QStringList lines;
    // For a selection of (2,1) and (3,3) the rectangle is rows 2 to 3 and columns 1 to 3: the
    // lines are "x\t\t" and "\t\ty", with the unselected cells empty.
    for (int r = top; r <= bottom; ++r) {
        QStringList line;
        for (int c = left; c <= right; ++c) {
            const QTableWidgetItem* item = grid_->item(r, c);
            // A selected cell with no item, such as a gap in a short row, also gives an empty
            // field.
            line << (cells.contains({r, c}) && item ? item->text() : QString());
        }
        lines << line.join('\t');
    }
    QGuiApplication::clipboard()->setText(lines.join('\n') + '\n');
}

// The grid would copy only the cell under its cursor.
bool ProfileTableWindow::eventFilter(QObject* watched, QEvent* event) {
    // Accepting the ShortcutOverride keeps the key from being taken as a shortcut elsewhere so its
    // KeyPress reaches this filter; copying only on KeyPress copies once.
    if (watched == grid_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        if (event->type() == QEvent::KeyPress) CopySelection();
        event->accept();
        // Returning true keeps the grid's own Copy handling from running after ours.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- SensorsWindow --------------------------------------------------------------

SensorsWindow::SensorsWindow(QWidget* parent, const QString& path, bool missingIsEmpty,
                             std::function<ConversionUnits()> units)
    : QDialog(parent), editor_(path.toStdString(), missingIsEmpty), units_(std::move(units)) {
    // A window of its own beside the main window, not a dialog kept above it.
    setWindowFlags(Qt::Window);
    setObjectName("frmSensors");
    // The [*] placeholder becomes the modified marker, which Refresh sets while there are unsaved
    // changes or an edit is open.
    setWindowTitle(QStringLiteral("Calibrated Sensors - %1[*]").arg(QFileInfo(path).fileName()));
    // Deleted on close, so a new window reads the file again.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    // Shows the path with the platform's separators.
    file_ = new QLabel(QStringLiteral("File: %1").arg(QDir::toNativeSeparators(path)), this);
    file_->setObjectName("lblSensorsFile");
    file_->setAccessibleName(QStringLiteral("Sensors file"));
    file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(file_);

    // The list, form and conversion scroll inside the window on a small
    // screen; the file's problems, the status and the buttons stay in view.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("scrSensorsBody");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes through the fields, not the area around them
    auto* inside = new QWidget(scroll);
    auto* body = new QHBoxLayout(inside);
    body->setContentsMargins(0, 0, 0, 0);
    // BuildList, BuildForm and BuildConversion create the members Refresh reads, so they run
    // before ShowCount and Refresh below.
    body->addWidget(BuildList());
    auto* right = new QVBoxLayout;
    right->addWidget(BuildForm(), 1);
    right->addWidget(BuildConversion());
    body->addLayout(right, 1);
    scroll->setWidget(inside);
    layout->addWidget(scroll, 1);

    fileProblems_ = new QListWidget(this);
    fileProblems_->setObjectName("lstFileProblems");
    fileProblems_->setAccessibleName(QStringLiteral("Problems of the sensors file"));
    // The problems list takes at most six lines, so a long list scrolls instead of pushing the
    // body out of the window.
    fileProblems_->setMaximumHeight(fileProblems_->fontMetrics().lineSpacing() * 6);
    layout->addWidget(fileProblems_);

    status_ = new QLabel(this);
    status_->setObjectName("lblSensorsStatus");
    status_->setAccessibleName(QStringLiteral("Status"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    reload_ = Button(this, QStringLiteral("Rel&oad"), "bttReload", QStringLiteral("Read the file again"));
    save_ = Button(this, QStringLiteral("&Save"), "bttSave", QStringLiteral("Save the file"));
    auto* close = Button(this, QStringLiteral("&Close"), "bttClose", QStringLiteral("Close"));
    buttons->addWidget(reload_);
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(reload_, &QPushButton::clicked, this, &SensorsWindow::ReloadFile);
    connect(save_, &QPushButton::clicked, this, &SensorsWindow::SaveFile);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    // Refresh runs after ShowCount, so for an unreadable file its notice replaces the (empty)
    // count line.
    ShowCount();
    Refresh();
    // As large as the form and its figures need, within the screen: the body
    // asks for its whole size, the scroll area around it for none.
    const QSize whole = inside->sizeHint();
    // chrome is what the window needs besides the scroll area: the file line, problems, status,
    // buttons and margins. The window asks for the body's full size plus that, 8 more pixels in
    // height, and at least its own hint in width; FittedToScreen then caps it.
    const QSize chrome = sizeHint() - scroll->sizeHint();
    resize(FittedToScreen(parent, QSize(std::max(whole.width() + chrome.width(), sizeHint().width()),
                                        whole.height() + chrome.height() + 8)));
}

// Resets the status to the window's palette, undoing the notice colour a failed save may have
// left, and shows the editor's count line, or nothing when the file is unreadable.
void SensorsWindow::ShowCount() {
    status_->setPalette(palette());
    status_->setText(editor_.readable() ? Q(editor_.countLine()) : QString());
}

QWidget* SensorsWindow::BuildList() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(panel);
    list_->setObjectName("lstProfiles");
    list_->setAccessibleName(QStringLiteral("Profiles"));
    // Bounds on the list's width keep long profile names from widening the window without limit.
    list_->setMinimumWidth(180);
    list_->setMaximumWidth(260);
    layout->addWidget(Caption(panel, QStringLiteral("&Profiles:"), list_));
    layout->addWidget(list_, 1);
    add_ = Button(panel, QStringLiteral("&Add"), "bttAdd", QStringLiteral("Add a profile"));
    duplicate_ = Button(panel, QStringLiteral("&Duplicate"), "bttDuplicate", QStringLiteral("Duplicate the profile"));
    edit_ = Button(panel, QStringLiteral("&Edit"), "bttEdit", QStringLiteral("Edit the profile"));
    remove_ = Button(panel, QStringLiteral("Re&move"), "bttRemove", QStringLiteral("Remove the profile"));
    auto* grid = new QGridLayout;
    grid->addWidget(add_, 0, 0);
    grid->addWidget(duplicate_, 0, 1);
    grid->addWidget(edit_, 1, 0);
    grid->addWidget(remove_, 1, 1);
    layout->addLayout(grid);
    fit_ = Button(panel, QStringLiteral("&Fit from Points..."), "bttFitFromPoints",
                  QStringLiteral("Fit a profile from calibration points"));
    // Off until the first Refresh, which enables it for a readable file when nothing is being
    // edited.
    fit_->setEnabled(false);
    layout->addWidget(fit_);
    connect(fit_, &QPushButton::clicked, this, &SensorsWindow::FitFromPoints);

    // Selection changes are ignored during an edit; the list is disabled then, and RefreshList
    // blocks its own signals when it sets the row. Row -1 (nothing selected) becomes an empty
    // selection.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (editor_.editing()) return;
        editor_.Select(row < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(row)));
        Refresh();
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        // A new profile starts as the Cvd kind; the Kind combo can change it while the edit is
        // open.
        editor_.Add(CurveKind::Cvd);
        Refresh();
        // The name field exists once BuildForm has run; at() would throw if it did not.
        pages_[kCommon].edits.at({"name"})->setFocus();
    });
    connect(duplicate_, &QPushButton::clicked, this, [this] {
        editor_.Duplicate();
        Refresh();
        pages_[kCommon].edits.at({"name"})->setFocus();
    });
    connect(edit_, &QPushButton::clicked, this, [this] {
        editor_.Edit();
        Refresh();
    });
    // Removing changes the number of profiles, so the count line is shown again before the redraw.
    connect(remove_, &QPushButton::clicked, this, [this] {
        editor_.Remove();
        ShowCount();
        Refresh();
    });
    return panel;
}

// Registers the edit in the page under its FieldId so RefreshForm fills it from the form.
// textEdited fires on typing only, not on setText, so RefreshForm writing the field does not feed
// back into Edited.
QLineEdit* SensorsWindow::FieldEdit(QWidget* parent, Page& page, const FieldId& field, const QString& objectName,
                                    const QString& accessible) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setAccessibleName(accessible);
    page.edits[field] = edit;
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) { Edited(field, text); });
    // Enter applies the edit, as Apply does.
    connect(edit, &QLineEdit::returnPressed, this, [this] {
        // Enter does nothing while the form has problems, as the disabled Apply button does.
        if (!editor_.canApply()) return;
        editor_.Apply();
        ShowCount();
        Refresh();
    });
    return edit;
}

// Makes a hidden, word-wrapped label that reports the problems of the place given;
// RebuildSubranges widens the list of places for a sub-range row. Its colour is the notice colour
// for this window's palette, worked out when the label is made.
QLabel* SensorsWindow::ProblemLabel(QWidget* parent, Page& page, const FieldId& place, const QString& objectName,
                                    const QString& accessible) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAccessibleName(accessible);
    label->setWordWrap(true);
    QPalette notice = label->palette();
    notice.setColor(QPalette::WindowText, NoticeColour(palette()));
    label->setPalette(notice);
    label->hide();
    page.problems.push_back({label, {place}});
    return label;
}

QWidget* SensorsWindow::BuildForm() {
    form_ = new QGroupBox(QStringLiteral("Profile"), this);
    form_->setObjectName("grpProfile");
    auto* layout = new QVBoxLayout(form_);
    // The first use of pages_ at kCommon creates the page of the fields every kind shares.
    Page& common = pages_[kCommon];

    auto* top = new QGridLayout;
    QLineEdit* name =
        FieldEdit(form_, common, {"name"}, "txtName", QStringLiteral("Name (unique, not a built-in sensor)"));
    top->addWidget(Caption(form_, QStringLiteral("&Name:"), name), 0, 0);
    top->addWidget(name, 0, 1, 1, 3);
    top->addWidget(ProblemLabel(form_, common, {"name"}, "lblProblemName", QStringLiteral("Problem with the name")), 1,
                   1, 1, 3);

    kind_ = new QComboBox(form_);
    kind_->setObjectName("cboKind");
    kind_->setAccessibleName(QStringLiteral("Kind"));
    for (CurveKind k : kCurveKinds) kind_->addItem(KindCaption(k), static_cast<int>(k));
    top->addWidget(Caption(form_, QStringLiteral("&Kind:"), kind_), 2, 0);
    top->addWidget(kind_, 2, 1, 1, 3);
    connect(kind_, &QComboBox::currentIndexChanged, this, &SensorsWindow::KindChosen);

    QLineEdit* certificate = FieldEdit(form_, common, {"certificate"}, "txtCertificate",
                                       QStringLiteral("Certificate (laboratory, number, date)"));
    certificate->setPlaceholderText(QStringLiteral("laboratory, number, date"));
    top->addWidget(Caption(form_, QStringLiteral("Cert&ificate:"), certificate), 3, 0);
    top->addWidget(certificate, 3, 1, 1, 3);

    // The two ends of the range are {"range", 0} and {"range", 1}, while their problem label below
    // reports {"range"} with no index.
    QLineEdit* lowest =
        FieldEdit(form_, common, {"range", 0}, "txtRangeLowest", QStringLiteral("Lower end of the range, in °C"));
    QLineEdit* highest =
        FieldEdit(form_, common, {"range", 1}, "txtRangeHighest", QStringLiteral("Upper end of the range, in °C"));
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(lowest);
    rangeRow->addWidget(new QLabel(QStringLiteral("to"), form_));
    rangeRow->addWidget(highest);
    // When a range field is empty, RefreshForm shows the kind's default ends as its placeholder.
    rangeUnit_ = new QLabel(QStringLiteral("\u00B0C (empty: the kind's whole range)"), form_);
    rangeUnit_->setObjectName("lblRangeUnit");
    rangeUnit_->setAccessibleName(QStringLiteral("Range unit"));
    rangeRow->addWidget(rangeUnit_);
    rangeRow->addStretch();
    top->addWidget(Caption(form_, QStringLiteral("Ran&ge:"), lowest), 4, 0);
    top->addLayout(rangeRow, 4, 1, 1, 3);
    top->addWidget(ProblemLabel(form_, common, {"range"}, "lblProblemRange", QStringLiteral("Problem with the range")),
                   5, 1, 1, 3);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    // RefreshForm shows a kind's page by the index static_cast<int>(kind), so these pages are
    // added in the order of the CurveKind values.
    kindPages_ = new QStackedWidget(form_);
    kindPages_->setObjectName("stkKind");
    kindPages_->addWidget(BuildCvdPage());
    kindPages_->addWidget(BuildIts90Page());
    kindPages_->addWidget(BuildThermocouplePage());
    // The Steinhart-Hart fields get object names from the prefix and the key, e.g. "Sh" and "A"
    // give txtShA and lblProblemShA.
    kindPages_->addWidget(BuildThreeFieldPage(CurveKind::SteinhartHart, "Sh", {{{"A", "A"}, {"B", "B"}, {"C", "C"}}}));
    kindPages_->addWidget(BuildThreeFieldPage(
        CurveKind::Beta, "Beta", {{{"r0", "R0 (\u03A9 at t0)"}, {"t0", "t0 (\u00B0C)"}, {"beta", "\u03B2 (K)"}}}));
    kindPages_->addWidget(BuildNamedCurvePage());
    layout->addWidget(kindPages_);

    // Reports the problems the editor files under the empty key, which no single field's label
    // shows.
    layout->addWidget(
        ProblemLabel(form_, common, {""}, "lblProblemProfile", QStringLiteral("Problem with the profile")));
    layout->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    apply_ = Button(form_, QStringLiteral("Appl&y"), "bttApply", QStringLiteral("Apply the edit to the list"));
    cancel_ = Button(form_, QStringLiteral("Cance&l"), "bttCancel", QStringLiteral("Cancel the edit"));
    row->addWidget(apply_);
    row->addWidget(cancel_);
    layout->addLayout(row);
    // Applying can change the number of profiles, so the count line is shown again.
    connect(apply_, &QPushButton::clicked, this, [this] {
        editor_.Apply();
        ShowCount();
        Refresh();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        editor_.Cancel();
        Refresh();
    });
    return form_;
}

// R0, then A, B, C beside α, δ, β: each three computed from the other as
// they are typed.
QWidget* SensorsWindow::BuildCvdPage() {
    auto* page = new QWidget(this);
    Page& fields = pages_[static_cast<int>(CurveKind::Cvd)];
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    auto put = [&](int row, int column, const char* key, const QString& label, const QString& unit,
                   const QString& accessible) {
        // The object names come from the key with its first letter raised, e.g. "alpha" gives
        // txtCvdAlpha and lblProblemCvdAlpha.
        const QString suffix =
            QStringLiteral("Cvd") + QString::fromLatin1(key).left(1).toUpper() + QString::fromLatin1(key).mid(1);
        QLineEdit* edit = FieldEdit(page, fields, {key}, QStringLiteral("txt") + suffix, accessible);
        grid->addWidget(Caption(page, label, edit), row, column);
        grid->addWidget(edit, row, column + 1);
        grid->addWidget(new QLabel(unit, page), row, column + 2);
        grid->addWidget(ProblemLabel(page, fields, {key}, QStringLiteral("lblProblem") + suffix,
                                     QStringLiteral("Problem with ") + accessible),
                        row + 1, column + 1, 1, 2);
    };
    // Each field takes two grid rows, the field and its problem beneath; the left set uses columns
    // 0 to 2, the right set 4 to 6.
    put(0, 0, "r0", QStringLiteral("R0:"), QStringLiteral("\u03A9 at 0 \u00B0C"), QStringLiteral("R0"));
    auto* abc =
        new QLabel(QStringLiteral("R(t) = R0\u00B7[1 + A\u00B7t + B\u00B7t\u00B2 + C\u00B7(t \u2212 100)\u00B7t\u00B3]"
                                  ", C below 0 \u00B0C only"),
                   page);
    grid->addWidget(abc, 2, 0, 1, 7);
    put(3, 0, "A", QStringLiteral("A:"), QStringLiteral("/\u00B0C"), QStringLiteral("A"));
    put(5, 0, "B", QStringLiteral("B:"), QStringLiteral("/\u00B0C\u00B2"), QStringLiteral("B"));
    put(7, 0, "C", QStringLiteral("C:"), QStringLiteral("/\u00B0C\u2074"), QStringLiteral("C"));
    put(3, 4, "alpha", QStringLiteral("\u03B1:"), QStringLiteral("/\u00B0C"), QStringLiteral("Alpha"));
    put(5, 4, "delta", QStringLiteral("\u03B4:"), QStringLiteral("\u00B0C"), QStringLiteral("Delta"));
    put(7, 4, "beta", QStringLiteral("\u03B2:"), QStringLiteral("\u00B0C"), QStringLiteral("Beta"));
    // Column 3 stays empty and at least 16 pixels wide, parting A, B, C from α, δ, β.
    grid->setColumnMinimumWidth(3, 16);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);
    return page;
}

QWidget* SensorsWindow::BuildIts90Page() {
    auto* page = new QWidget(this);
    Page& fields = pages_[static_cast<int>(CurveKind::Its90)];
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QGridLayout;
    QLineEdit* rtpw = FieldEdit(page, fields, {"rtpw"}, "txtIts90Rtpw",
                                QStringLiteral("Rtpw, resistance at the triple point of water"));
    top->addWidget(Caption(page, QStringLiteral("Rtpw:"), rtpw), 0, 0);
    top->addWidget(rtpw, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("\u03A9 at the triple point of water"), page), 0, 2);
    top->addWidget(ProblemLabel(page, fields, {"rtpw"}, "lblProblemIts90Rtpw", QStringLiteral("Problem with Rtpw")), 1,
                   1, 1, 2);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Sub-ranges and their deviation coefficients a, b, c, d:"), page));
    // The sub-range rows live in this holder; RebuildSubranges replaces them whenever their count
    // changes.
    auto* holder = new QWidget(page);
    subrangeLayout_ = new QVBoxLayout(holder);
    subrangeLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(holder);
    auto* row = new QHBoxLayout;
    addSubrange_ = Button(page, QStringLiteral("Add su&b-range"), "bttAddSubrange", QStringLiteral("Add a sub-range"));
    row->addWidget(addSubrange_);
    row->addWidget(
        ProblemLabel(page, fields, {"subrange"}, "lblProblemSubranges", QStringLiteral("Problem with the sub-ranges")),
        1);
    layout->addLayout(row);
    // Without an open edit there is no form to add to, and the click only redraws.
    connect(addSubrange_, &QPushButton::clicked, this, [this] {
        if (ProfileForm* f = editor_.editForm()) f->AddSubrange();
        Refresh();
    });
    return page;
}

// One row per sub-range: its number, a to d (those the number does not use
// greyed), and its problems beneath. The rows are built anew when their
// count changes.
void SensorsWindow::RebuildSubranges() {
    Page& fields = pages_[static_cast<int>(CurveKind::Its90)];
    // Drops the entries of the old rows, those with an index of zero or more, so RefreshForm
    // touches no widget that is about to be deleted; the entries without an index stay.
    std::erase_if(fields.edits, [](const auto& entry) { return entry.first.index >= 0; });
    // Every combo on this page is a sub-range number combo of the old rows.
    fields.combos.clear();
    // A row's problem label lists {"number", i} first among its places, which is how it is
    // recognised here.
    std::erase_if(fields.problems, [](const auto& entry) { return entry.second.front().index >= 0; });
    if (subrangeRows_) {
        // A Remove button of the old rows may be what is calling.
        subrangeRows_->hide();
        // deleteLater leaves the deletion to the event loop, after the Remove slot has returned;
        // hiding takes the old rows off screen at once.
        subrangeRows_->deleteLater();
        // Until then the old widgets still exist, so their names are cleared and a search by
        // object name finds only the new rows.
        for (QWidget* gone : subrangeRows_->findChildren<QWidget*>()) gone->setObjectName(QString());
    }
    subrangeRows_ = new QWidget(subrangeLayout_->parentWidget());
    auto* grid = new QGridLayout(subrangeRows_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Sub-range"), subrangeRows_), 0, 0);
    const std::array<const char*, 4> letters = {"a", "b", "c", "d"};
    for (int c = 0; c < 4; ++c) {
        grid->addWidget(new QLabel(QString::fromLatin1(letters[static_cast<std::size_t>(c)]), subrangeRows_), 0, c + 1);
        grid->setColumnStretch(c + 1, 1);
    }
    const int count = editor_.form().subrangeCount();
    for (int i = 0; i < count; ++i) {
        // Row 0 holds the headings; sub-range i takes row 1 + 2i for its fields and the row
        // beneath for its problems, e.g. i = 2 uses rows 5 and 6.
        const int row = 1 + 2 * i;
        auto* number = new QComboBox(subrangeRows_);
        number->setObjectName(QStringLiteral("cboIts90Number%1").arg(i));
        number->setAccessibleName(QStringLiteral("Sub-range %1 number").arg(i + 1));
        number->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // One item per sub-range number, with the number itself as the item's data.
        for (int n = kFirstSubrange; n <= kLastSubrange; ++n) number->addItem(SubrangeCaption(n), n);
        fields.combos[{"number", i}] = number;
        connect(number, &QComboBox::currentIndexChanged, this, [this, i, number] {
            // The form receives the chosen number as text, as it receives a typed field.
            Edited({"number", i}, QString::number(number->currentData().toInt()));
        });
        grid->addWidget(number, row, 0);
        // The row's one problem label reports its number and all four coefficients.
        std::vector<FieldId> places = {{"number", i}};
        for (int c = 0; c < 4; ++c) {
            const char* letter = letters[static_cast<std::size_t>(c)];
            QLineEdit* edit =
                FieldEdit(subrangeRows_, fields, {letter, i}, QStringLiteral("txtIts90%1%2").arg(letter).arg(i),
                          QStringLiteral("Sub-range %1 coefficient %2").arg(i + 1).arg(letter));
            // Room for a certificate's coefficient, "-2.982376094e-04".
            edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-0.0000000000e-00")) + 12);
            grid->addWidget(edit, row, c + 1);
            places.push_back({letter, i});
        }
        auto* remove =
            Button(subrangeRows_, QStringLiteral("Remove"), qPrintable(QStringLiteral("bttRemoveSubrange%1").arg(i)),
                   QStringLiteral("Remove sub-range %1").arg(i + 1));
        // Removing changes the count, so the Refresh after it rebuilds all rows and renumbers
        // them.
        connect(remove, &QPushButton::clicked, this, [this, i] {
            if (ProfileForm* f = editor_.editForm()) f->RemoveSubrange(i);
            Refresh();
        });
        grid->addWidget(remove, row, 5);
        QLabel* problem =
            ProblemLabel(subrangeRows_, fields, {"number", i}, QStringLiteral("lblProblemIts90Subrange%1").arg(i),
                         QStringLiteral("Problem with sub-range %1").arg(i + 1));
        // ProblemLabel recorded only the number; the row's label now covers all five places
        // collected above.
        fields.problems.back().second = places;
        grid->addWidget(problem, row + 1, 0, 1, 6);
    }
    subrangeLayout_->addWidget(subrangeRows_);
    // RefreshForm compares the form's count with this to decide whether to rebuild.
    builtSubranges_ = count;
    OrderSubrangeTabs();
}

// Rows built after the rest of the window would come last in the Tab order;
// they go between Rtpw and Add sub-range, as they stand.
void SensorsWindow::OrderSubrangeTabs() {
    // The chain starts at Rtpw, the field before the rows.
    QWidget* previous = pages_[static_cast<int>(CurveKind::Its90)].edits.at({"rtpw"});
    const Page& fields = pages_[static_cast<int>(CurveKind::Its90)];
    for (int i = 0; i < builtSubranges_; ++i) {
        std::vector<QWidget*> row = {fields.combos.at({"number", i})};
        for (const char* letter : {"a", "b", "c", "d"}) row.push_back(fields.edits.at({letter, i}));
        // The Remove button is found by the object name RebuildSubranges gave it; a missing widget
        // is skipped below.
        row.push_back(subrangeRows_->findChild<QPushButton*>(QStringLiteral("bttRemoveSubrange%1").arg(i)));
        for (QWidget* w : row) {
            if (!w) continue;
            setTabOrder(previous, w);
            previous = w;
        }
    }
    // The last row's Remove button leads to Add sub-range, so Tab carries on past the rows.
    setTabOrder(previous, addSubrange_);
}

QWidget* SensorsWindow::BuildThermocouplePage() {
    auto* page = new QWidget(this);
    Page& fields = pages_[static_cast<int>(CurveKind::Thermocouple)];
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* type = new QComboBox(page);
    type->setObjectName("cboTcType");
    type->setAccessibleName(QStringLiteral("Thermocouple type"));
    // The combo shows each thermocouple's name and keeps its code as the item's data, which is
    // what the form receives.
    for (SensorType s : kThermocouples) type->addItem(Q(SensorName(s)), Q(SensorCode(s)));
    fields.combos[{"type"}] = type;
    connect(type, &QComboBox::currentIndexChanged, this,
            [this, type] { Edited({"type"}, type->currentData().toString()); });
    grid->addWidget(Caption(page, QStringLiteral("Type:"), type), 0, 0);
    grid->addWidget(type, 0, 1);
    grid->addWidget(ProblemLabel(page, fields, {"type"}, "lblProblemTcType", QStringLiteral("Problem with the type")),
                    0, 2, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("E(t) = E_ref(t) + c0 + c1\u00B7t + c2\u00B7t\u00B2 + c3\u00B7t\u00B3 + "
                                              "c4\u00B7t\u2074, in \u00B5V with t in \u00B0C"),
                               page),
                    1, 0, 1, 6);
    const QStringList units = {QStringLiteral("\u00B5V"), QStringLiteral("\u00B5V/\u00B0C"),
                               QStringLiteral("\u00B5V/\u00B0C\u00B2"), QStringLiteral("\u00B5V/\u00B0C\u00B3"),
                               QStringLiteral("\u00B5V/\u00B0C\u2074")};
    // The units list has five entries, so kMaxDeviationTerms may not exceed five.
    for (int i = 0; i < static_cast<int>(kMaxDeviationTerms); ++i) {
        QLineEdit* edit = FieldEdit(page, fields, {"deviation", i}, QStringLiteral("txtTcC%1").arg(i),
                                    QStringLiteral("Deviation term c%1, in %2").arg(i).arg(units[i]));
        // The placeholder on c0 only marks that an empty constant term counts as zero; the other
        // terms show none.
        edit->setPlaceholderText(i == 0 ? QStringLiteral("0") : QString());
        grid->addWidget(new QLabel(QStringLiteral("c%1 (%2)").arg(i).arg(units[i]), page), 2, i + 1);
        grid->addWidget(edit, 3, i + 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("Deviation:"), page), 3, 0);
    // Each term is {"deviation", i}, while this label reports {"deviation"} as a whole.
    grid->addWidget(ProblemLabel(page, fields, {"deviation"}, "lblProblemTcDeviation",
                                 QStringLiteral("Problem with the deviation")),
                    4, 1, 1, 5);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget* SensorsWindow::BuildNamedCurvePage() {
    auto* page = new QWidget(this);
    Page& fields = pages_[static_cast<int>(CurveKind::NamedCurve)];
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* curve = new QComboBox(page);
    curve->setObjectName("cboCurve");
    curve->setAccessibleName(QStringLiteral("Standard curve"));
    for (RtdCurveId id : kRtdCurves) {
        const RtdCurveInfo& info = InfoOf(id);
        // The item shows the curve's name and its standard; the name alone is the data passed to
        // the form.
        curve->addItem(Q(std::string(info.name) + " \u2014 " + std::string(info.standard)), Q(std::string(info.name)));
    }
    fields.combos[{"curve"}] = curve;
    connect(curve, &QComboBox::currentIndexChanged, this,
            [this, curve] { Edited({"curve"}, curve->currentData().toString()); });
    grid->addWidget(Caption(page, QStringLiteral("Curve:"), curve), 0, 0);
    grid->addWidget(curve, 0, 1, 1, 5);
    grid->addWidget(ProblemLabel(page, fields, {"curve"}, "lblProblemCurve", QStringLiteral("Problem with the curve")),
                    1, 1, 1, 5);
    QLineEdit* r0 = FieldEdit(page, fields, {"r0"}, QStringLiteral("txtCurveR0"), QStringLiteral("R0 (\u03A9)"));
    grid->addWidget(Caption(page, QStringLiteral("R0 (\u03A9):"), r0), 2, 0);
    grid->addWidget(r0, 2, 1);
    grid->addWidget(ProblemLabel(page, fields, {"r0"}, "lblProblemCurveR0", QStringLiteral("Problem with R0")), 3, 1, 1,
                    5);
    grid->addWidget(new QLabel(QStringLiteral("R(t) = R0\u00B7W(t) + d0 + d1\u00B7t + d2\u00B7t\u00B2 + "
                                              "d3\u00B7t\u00B3 + d4\u00B7t\u2074, in \u03A9 with t in \u00B0C "
                                              "(blank: no deviation)"),
                               page),
                    4, 0, 1, 6);
    const QStringList units = {QStringLiteral("\u03A9"), QStringLiteral("\u03A9/\u00B0C"),
                               QStringLiteral("\u03A9/\u00B0C\u00B2"), QStringLiteral("\u03A9/\u00B0C\u00B3"),
                               QStringLiteral("\u03A9/\u00B0C\u2074")};
    for (int i = 0; i < static_cast<int>(kMaxDeviationTerms); ++i) {
        QLineEdit* edit = FieldEdit(page, fields, {"deviation", i}, QStringLiteral("txtCurveD%1").arg(i),
                                    QStringLiteral("Deviation term d%1, in %2").arg(i).arg(units[i]));
        grid->addWidget(new QLabel(QStringLiteral("d%1 (%2)").arg(i).arg(units[i]), page), 5, i + 1);
        grid->addWidget(edit, 6, i + 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("Deviation:"), page), 6, 0);
    grid->addWidget(ProblemLabel(page, fields, {"deviation"}, "lblProblemCurveDeviation",
                                 QStringLiteral("Problem with the deviation")),
                    7, 1, 1, 5);
    grid->setRowStretch(8, 1);
    return page;
}

// Builds a page of a formula and three fields with their problems. Only SteinhartHart gets its own
// formula; any other kind passed in is shown the beta formula.
QWidget* SensorsWindow::BuildThreeFieldPage(CurveKind kind, const char* prefix,
                                            const std::array<std::pair<const char*, const char*>, 3>& entries) {
    auto* page = new QWidget(this);
    Page& fields = pages_[static_cast<int>(kind)];
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    const QString formula = kind == CurveKind::SteinhartHart
                                ? QStringLiteral("1/T = A + B\u00B7ln R + C\u00B7(ln R)\u00B3, T in K, R in \u03A9")
                                : QStringLiteral("R = R0\u00B7exp(\u03B2\u00B7(1/T \u2212 1/T0)), T and T0 in K");
    grid->addWidget(new QLabel(formula, page), 0, 0, 1, 2);
    int row = 1;
    for (const auto& [key, label] : entries) {
        // The object names join the prefix and the key with its first letter raised, e.g. "Beta"
        // and "r0" give txtBetaR0 and lblProblemBetaR0.
        const QString suffix =
            QString::fromLatin1(prefix) + QString::fromLatin1(key).left(1).toUpper() + QString::fromLatin1(key).mid(1);
        QLineEdit* edit = FieldEdit(page, fields, {key}, QStringLiteral("txt") + suffix, QString::fromUtf8(label));
        grid->addWidget(Caption(page, QString::fromUtf8(label) + QStringLiteral(":"), edit), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(ProblemLabel(page, fields, {key}, QStringLiteral("lblProblem") + suffix,
                                     QStringLiteral("Problem with ") + QString::fromUtf8(label)),
                        row + 1, 1);
        // Each field uses two rows, the field and its problem, so the fields sit at rows 1, 3 and
        // 5 and the stretch goes to row 7.
        row += 2;
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* SensorsWindow::BuildConversion() {
    auto* group = new QGroupBox(QStringLiteral("Convert with the profile"), this);
    group->setObjectName("grpConvert");
    auto* grid = new QGridLayout(group);
    direction_ = new QComboBox(group);
    direction_->setObjectName("cboDirection");
    direction_->setAccessibleName(QStringLiteral("Conversion"));
    direction_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    entry_ = new QLineEdit(group);
    entry_->setObjectName("txtEntry");
    entry_->setAccessibleName(QStringLiteral("Value to convert"));
    entry_->setAlignment(Qt::AlignRight);
    entryUnit_ = new QLabel(group);
    entryUnit_->setObjectName("lblEntryUnit");
    entryUnit_->setAccessibleName(QStringLiteral("Unit of the value"));
    convert_ = Button(group, QStringLiteral("Con&vert"), "bttConvert", QStringLiteral("Convert"));
    converted_ = new QLineEdit(group);
    converted_->setObjectName("txtConverted");
    converted_->setAccessibleName(QStringLiteral("Converted value"));
    converted_->setReadOnly(true);
    converted_->setAlignment(Qt::AlignRight);
    QFont bold = converted_->font();
    bold.setBold(true);
    converted_->setFont(bold);
    // Room for the widest figure, "962390.9754", and a margin.
    converted_->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(QStringLiteral("-0000000.0000")) + 16);
    // The entry gets the same room as the converted figure.
    entry_->setMinimumWidth(entry_->fontMetrics().horizontalAdvance(QStringLiteral("-0000000.0000")) + 16);
    convertedUnit_ = new QLabel(group);
    convertedUnit_->setObjectName("lblConvertedUnit");
    convertedUnit_->setAccessibleName(QStringLiteral("Unit of the converted value"));
    tableButton_ =
        Button(group, QStringLiteral("&Table..."), "bttTable", QStringLiteral("Reference table of the profile"));
    reason_ = new QLabel(group);
    reason_->setObjectName("lblConversionReason");
    reason_->setAccessibleName(QStringLiteral("Why the conversion gives no figure"));
    reason_->setWordWrap(true);
    junction_ = new QLabel(group);
    junction_->setObjectName("lblConversionJunction");
    junction_->setAccessibleName(QStringLiteral("Reference junction of the conversion"));
    QFont notice = junction_->font();
    notice.setBold(true);
    junction_->setFont(notice);

    grid->addWidget(Caption(group, QStringLiteral("Conve&rsion:"), direction_), 0, 0);
    grid->addWidget(direction_, 0, 1);
    grid->addWidget(Caption(group, QStringLiteral("Val&ue:"), entry_), 0, 2);
    grid->addWidget(entry_, 0, 3);
    grid->addWidget(entryUnit_, 0, 4);
    grid->addWidget(convert_, 0, 5);
    grid->addWidget(converted_, 0, 6);
    grid->addWidget(convertedUnit_, 0, 7);
    grid->addWidget(tableButton_, 0, 8);
    // A resistance read through its leads, as in the main window.
    wires_ = new QComboBox(group);
    wires_->setObjectName("cboWires");
    wires_->setAccessibleName(QStringLiteral("Lead wires"));
    wires_->setToolTip(
        QStringLiteral("How the sensor is connected: a 2-wire meter reads both leads, a 3-wire one "
                       "their mismatch (R1 - R2), a 4-wire one none"));
    // The data of each item is the number of wires; 4-wire comes first, so a new window starts
    // with no lead correction.
    for (int wires : {4, 3, 2}) wires_->addItem(QStringLiteral("%1-wire").arg(wires), wires);
    // Makes one right-aligned resistance field, wide enough for four digits, a point and three
    // decimals.
    auto leadField = [&](const char* name, const QString& accessible, const QString& tip) {
        auto* field = new QLineEdit(group);
        field->setObjectName(name);
        field->setAccessibleName(accessible);
        field->setToolTip(tip);
        field->setAlignment(Qt::AlignRight);
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000.000")) + 16);
        return field;
    };
    leadR1_ = leadField("txtLeadR1", QStringLiteral("Lead R1 in ohms"), QStringLiteral("Each lead's resistance, ohms"));
    leadR2_ = leadField("txtLeadR2", QStringLiteral("Lead R2 in ohms"),
                        QStringLiteral("The other lead's resistance, ohms; empty when the leads are equal"));
    leads_ = new QLabel(group);
    leads_->setObjectName("lblConversionLeads");
    leads_->setAccessibleName(QStringLiteral("Lead wires of the conversion"));
    leads_->setFont(notice);
    auto* leadRow = new QHBoxLayout;
    leadRow->addWidget(wires_);
    leadRow->addWidget(Caption(group, QStringLiteral("R1, R2 \u03A9:"), leadR1_));
    leadRow->addWidget(leadR1_);
    leadRow->addWidget(leadR2_);
    leadRow->addWidget(leads_, 1);
    grid->addWidget(Caption(group, QStringLiteral("Lead &wires:"), wires_), 1, 0);
    grid->addLayout(leadRow, 1, 1, 1, 8);
    grid->addWidget(junction_, 2, 0, 1, 9);
    grid->addWidget(reason_, 3, 0, 1, 9);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(6, 1);

    // A new direction changes the entry's and result's units and whether leads apply, so the whole
    // conversion is redrawn, not only the figure.
    connect(direction_, &QComboBox::currentIndexChanged, this, [this] { RefreshConversion(); });
    // The figure follows each keystroke; Enter and Convert repeat the same call.
    connect(entry_, &QLineEdit::textEdited, this, &SensorsWindow::Convert);
    // The number of wires decides whether R1 and R2 can be typed in, so the whole conversion is
    // redrawn.
    connect(wires_, &QComboBox::currentIndexChanged, this, [this] { RefreshConversion(); });
    for (QLineEdit* field : {leadR1_, leadR2_}) {
        connect(field, &QLineEdit::textEdited, this, [this] { RefreshConversion(); });
    }
    connect(entry_, &QLineEdit::returnPressed, this, &SensorsWindow::Convert);
    connect(convert_, &QPushButton::clicked, this, &SensorsWindow::Convert);
    connect(tableButton_, &QPushButton::clicked, this, &SensorsWindow::ShowTable);
    return group;
}

// Starts a new profile in the editor from one made elsewhere; the return value is the editor's,
// and the window is redrawn either way.
bool SensorsWindow::AddProfile(const Profile& profile) {
    const bool started = editor_.Add(profile);
    Refresh();
    return started;
}

// Typing reaches the form only during an edit; each keystroke redraws, so the problems and the
// conversion follow the text.
void SensorsWindow::Edited(const FieldId& field, const QString& text) {
    if (ProfileForm* f = editor_.editForm()) f->SetText(field, text.toStdString());
    Refresh();
}

void SensorsWindow::KindChosen() {
    // The kind is read from the combo's item data, not its row.
    if (ProfileForm* f = editor_.editForm()) f->SetKind(static_cast<CurveKind>(kind_->currentData().toInt()));
    Refresh();
}

// Redraws the whole window from the editor: the list, the buttons, the form, the conversion and
// the file's problems.
void SensorsWindow::Refresh() {
    const bool readable = editor_.readable();
    const bool editing = editor_.editing();
    const bool chosen = editor_.selected().has_value();
    // An open edit counts as a change for the title's marker, as it does for MayDiscard.
    setWindowModified(editor_.unsaved() || editing);
    RefreshList();
    add_->setEnabled(readable && !editing);
    fit_->setEnabled(readable && !editing);
    for (QPushButton* b : {duplicate_, edit_, remove_}) b->setEnabled(readable && !editing && chosen);
    // The list is locked during an edit so the selection cannot move away from the profile being
    // edited.
    list_->setEnabled(!editing);
    save_->setEnabled(editor_.canSave());
    reload_->setEnabled(!editing);
    RefreshForm();
    RefreshConversion();

    fileProblems_->clear();
    for (const FileProblem& p : editor_.fileProblems()) fileProblems_->addItem(Q(p.text()));
    fileProblems_->setVisible(!editor_.fileProblems().empty());
    // An unreadable file's notice replaces whatever the status showed.
    if (!readable) {
        status_->setText(
            QStringLiteral("The file could not be read, so nothing is written to it. Correct it in a text "
                           "editor, then Reload."));
    }
}

void SensorsWindow::RefreshList() {
    // Blocking signals keeps setCurrentRow below from reaching the currentRowChanged slot and
    // selecting again.
    const QSignalBlocker block(list_);
    const auto& entries = editor_.entries();
    // Items are remade only when the count changes; otherwise their texts are updated in place,
    // which keeps the list's scroll position.
    if (list_->count() != static_cast<int>(entries.size())) {
        list_->clear();
        for (std::size_t i = 0; i < entries.size(); ++i) list_->addItem(QString());
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        QListWidgetItem* item = list_->item(static_cast<int>(i));
        item->setText(Q(entries[i].profile.name));
        item->setToolTip(ProfileTip(entries[i].profile));
    }
    // Row -1 clears the list's selection when the editor has none.
    list_->setCurrentRow(editor_.selected() ? static_cast<int>(*editor_.selected()) : -1);
}

void SensorsWindow::RefreshForm() {
    const ProfileForm& f = editor_.form();
    const bool editing = editor_.editing();
    // The form stays disabled only when nothing is selected and nothing is being edited.
    form_->setEnabled(editing || editor_.selected().has_value());
    if (editor_.editingNew()) {
        form_->setTitle(QStringLiteral("New profile"));
    } else if (editing) {
        // An edit of an existing profile has a selection, which names it in the title.
        form_->setTitle(QStringLiteral("Editing %1").arg(Q(editor_.entries()[*editor_.selected()].profile.name)));
    } else {
        form_->setTitle(QStringLiteral("Profile"));
    }
    {
        // Blocking signals keeps this from calling KindChosen and setting the kind the form
        // already has.
        const QSignalBlocker block(kind_);
        kind_->setCurrentIndex(kind_->findData(static_cast<int>(f.kind())));
    }
    kind_->setEnabled(editing);
    // The stack index is the kind's value, matching the order the pages were added in BuildForm.
    kindPages_->setCurrentIndex(static_cast<int>(f.kind()));
    // Only the page shown asks for room, so a wide one seen before leaves no gaps.
    for (int i = 0; i < kindPages_->count(); ++i) {
        const auto policy = i == kindPages_->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        kindPages_->widget(i)->setSizePolicy(policy, policy);
    }
    // The rows are rebuilt only when the Its90 page is shown and the form's count differs from the
    // rows built.
    if (f.kind() == CurveKind::Its90 && builtSubranges_ != f.subrangeCount()) RebuildSubranges();
    // One sub-range per number, so Add stops once the form holds as many as the combo offers
    // numbers.
    addSubrange_->setEnabled(editing && f.subrangeCount() < kLastSubrange - kFirstSubrange + 1);

    const FieldProblems& problems = editor_.problems();
    // Only the common page and the current kind's page are refreshed; the other pages are hidden.
    for (const int key : {kCommon, static_cast<int>(f.kind())}) {
        Page& page = pages_[key];
        for (auto& [field, edit] : page.edits) {
            const QString text = Q(f.text(field));
            if (edit->text() != text) edit->setText(text);  // keeps the cursor of the field being typed in
            edit->setReadOnly(!editing);
            // A field that takes no typing looks it: the window's ground, not a field's.
            QPalette look = palette();
            if (!editing) look.setColor(QPalette::Base, look.color(QPalette::Window));
            edit->setPalette(look);
            // On the Its90 page the keys of one letter with an index are a to d; each is enabled
            // only when the row's number uses that letter.
            if (f.kind() == CurveKind::Its90 && field.index >= 0 && field.key.size() == 1) {
                edit->setEnabled(f.SubrangeLetters(field.index).find(field.key) != std::string_view::npos);
            }
        }
        for (auto& [field, combo] : page.combos) {
            const QSignalBlocker block(combo);
            const QString text = Q(f.text(field));
            // The number combos hold ints as their data, the others strings, so the lookup matches
            // each kind.
            combo->setCurrentIndex(field.key == "number" ? combo->findData(text.toInt()) : combo->findData(text));
            combo->setEnabled(editing);
        }
        for (auto& [label, places] : page.problems) {
            QStringList texts;
            // A form that is not being edited has nothing to correct.
            for (const FieldId& place : editing ? places : std::vector<FieldId>()) {
                // Several problems of one label are joined by "; ", in the order of its places.
                if (const auto found = problems.find(place); found != problems.end()) texts << Q(found->second);
            }
            label->setText(texts.join(QStringLiteral("; ")));
            label->setVisible(!texts.isEmpty());
        }
    }
    if (subrangeRows_) {
        for (QPushButton* remove : subrangeRows_->findChildren<QPushButton*>()) {
            // Each Remove is enabled only with more than one sub-range, so at least one is always
            // left.
            remove->setEnabled(editing && f.subrangeCount() > 1);
        }
    }
    // An empty range field means the kind's whole range, and the placeholders show its ends; a
    // kind without a default range shows none.
    const auto range = f.defaultRange();
    pages_[kCommon].edits.at({"range", 0})->setPlaceholderText(range ? Q(NumberToText(range->lowest)) : QString());
    pages_[kCommon].edits.at({"range", 1})->setPlaceholderText(range ? Q(NumberToText(range->highest)) : QString());
    // Apply follows the editor's verdict, which is also what Enter in a field checks.
    apply_->setEnabled(editor_.canApply());
    cancel_->setEnabled(editing);
}

void SensorsWindow::RefreshConversion() {
    // shownProfile is the profile the conversion uses; when it is empty the controls below are
    // disabled.
    const auto profile = editor_.shownProfile();
    const ConversionUnits units = units_();
    const CurveKind kind = editor_.form().kind();
    QStringList captions;
    for (const ProfileConversion& c : ConversionsOf(kind)) captions << Q(ConversionCaption(c, units.units));
    QStringList shown;
    for (int i = 0; i < direction_->count(); ++i) shown << direction_->itemText(i);
    // The directions are rebuilt only when their captions change, a new kind or new units, keeping
    // the row chosen, or the last one when the new list is shorter.
    if (shown != captions) {
        const QSignalBlocker block(direction_);
        const int at = std::max(direction_->currentIndex(), 0);
        direction_->clear();
        direction_->addItems(captions);
        direction_->setCurrentIndex(std::min(at, static_cast<int>(captions.size()) - 1));
    }
    // With no row chosen (index -1) the first conversion is used.
    const ProfileConversion c = ConversionsOf(kind)[static_cast<std::size_t>(std::max(direction_->currentIndex(), 0))];
    entryUnit_->setText(Q(EntryUnit(c, units.units)));
    const std::string junction = ConversionJunctionNotice(kind, units);
    junction_->setText(Q(junction));
    // The junction notice takes no room when there is nothing to say.
    junction_->setVisible(!junction.empty());
    convertedUnit_->setText(Q(ResultUnit(c, units.units)));
    for (QWidget* w : std::initializer_list<QWidget*>{direction_, entry_, convert_, tableButton_}) {
        w->setEnabled(profile.has_value());
    }
    // Lead wires matter only for a conversion that takes them, and only with a profile to convert.
    const bool leads = profile.has_value() && TakesLeadWires(c);
    wires_->setEnabled(leads);
    // A 4-wire reading needs no lead resistances, so R1 and R2 are open only for 3- and 2-wire.
    for (QLineEdit* field : {leadR1_, leadR2_}) field->setEnabled(leads && wires_->currentData().toInt() != 4);
    leads_->setText(Q(ConversionLeadsNotice(c, LeadWiresShown())));
    // Every redraw of the conversion ends with a new figure for the text already typed.
    Convert();
}

LeadWiresEntry SensorsWindow::LeadWiresShown() const {
    // Reads the wires from the combo's item data and both resistances as typed; ParseLeadWires
    // turns them into the entry the conversion and the notice use.
    return ParseLeadWires(wires_->currentData().toInt(), leadR1_->text().toStdString(), leadR2_->text().toStdString());
}

void SensorsWindow::Convert() {
    const auto profile = editor_.shownProfile();
    if (!profile) {
        converted_->clear();
        // Without a usable profile there is no figure; the reason is given only during an edit,
        // where the problems shown can be corrected.
        reason_->setText(editor_.editing() ? QStringLiteral("Correct the profile's problems to convert with it.")
                                           : QString());
        return;
    }
    const ConversionUnits units = units_();
    const auto conversions = ConversionsOf(KindOf(*profile));
    // The row is clamped into the profile's own conversions, so an index of -1 or one past their
    // count still picks a conversion.
    const auto at =
        static_cast<std::size_t>(std::clamp(direction_->currentIndex(), 0, static_cast<int>(conversions.size()) - 1));
    const ConvertedFigure figure =
        ConvertWithProfile(*profile, conversions[at], entry_->text().toStdString(), units, LeadWiresShown());
    converted_->setText(Q(figure.figure));
    // Both the figure and the reason are set each time, so an old reason never stays beside a new
    // figure.
    reason_->setText(Q(figure.reason));
}

void SensorsWindow::SaveFile() {
    const SensorsEditor::SaveOutcome outcome = editor_.Save();
    status_->setText(Q(outcome.message));
    QPalette p = status_->palette();
    // A failed save shows its message in the notice colour; a successful one in the window's
    // normal text colour.
    p.setColor(QPalette::WindowText, outcome.saved ? palette().color(QPalette::WindowText) : NoticeColour(palette()));
    status_->setPalette(p);
    // The redraw updates the Save button and the title's modified marker.
    Refresh();
}

void SensorsWindow::ReloadFile() {
    // Reloading drops unsaved changes, so the technician is asked first.
    if (!MayDiscard()) return;
    editor_.Reload();
    status_->setPalette(palette());
    // A readable file shows its count after the reload; the redraw gives an unreadable one its
    // notice.
    status_->setText(editor_.readable() ? QStringLiteral("Read the file again. ") + Q(editor_.countLine()) : QString());
    Refresh();
}

// The fitting dialog saves into the file itself, so the list reads it again
// afterwards; changes not yet saved here are settled first.
void SensorsWindow::FitFromPoints() {
    if (!MayDiscard()) return;
    FitDialog dialog(this, units_().units.temperature, editor_.path());
    // exec makes the fitting dialog modal, so the list cannot change while it writes the file.
    dialog.exec();
    // When nothing was saved, the file is unchanged and the list stays as it is.
    if (!dialog.savedProfile()) return;
    editor_.Reload();
    status_->setPalette(palette());
    status_->setText(QStringLiteral("Saved the fitted profile %1.").arg(Q(dialog.savedProfile()->name)));
    Refresh();
}

// Opens the reference table of the profile shown, replacing one already open.
void SensorsWindow::ShowTable() {
    const auto profile = editor_.shownProfile();
    if (!profile) return;
    // The old table deletes itself on closing, since it has WA_DeleteOnClose.
    if (table_) table_->close();
    table_ = new ProfileTableWindow(this, ProfileTable(*profile, units_()), Q(profile->name));
    // The profile is kept so FollowMainWindow redraws the same profile after the selection has
    // moved on.
    tableProfile_ = profile;
    PlaceBeside(table_, this);
    table_->show();
}

// Redraws the conversion in the current units, and the open table when there is one, when the main
// window's units change.
void SensorsWindow::FollowMainWindow() {
    RefreshConversion();
    if (!table_) return;
    // The table shows the profile it was opened on, in the units of now.
    if (tableProfile_) table_->ShowTable(ProfileTable(*tableProfile_, units_()));
}

void SensorsWindow::CloseDiscarding() {
    // Raising discarding_ first makes MayDiscard answer yes without asking while the window
    // closes.
    discarding_ = true;
    close();
}

// True when the window may drop what it holds: nothing is unsaved and no edit is open, or closing
// was forced by CloseDiscarding; otherwise it asks.
bool SensorsWindow::MayDiscard() {
    if (discarding_ || (!editor_.editing() && !editor_.unsaved())) return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Calibrated Sensors"),
                    QStringLiteral("The changes to %1 are not saved.").arg(QDir::toNativeSeparators(Q(editor_.path()))),
                    editor_.canSave() ? QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel
                                      : QMessageBox::Discard | QMessageBox::Cancel,
                    this);
    box.setObjectName("msgUnsaved");
    // Enter or Escape in the question then keeps the changes.
    box.setDefaultButton(QMessageBox::Cancel);
    switch (box.exec()) {
        // A save that fails, or leaves an edit open, returns false, so the window stays with its
        // changes and the message of the failure.
        case QMessageBox::Save: SaveFile(); return !editor_.editing() && !editor_.unsaved();
        case QMessageBox::Discard: return true;
        default: return false;
    }
}

// The Close button, Escape and the title bar's close button reach this through QDialog; if
// MayDiscard says no, the window stays open.
void SensorsWindow::reject() {
    if (MayDiscard()) QDialog::reject();
}

void SensorsWindow::changeEvent(QEvent* event) {
    // The main window's unit may have changed meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) RefreshConversion();
    QDialog::changeEvent(event);
}

}  // namespace quelvarin
