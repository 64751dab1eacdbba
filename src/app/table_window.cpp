/*
 * A reference-table window of its own that shows model_'s printed table as a grid and can save it
 * as CSV or PDF or print it. A sensor chooser and From/To boxes pass each choice to the model, and
 * every change the model takes is redrawn by ShowRange and Rebuild. Grid rows come in blocks by
 * sign, and rowNegative_ records each grid row's block so the column headings follow the block at
 * the top of the view as it scrolls. Copy puts whole selected rows on the clipboard as
 * tab-separated lines. Saving and printing first ask whether to go on when the model warns of
 * errors.
 */
#include "app/table_window.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>
#include <set>
#include <string_view>

#include "app/qt_helpers.h"
#include "files/user_file.h"
#include "values/text_number.h"
#include "window/controls.h"

namespace quelvarin {

namespace {

// Writes the file as the command line's --output does: through links, into
// FIFOs and devices, keeping mode and owner, all or nothing where it replaces
// a regular file. The reason when it fails.
std::optional<QString> SaveBytes(const QString& path, std::string_view bytes) {
    // WriteUserFile reports failure by throwing UserFileError, whose message becomes the returned
    // reason; nullopt means the bytes were written.
    try {
        WriteUserFile(QFile::encodeName(path).toStdString(), bytes);
        return std::nullopt;
    } catch (const UserFileError& e) {
        return QString::fromStdString(e.message);
    }
}

// Eleven cells, one per grid column: the unit, then the tenths-of-ten digits, negated in a
// negative block, so "0, -1, … -9" there and "0, 1, … 9" above zero.
QStringList Heading(const PrintedTable& table, bool negative) {
    QStringList cells{Q(table.temperatureUnit)};
    for (int c = 0; c < 10; ++c) cells << QString::number(negative ? -c : c);
    return cells;
}

}  // namespace

FrmTable::FrmTable(QWidget* parent, const TableRequest& request) : QDialog(parent), model_(request) {
    // A window of its own beside the main window, not a dialog kept above it.
    setWindowFlags(Qt::Window);
    setObjectName("frmTable");
    setWindowTitle(QStringLiteral("Reference Table"));
    // Closing deletes the window, so a pointer kept to it elsewhere must be one that clears
    // itself.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);

    auto* choose = new QHBoxLayout;
    sensor_ = new QComboBox(this);
    sensor_->setObjectName("cboSensor");
    sensor_->setAccessibleName(QStringLiteral("Sensor"));
    // In the order of the main window's options and Sensor menu, named as the menu names them.
    for (const SensorInfo& s : kSensorOptions)
        sensor_->addItem(Q(SensorDescription(s.sensor)), static_cast<int>(s.sensor));
    from_ = new QSpinBox(this);
    from_->setObjectName("spnFrom");
    from_->setAccessibleName(QStringLiteral("From"));
    to_ = new QSpinBox(this);
    to_->setObjectName("spnTo");
    to_->setAccessibleName(QStringLiteral("To"));
    auto* sensorLabel = new QLabel(QStringLiteral("&Sensor:"), this);
    sensorLabel->setBuddy(sensor_);
    auto* fromLabel = new QLabel(QStringLiteral("&From:"), this);
    fromLabel->setBuddy(from_);
    auto* toLabel = new QLabel(QStringLiteral("T&o:"), this);
    toLabel->setBuddy(to_);
    choose->addWidget(sensorLabel);
    choose->addWidget(sensor_);
    choose->addSpacing(12);
    choose->addWidget(fromLabel);
    choose->addWidget(from_);
    choose->addWidget(toLabel);
    choose->addWidget(to_);
    choose->addStretch();
    layout->addLayout(choose);

    header_ = new QLabel(this);
    header_->setObjectName("lblTableHeader");
    header_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(header_);
    // Why figures read "Error", above the grid they fill.
    problem_ = new QLabel(this);
    problem_->setObjectName("lblTableProblem");
    problem_->setAccessibleName(QStringLiteral("Problem with the table"));
    problem_->setWordWrap(true);
    QFont bold = problem_->font();
    bold.setBold(true);
    problem_->setFont(bold);
    // Needs problem_ built; it runs once here and again on each palette change.
    ColourProblem();
    layout->addWidget(problem_);

    grid_ = new QTableWidget(this);
    grid_->setObjectName("grdTable");
    grid_->setAccessibleName(QStringLiteral("Reference table"));
    grid_->setColumnCount(11);
    // The column headings stay in sight while the rows scroll.
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid_->verticalHeader()->hide();
    // Rows are the font's height plus six pixels.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setFont(QFont(QStringLiteral("monospace")));
    // Lets eventFilter take Copy from the grid before the grid handles it itself.
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* csv = buttons->addButton(QStringLiteral("Save as &CSV..."), QDialogButtonBox::ActionRole);
    csv->setObjectName("bttSaveCsv");
    auto* pdf = buttons->addButton(QStringLiteral("Save as P&DF..."), QDialogButtonBox::ActionRole);
    pdf->setObjectName("bttSavePdf");
    auto* print = buttons->addButton(QStringLiteral("&Print..."), QDialogButtonBox::ActionRole);
    print->setObjectName("bttPrint");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(csv, &QPushButton::clicked, this, [this] {
        // The error question comes before the file name, so answering No opens no file dialog; an
        // empty path means the name dialog was cancelled.
        if (!GoOnDespiteErrors(QStringLiteral("Save"))) return;
        const QString path = AskFileName(QStringLiteral("Save as CSV"), QStringLiteral("CSV files (*.csv)"), "csv");
        if (!path.isEmpty()) SaveCsv(path);
    });
    connect(pdf, &QPushButton::clicked, this, [this] {
        if (!GoOnDespiteErrors(QStringLiteral("Save"))) return;
        const QString path = AskFileName(QStringLiteral("Save as PDF"), QStringLiteral("PDF files (*.pdf)"), "pdf");
        if (!path.isEmpty()) SavePdf(path);
    });
    connect(print, &QPushButton::clicked, this, [this] {
        if (GoOnDespiteErrors(QStringLiteral("Print"))) Print();
    });
    connect(sensor_, &QComboBox::currentIndexChanged, this, &FrmTable::SensorChosen);
    connect(from_, &QSpinBox::valueChanged, this, &FrmTable::DegreesChosen);
    connect(to_, &QSpinBox::valueChanged, this, &FrmTable::DegreesChosen);
    // Scrolling picks the headings again, since they follow the block at the top of the view.
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, &FrmTable::ShowHeadings);
    // The first option is current until here, so this runs SensorChosen only when the request's
    // sensor is another one.
    sensor_->setCurrentIndex(sensor_->findData(static_cast<int>(request.sensor)));
    // ShowRange and Rebuild run here whether or not SensorChosen did, so the grid is filled when
    // the window opens.
    ShowRange();
    Rebuild();
    // The width comes from the minimum size hint, which Rebuild raised by giving the grid a
    // minimum width; the height is 560.
    resize(minimumSizeHint().width(), 560);
}

// Legible on the background of any palette, light or dark.
void FrmTable::ColourProblem() {
    QPalette warning = problem_->palette();
    warning.setColor(QPalette::WindowText, NoticeColour(palette()));
    problem_->setPalette(warning);
}

void FrmTable::changeEvent(QEvent* event) {
    // A switch between light and dark palettes would otherwise leave the problem text in the old
    // colour.
    if (event->type() == QEvent::PaletteChange) ColourProblem();
    QDialog::changeEvent(event);
}

void FrmTable::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The keys scroll, select and copy the table.
    grid_->setFocus(Qt::OtherFocusReason);
}

void FrmTable::Follow(const Units& units, double junctionCelsius) {
    // A false from the model means nothing changed, and the range and grid are left as they are.
    if (!model_.Follow(units, junctionCelsius)) return;
    ShowRange();
    Rebuild();
}

void FrmTable::ShowSensor(SensorType sensor) {
    // currentIndexChanged fires only when the index changes, so choosing the sensor already shown
    // does nothing.
    sensor_->setCurrentIndex(sensor_->findData(static_cast<int>(sensor)));  // runs SensorChosen
}

void FrmTable::SensorChosen() {
    // As in Follow, a false from the model leaves the window as it is.
    if (!model_.ChooseSensor(static_cast<SensorType>(sensor_->currentData().toInt()))) return;
    ShowRange();
    Rebuild();
}

void FrmTable::DegreesChosen() {
    // The range stays the same, so only the grid is rebuilt, and it is rebuilt on every change of
    // either box.
    model_.ChooseDegrees(from_->value(), to_->value());
    Rebuild();
}

// From and To: the sensor's whole degrees in the table's unit, and the degrees shown.
void FrmTable::ShowRange() {
    const DegreeRange range = model_.range();
    const QString suffix = " " + Q(UnitSymbol(request_.units.temperature));
    for (QSpinBox* box : {from_, to_}) {
        // Setting a range can clamp and change a value; blocked, that change does not run
        // DegreesChosen with a pair that is only half set.
        const QSignalBlocker block(box);
        box->setRange(range.lowest, range.highest);
        box->setSuffix(suffix);
    }
    // Blocked again so that setting From and To does not run DegreesChosen twice, once with the
    // new From and the old To.
    const QSignalBlocker blockFrom(from_);
    const QSignalBlocker blockTo(to_);
    from_->setValue(request_.from);
    to_->setValue(request_.to);
}

void FrmTable::Rebuild() {
    QStringList header;
    for (const std::string& line : table_.header) header << Q(line);
    header_->setText(header.join('\n'));
    problem_->setText(Q(model_.problem()));
    // The label takes no room when there is no problem.
    problem_->setVisible(!model_.problem().empty());

    grid_->clearContents();
    grid_->setRowCount(0);
    // rowNegative_ is refilled in step with the grid: one entry per grid row, heading rows
    // included.
    rowNegative_.clear();
    // The headings of the first block are the grid's own; the second block
    // (above zero, after the rows below it) opens with a row of its own.
    std::set<bool> headed;
    for (const PrintedRow& row : table_.rows) {
        // insert(...).second is true the first time a sign appears, and size() > 1 skips the first
        // block. Rows negative, negative, positive give a heading row just before the first
        // positive row, and none before the first negative one.
        if (headed.insert(row.negative).second && headed.size() > 1) {
            const int at = grid_->rowCount();
            grid_->insertRow(at);
            rowNegative_.push_back(row.negative);
            const QStringList heading = Heading(table_, row.negative);
            for (int c = 0; c < heading.size(); ++c) {
                auto* item = new QTableWidgetItem(heading[c]);
                QFont bold = grid_->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grid_->setItem(at, c, item);
            }
        }
        const int at = grid_->rowCount();
        grid_->insertRow(at);
        rowNegative_.push_back(row.negative);
        // Column 0 holds the row's label and columns 1 to 10 its ten cells.
        auto* label = new QTableWidgetItem(Q(RowLabel(row)));
        label->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(at, 0, label);
        for (int c = 0; c < 10; ++c) {
            auto* item = new QTableWidgetItem(Q(row.cells[static_cast<std::size_t>(c)]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(at, c + 1, item);
        }
    }
    // Run after the rows are in, since the headings depend on the row at the top.
    ShowHeadings();
    // Eleven even columns as wide as the widest needs: the grid fills the
    // window's width and is never narrower than its figures.
    QHeaderView* headings = grid_->horizontalHeader();
    // Stretch ignores contents, so the columns are measured in Interactive mode and then set back
    // to Stretch.
    headings->setSectionResizeMode(QHeaderView::Interactive);
    grid_->resizeColumnsToContents();
    int column = 0;
    for (int c = 0; c < grid_->columnCount(); ++c) column = std::max(column, headings->sectionSize(c));
    headings->setSectionResizeMode(QHeaderView::Stretch);
    // With the widest column at 60 pixels, a 15-pixel scroll bar and a 1-pixel frame, the minimum
    // is 60 × 11 + 15 + 2 = 677.
    grid_->setMinimumWidth(column * grid_->columnCount() + grid_->verticalScrollBar()->sizeHint().width() +
                           2 * grid_->frameWidth());
}

// The grid's headings are those of the block at the top of the view.
void FrmTable::ShowHeadings() {
    // rowAt(0) is -1 when the grid has no rows. The fallback is then the first printed row's sign,
    // or the positive headings when there are no rows at all.
    const int top = grid_->rowAt(0);
    const bool negative = top >= 0 && static_cast<std::size_t>(top) < rowNegative_.size()
                              ? rowNegative_[static_cast<std::size_t>(top)]
                              : !table_.rows.empty() && table_.rows.front().negative;
    grid_->setHorizontalHeaderLabels(Heading(table_, negative));
}

bool FrmTable::GoOnDespiteErrors(const QString& action) {
    const std::string warning = model_.ErrorWarning(action.toStdString());
    // An empty warning means the table has no errors, and the action goes ahead without asking.
    if (warning.empty()) return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Reference Table"), Q(warning),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName("msgTableHasErrors");
    // No is the default, so pressing Enter does not go on with a table that has errors.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString FrmTable::AskFileName(const QString& title, const QString& filter, const char* extension) {
    // The suggested name comes from the model, with the extension given.
    return AskSaveFileName(this, title, filter, extension, "dlgSaveTable", Q(model_.SuggestedFileName(extension)));
}

void FrmTable::CopyRows() {
    // selectedIndexes gives one index per cell; the set keeps each row once, in grid order.
    std::set<int> rows;
    for (const QModelIndex& index : grid_->selectionModel()->selectedIndexes()) rows.insert(index.row());
    QStringList lines;
    for (int r : rows) {
        QStringList cells;
        for (int c = 0; c < grid_->columnCount(); ++c)
            cells << (grid_->item(r, c) ? grid_->item(r, c)->text() : QString());
        lines << cells.join('\t');
    }
    // With nothing selected, the clipboard is left alone; otherwise every line, the last included,
    // ends with a newline.
    if (!lines.isEmpty()) QGuiApplication::clipboard()->setText(lines.join('\n') + '\n');
}

void FrmTable::keyPressEvent(QKeyEvent* event) {
    // Catches Copy pressed while the focus is elsewhere in the window.
    if (event->matches(QKeySequence::Copy)) {
        CopyRows();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The grid would copy only the cell under its cursor.
bool FrmTable::eventFilter(QObject* watched, QEvent* event) {
    // ShortcutOverride is accepted so the key reaches the grid as a KeyPress rather than as a
    // shortcut. Copying happens only on the KeyPress, so once per press, and returning true keeps
    // the grid from copying one cell itself.
    if (watched == grid_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        if (event->type() == QEvent::KeyPress) CopyRows();
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool FrmTable::Failed(const QString& path, const QString& reason) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Reference Table"),
                    QStringLiteral("Could not save %1:\n%2").arg(QDir::toNativeSeparators(path), reason),
                    QMessageBox::Ok, this);
    box.setObjectName("msgSaveFailed");
    box.exec();
    // Always false, so SaveCsv and SavePdf can return its result as their own.
    return false;
}

bool FrmTable::SaveCsv(const QString& path) {
    // The whole-degree table, as quelvarin-cli table --format csv writes it.
    TableRequest whole = request_;
    // The file holds the whole-degree table built from a copy of request_, with commas between
    // fields, not the rows of ten shown in the grid.
    const std::string text = WholeDegreeTableText(BuildWholeDegreeTable(whole), ',');
    if (const auto failure = SaveBytes(path, text)) return Failed(path, *failure);
    return true;
}

bool FrmTable::SavePdf(const QString& path) {
    // Built whole in memory, then written as the CSV is.
    QByteArray bytes;
    {
        // The buffer and writer live only inside these braces. Paint's painter has ended before
        // the bytes are handed to SaveBytes.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(LocalPaper());
        // The title is the header's first line, so the header must have at least one line.
        pdf.setTitle(Q(table_.header.front()));
        pdf.setCreator(QStringLiteral("Quelvarin"));
        Paint(pdf);
    }
    if (const auto failure = SaveBytes(path, {bytes.constData(), static_cast<std::size_t>(bytes.size())})) {
        return Failed(path, *failure);
    }
    return true;
}

void FrmTable::Print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(LocalPaper());
    QPrintDialog dialog(&printer, this);
    // Nothing is painted when the print dialog is cancelled.
    if (dialog.exec() == QDialog::Accepted) Paint(printer);
}

// Page after page: the header with the page number, the column headings, and
// whole rows only.
void FrmTable::Paint(QPagedPaintDevice& device) const {
    QPainter p(&device);
    QFont font(QStringLiteral("monospace"));
    font.setPointSizeF(9);
    p.setFont(font);
    // Measured for the device's resolution, so line spacing is in the device's own units.
    const QFontMetrics metrics(font, &device);
    const int line = metrics.lineSpacing();
    const QRect page = p.viewport();
    const int margin = line * 2;
    // Eleven equal columns fit between margins two lines wide.
    const int columnWidth = (page.width() - 2 * margin) / 11;
    // The header's lines plus one blank line before the rows, which is the y += line below.
    const int headerLines = static_cast<int>(table_.header.size()) + 1;

    // Lay the rows out first, to number the pages "n of m".
    struct Line {
        const PrintedRow* row;  // null: a heading
        bool negative;
    };
    std::vector<Line> lines;
    std::set<bool> headed;
    for (const PrintedRow& row : table_.rows) {
        // Unlike the grid, every block, the first included, gets a heading line here.
        if (headed.insert(row.negative).second) lines.push_back({nullptr, row.negative});
        lines.push_back({&row, row.negative});
    }
    // With a 1000-unit page, 20-unit lines and a three-line header: (1000 − 80) / 20 = 46, minus 4
    // header lines, minus 2 (one for a repeated heading), leaves 40 lines per page. There is never
    // fewer than one.
    const int perPage = std::max(1, (page.height() - 2 * margin) / line - headerLines - 2);
    // Rounds up, so 85 lines at 40 per page need 3 pages; there is always at least one page, even
    // with no rows.
    const int pages = std::max(1, static_cast<int>((lines.size() + static_cast<std::size_t>(perPage) - 1) /
                                                   static_cast<std::size_t>(perPage)));
    auto drawCells = [&](int y, const QStringList& cells, bool bold) {
        QFont f = font;
        f.setBold(bold);
        p.setFont(f);
        for (int c = 0; c < cells.size(); ++c) {
            // Four units come off each cell so right-aligned figures do not touch the next column.
            p.drawText(QRect(margin + c * columnWidth, y, columnWidth - 4, line), Qt::AlignRight | Qt::AlignVCenter,
                       cells[c]);
        }
        p.setFont(font);
    };
    for (int n = 0; n < pages; ++n) {
        if (n > 0) device.newPage();
        int y = margin;
        for (std::size_t h = 0; h < table_.header.size(); ++h, y += line) {
            p.drawText(QRect(margin, y, page.width() - 2 * margin, line), Qt::AlignLeft | Qt::AlignVCenter,
                       Q(table_.header[h]));
        }
        // The page number shares the header's first line, drawn at its right end.
        p.drawText(QRect(margin, margin, page.width() - 2 * margin, line), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Page %1 of %2").arg(n + 1).arg(pages));
        y += line;
        const std::size_t first = static_cast<std::size_t>(n) * static_cast<std::size_t>(perPage);
        const std::size_t last = std::min(lines.size(), first + static_cast<std::size_t>(perPage));
        // A page that starts inside a block repeats its headings.
        if (first < last && lines[first].row) drawCells(y, Heading(table_, lines[first].negative), true), y += line;
        for (std::size_t i = first; i < last; ++i, y += line) {
            if (!lines[i].row) {
                drawCells(y, Heading(table_, lines[i].negative), true);
                continue;
            }
            // A row's label, then its cells, in the eleven columns.
            QStringList cells{Q(RowLabel(*lines[i].row))};
            for (const std::string& cell : lines[i].row->cells) cells << Q(cell);
            drawCells(y, cells, false);
        }
    }
}

}  // namespace quelvarin
