/*
 * Implements the Loop Check window. Its setup fields feed form_, and when form_ has a check, that
 * check is shown as a table in which only the measured column can be edited. A change to any setup
 * field runs SetupEdited, which copies every setup field into form_ and rebuilds the table with
 * Rebuild. Typing a measured current reaches MeasuredTyped through the delegate's editor or
 * through itemChanged; it updates that row and the overall line. filling_ marks the window's own
 * writes to the table so itemChanged ignores them. The check can be saved as CSV or drawn by Paint
 * to a PDF or printer. form_ tracks whether the work is saved so that closing asks first.
 */
#include "app/loop_window.h"

#include <QBuffer>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/qt_helpers.h"
#include "files/user_file.h"
#include "version.h"
#include "window/reference_table_window.h"

namespace quelvarin {

namespace {

// These indices must match the column order of LoopCheck::Headings and Cells. They choose which
// column gets the editor and which is left-aligned.
constexpr int kMeasuredColumn = 4;
constexpr int kResultColumn = 6;

// The measured column's editor tells the window of every key, so error and
// verdict follow the typing, not only the end of the edit.
class MeasuredDelegate : public QStyledItemDelegate {
public:
    // Parented to the window, which therefore owns the delegate.
    explicit MeasuredDelegate(FrmLoopCheck* window) : QStyledItemDelegate(window), window_(window) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The base editor for the cell. Only a line edit is wired, so another editor type would
        // get no live updates.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setObjectName("txtMeasured");
            const int row = index.row();
            // textEdited fires only for the user's typing, not for setText, and the row is the one
            // the editor was opened on.
            QObject::connect(line, &QLineEdit::textEdited, window_,
                             [window = window_, row](const QString& text) { window->MeasuredTyped(row, text); });
            window_->EditorOpened(row, line);
        }
        return editor;
    }

private:
    FrmLoopCheck* window_;
};

// `text` on two lines, broken at the space that makes it narrowest.
QStringList TwoLines(const QFontMetrics& metrics, const QString& text) {
    // Starts with an empty first line and the whole text as the second, at the text's full width.
    // A text with no space is returned that way. For "Expected output", the single space gives
    // {"Expected", "output"}.
    QStringList best{QString(), text};
    int narrowest = metrics.horizontalAdvance(text);
    for (qsizetype at = text.indexOf(' '); at >= 0; at = text.indexOf(' ', at + 1)) {
        const int w = std::max(metrics.horizontalAdvance(text.left(at)), metrics.horizontalAdvance(text.mid(at + 1)));
        if (w < narrowest) {
            narrowest = w;
            best = QStringList{text.left(at), text.mid(at + 1)};
        }
    }
    return best;
}

// `text` broken between words into lines no wider than `width`; a word
// wider than that is broken where it must be.
QStringList WrappedLines(const QFontMetrics& metrics, const QString& text, int width) {
    // A greedy fill. Each word joins the current line while the line fits. A word too wide on its
    // own is cut into the longest prefixes that fit, at least one character each. With room for
    // five characters, "abcdefghij" gives "abcde" and then "fghij". An empty text gives one empty
    // line.
    QStringList lines;
    QString current;
    for (const QString& word : text.split(' ')) {
        const QString tried = current.isEmpty() ? word : current + ' ' + word;
        if (metrics.horizontalAdvance(tried) <= width) {
            current = tried;
            continue;
        }
        if (!current.isEmpty()) lines << current;
        current = word;
        while (current.size() > 1 && metrics.horizontalAdvance(current) > width) {
            qsizetype fits = current.size() - 1;
            while (fits > 1 && metrics.horizontalAdvance(current.left(fits)) > width) --fits;
            lines << current.left(fits);
            current = current.mid(fits);
        }
    }
    lines << current;
    return lines;
}

// A line edit with its object name and accessible name set, owned by `parent`.
QLineEdit* Field(QWidget* parent, const char* name, const QString& accessible, const QString& text) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(name);
    field->setAccessibleName(accessible);
    return field;
}

}  // namespace

FrmLoopCheck::FrmLoopCheck(QWidget* parent, SensorType sensor, const Units& units, double junctionCelsius)
    : QDialog(parent), form_(sensor, units, junctionCelsius) {
    // A window of its own beside the main window, not a dialog kept above it.
    setWindowFlags(Qt::Window);
    setObjectName("frmLoopCheck");
    setWindowTitle(QStringLiteral("Loop Check"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    const QString degrees = Q(UnitSymbol(units.temperature));

    auto* setup = new QGridLayout;
    sensor_ = new QComboBox(this);
    sensor_->setObjectName("cboSensor");
    sensor_->setAccessibleName(QStringLiteral("Sensor"));
    // Each item's data holds the sensor's enum value. Setting the current index from that value
    // requires kAllSensors to list the sensors in enum order.
    for (SensorType s : kAllSensors) sensor_->addItem(Q(SensorName(s)), static_cast<int>(s));
    sensor_->setCurrentIndex(static_cast<int>(sensor));
    // The setup fields start with form_'s own text for each value, so the fields and the form
    // agree before any edit.
    lrv_ = Field(this, "txtLrv", QStringLiteral("Lower range value"), Q(form_.lrv()));
    urv_ = Field(this, "txtUrv", QStringLiteral("Upper range value"), Q(form_.urv()));
    junction_ = Field(this, "txtJunction", QStringLiteral("Reference junction"), Q(form_.junction()));
    junctionUnit_ = new QLabel(degrees, this);
    points_ = Field(this, "txtPoints", QStringLiteral("Points in percent of span"), Q(form_.points()));
    limit_ = Field(this, "txtLimit", QStringLiteral("Limit in percent of span"), Q(form_.limit()));
    // An empty limit field shows "none".
    limit_->setPlaceholderText(QStringLiteral("none"));
    tag_ = Field(this, "txtTag", QStringLiteral("Tag"), QString());
    // The date starts as today's date in ISO form.
    date_ = Field(this, "txtDate", QStringLiteral("Date"), QDate::currentDate().toString(Qt::ISODate));
    notes_ = Field(this, "txtNotes", QStringLiteral("Notes"), QString());
    // Each label is the buddy of its field, so its Alt+letter mnemonic moves focus to that field.
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    setup->addWidget(label(QStringLiteral("&Sensor:"), sensor_), 0, 0);
    setup->addWidget(sensor_, 0, 1);
    setup->addWidget(label(QStringLiteral("Sp&an:"), lrv_), 0, 2);
    auto* span = new QHBoxLayout;
    span->addWidget(lrv_);
    span->addWidget(new QLabel(QStringLiteral("to"), this));
    span->addWidget(urv_);
    span->addWidget(new QLabel(degrees, this));
    setup->addLayout(span, 0, 3);
    setup->addWidget(label(QStringLiteral("Ref. &junction:"), junction_), 0, 4);
    auto* junction = new QHBoxLayout;
    junction->addWidget(junction_);
    junction->addWidget(junctionUnit_);
    setup->addLayout(junction, 0, 5);
    setup->addWidget(label(QStringLiteral("P&oints (%):"), points_), 1, 0);
    setup->addWidget(points_, 1, 1, 1, 3);
    setup->addWidget(label(QStringLiteral("&Limit \u00B1"), limit_), 1, 4);
    auto* limit = new QHBoxLayout;
    limit->addWidget(limit_);
    limit->addWidget(new QLabel(QStringLiteral("% of span"), this));
    setup->addLayout(limit, 1, 5);
    setup->addWidget(label(QStringLiteral("Ta&g:"), tag_), 2, 0);
    setup->addWidget(tag_, 2, 1);
    setup->addWidget(label(QStringLiteral("Dat&e:"), date_), 2, 2);
    setup->addWidget(date_, 2, 3);
    setup->addWidget(label(QStringLiteral("&Notes:"), notes_), 2, 4);
    setup->addWidget(notes_, 2, 5);
    layout->addLayout(setup);

    problem_ = new QLabel(this);
    problem_->setObjectName("lblProblem");
    problem_->setAccessibleName(QStringLiteral("Why there is no table"));
    problem_->setWordWrap(true);
    layout->addWidget(problem_);

    grid_ = new QTableWidget(this);
    grid_->setObjectName("grdLoop");
    grid_->setAccessibleName(QStringLiteral("Loop check"));
    grid_->verticalHeader()->hide();
    // Rows are 8 px taller than a line of the table's font.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->setWordWrap(false);
    // Tab goes on to the next control; the arrows move from cell to cell.
    grid_->setTabKeyNavigation(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets typing in a selected measured cell start its editor directly.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // Only the measured column gets the delegate that reports each key.
    grid_->setItemDelegateForColumn(kMeasuredColumn, new MeasuredDelegate(this));
    layout->addWidget(grid_, 1);

    overall_ = new QLabel(this);
    overall_->setObjectName("lblOverall");
    overall_->setAccessibleName(QStringLiteral("Overall result"));
    QFont bold = overall_->font();
    bold.setBold(true);
    overall_->setFont(bold);
    layout->addWidget(overall_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    saveCsv_ = buttons->addButton(QStringLiteral("Save as &CSV..."), QDialogButtonBox::ActionRole);
    saveCsv_->setObjectName("bttSaveCsv");
    savePdf_ = buttons->addButton(QStringLiteral("Save as P&DF..."), QDialogButtonBox::ActionRole);
    savePdf_->setObjectName("bttSavePdf");
    print_ = buttons->addButton(QStringLiteral("&Print..."), QDialogButtonBox::ActionRole);
    print_->setObjectName("bttPrint");
    // Enter in a field opens no save dialog: the buttons are pressed, not defaulted to.
    for (QAbstractButton* b : buttons->buttons()) {
        // Turning off autoDefault keeps Enter in a field from pressing any of these buttons.
        if (auto* push = qobject_cast<QPushButton*>(b)) push->setAutoDefault(false);
    }
    layout->addWidget(buttons);

    // close() on a dialog goes through reject(), so both the Close button and the title bar's
    // close ask MayDiscard.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(saveCsv_, &QPushButton::clicked, this, [this] {
        const QString path = AskFileName(QStringLiteral("Save as CSV"), QStringLiteral("CSV files (*.csv)"), "csv");
        if (!path.isEmpty()) SaveCsv(path);
    });
    connect(savePdf_, &QPushButton::clicked, this, [this] {
        const QString path = AskFileName(QStringLiteral("Save as PDF"), QStringLiteral("PDF files (*.pdf)"), "pdf");
        if (!path.isEmpty()) SavePdf(path);
    });
    connect(print_, &QPushButton::clicked, this, &FrmLoopCheck::Print);
    connect(sensor_, &QComboBox::currentIndexChanged, this, &FrmLoopCheck::SetupEdited);
    // textChanged also fires on setText, so any change to a setup field rebuilds the table.
    for (QLineEdit* field : {lrv_, urv_, junction_, points_, limit_}) {
        connect(field, &QLineEdit::textChanged, this, &FrmLoopCheck::SetupEdited);
    }
    // The record fields go straight into form_ and need no rebuild.
    connect(tag_, &QLineEdit::textChanged, this, [this](const QString& t) { form_.record.tag = t.toStdString(); });
    connect(date_, &QLineEdit::textChanged, this, [this](const QString& t) { form_.record.date = t.toStdString(); });
    connect(notes_, &QLineEdit::textChanged, this, [this](const QString& t) { form_.record.notes = t.toStdString(); });
    // filling_ keeps the window's own writes during Rebuild and ShowRow from counting as typing.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == kMeasuredColumn) MeasuredTyped(item->row(), item->text());
    });
    // The date field got its text before its signal was connected, so the date is copied into the
    // record here.
    form_.record.date = date_->text().toStdString();
    // A freshly opened window counts as saved, so closing it at once asks nothing.
    form_.MarkSaved();
    Rebuild();
    // As large as the table and its fields need, within the screen.
    const QSize wanted = sizeHint().expandedTo(QSize(grid_->minimumWidth() + 40, 520));
    resize(FittedToScreen(this, wanted));
}

QString FrmLoopCheck::AskFileName(const QString& title, const QString& filter, const char* extension) {
    return AskSaveFileName(this, title, filter, extension, "dlgSaveLoop", Q(form_.SuggestedFileName(extension)));
}

bool FrmLoopCheck::MayDiscard() {
    // Closing goes ahead without asking after CloseDiscarding, or when nothing is unsaved.
    // Otherwise the user decides.
    return discarding_ || !form_.unsaved() ||
           AskDiscard(this, QStringLiteral("Loop Check"),
                      QStringLiteral("The measured currents, tag and notes are not saved. Close without saving them?"),
                      "msgLoopUnsaved");
}

void FrmLoopCheck::CloseDiscarding() {
    // Set before close() so reject() lets the window close without asking.
    discarding_ = true;
    close();
}

void FrmLoopCheck::reject() {
    // Escape and Close both end here, and a refusal keeps the window open.
    if (MayDiscard()) QDialog::reject();
}

void FrmLoopCheck::SetupEdited() {
    // Every setup field is copied on any change, then the table is rebuilt from form_.
    form_.SetSensor(static_cast<SensorType>(sensor_->currentData().toInt()));
    form_.SetLrv(lrv_->text().toStdString());
    form_.SetUrv(urv_->text().toStdString());
    form_.SetJunction(junction_->text().toStdString());
    form_.SetPoints(points_->text().toStdString());
    form_.SetLimit(limit_->text().toStdString());
    Rebuild();
}

void FrmLoopCheck::EditorOpened(int row, QWidget* editor) {
    // The open editor's row. ShowRow leaves that row's measured cell alone while the editor is
    // open.
    editingRow_ = row;
    connect(editor, &QObject::destroyed, this, [this, row] {
        // Cleared only if no editor for another row has opened since this one, so a newer editor's
        // row is kept.
        if (editingRow_ == row) editingRow_ = -1;
        // The cell holds what the edit left: the current typed when it was
        // committed, the one before when it was cancelled (Esc). The check
        // takes that, so no figure the cell does not show is judged.
        if (form_.check() && row < grid_->rowCount()) {
            if (const QTableWidgetItem* item = grid_->item(row, kMeasuredColumn)) {
                form_.SetMeasured(static_cast<std::size_t>(row), item->text().toStdString());
            }
        }
        ShowRow(row);
        ShowOverall();
    });
}

// Stores the typed text, recomputes that row and the overall line. The columns may grow to fit the
// text but never shrink while typing.
void FrmLoopCheck::MeasuredTyped(int row, const QString& text) {
    form_.SetMeasured(static_cast<std::size_t>(row), text.toStdString());
    ShowRow(row);
    FitColumns(false);
    ShowOverall();
}

QColor FrmLoopCheck::FailColour() const {
    // Legible on the table's own background, light or dark.
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    return NoticeColour(palette);
}

void FrmLoopCheck::Rebuild() {
    junction_->setEnabled(form_.junctionApplies());
    junctionUnit_->setEnabled(form_.junctionApplies());
    // The notice colour is taken from the current palette on each rebuild.
    QPalette notice = problem_->palette();
    notice.setColor(QPalette::WindowText, NoticeColour(palette()));
    problem_->setPalette(notice);
    problem_->setText(Q(form_.problem()));
    problem_->setVisible(!form_.problem().empty());
    const bool planned = form_.check().has_value();
    // Saving and printing are offered only when form_ has a check to record.
    for (QPushButton* b : {saveCsv_, savePdf_, print_}) b->setEnabled(planned);

    // Everything written to the table from here to the reset is the window's own, so itemChanged
    // ignores it.
    filling_ = true;
    grid_->clearContents();
    grid_->setRowCount(0);
    if (planned) {
        const LoopCheck& check = *form_.check();
        // Long headings on two lines, broken where they are narrowest, so
        // the columns are about as narrow as their figures.
        QStringList headings;
        for (const std::string& h : check.Headings()) {
            const QString heading = Q(h);
            // A heading longer than 12 characters is split in two. trimmed() drops the leading
            // newline that TwoLines leaves for a heading with no space.
            headings << (heading.size() > 12 ? TwoLines(grid_->fontMetrics(), heading).join('\n').trimmed() : heading);
        }
        grid_->setColumnCount(static_cast<int>(headings.size()));
        grid_->setHorizontalHeaderLabels(headings);
        grid_->setRowCount(static_cast<int>(check.rows().size()));
        for (int r = 0; r < grid_->rowCount(); ++r) {
            for (int c = 0; c < grid_->columnCount(); ++c) {
                auto* item = new QTableWidgetItem;
                item->setTextAlignment(c == kResultColumn ? Qt::AlignLeft | Qt::AlignVCenter
                                                          : Qt::AlignRight | Qt::AlignVCenter);
                if (c == kMeasuredColumn) {
                    // form_.measured() must hold an entry for every row of the check.
                    item->setText(Q(form_.measured()[static_cast<std::size_t>(r)]));
                } else {
                    // Every column except the measured one is read-only.
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                }
                grid_->setItem(r, c, item);
            }
            // Fills the computed cells and the fail style for the row just created.
            ShowRow(r);
        }
    }
    filling_ = false;
    // A fresh check may narrow its columns; later calls only widen them.
    FitColumns(true);
    ShowOverall();
}

// Every column as wide as its widest figure and heading, the table as wide
// as its columns: a figure or verdict is never cut.
void FrmLoopCheck::FitColumns(bool fresh) {
    // Each column is sized to its contents. While typing, a column keeps its earlier width if the
    // new one is smaller. The table's minimum width is the columns' sum plus a scroll bar and both
    // frame edges, capped by the screen width.
    QHeaderView* headings = grid_->horizontalHeader();
    int total = 0;
    for (int c = 0; c < grid_->columnCount(); ++c) {
        const int before = headings->sectionSize(c);
        grid_->resizeColumnToContents(c);
        // A column never narrows while the check stays the same, so typing does not make the table jump.
        if (!fresh && headings->sectionSize(c) < before) headings->resizeSection(c, before);
        total += headings->sectionSize(c);
    }
    const int width = total + grid_->verticalScrollBar()->sizeHint().width() + 2 * grid_->frameWidth();
    // Never wider than the screen: a table wider than that scrolls inside.
    const QMargins margins = layout()->contentsMargins();
    const int room = ScreenWidth(this) - margins.left() - margins.right();
    // A fresh check always sets the width. Otherwise the width is only ever raised.
    if (fresh || width > grid_->minimumWidth()) {
        grid_->setMinimumWidth(std::min(width, room));
        // A wider table widens the window to the right: it is brought back
        // wholly onto the screen.
        if (isVisible()) {
            // The layout is activated first so the window takes its new size before being moved
            // onto the screen.
            layout()->activate();
            KeepOnScreen(this);
        }
    }
}

void FrmLoopCheck::ShowRow(int row) {
    // Does nothing for a row outside the table or when there is no check, such as a stale row from
    // a destroyed editor.
    if (!form_.check() || row < 0 || row >= grid_->rowCount()) return;
    const LoopRow& r = form_.check()->rows()[static_cast<std::size_t>(row)];
    const std::vector<std::string> cells = LoopCheck::Cells(r);
    // A failed row is said in its result and set in bold, in the notice colour.
    const bool fail = r.verdict == Verdict::Fail;
    // The earlier value is restored at the end, so a call from Rebuild leaves filling_ set.
    const bool filling = filling_;
    filling_ = true;
    for (int c = 0; c < grid_->columnCount(); ++c) {
        // The measured cell keeps the current as typed, and is left alone
        // while its editor is open: a change would reset the editor's text.
        if (c == kMeasuredColumn && row == editingRow_) continue;
        QTableWidgetItem* item = grid_->item(row, c);
        if (c != kMeasuredColumn) item->setText(Q(cells[static_cast<std::size_t>(c)]));
        // The result's tooltip repeats its text, which can be read in full even where the column
        // is narrow.
        if (c == kResultColumn) item->setToolTip(item->text());
        QFont f = grid_->font();
        f.setBold(fail);
        item->setFont(f);
        if (fail) {
            item->setForeground(FailColour());
        } else {
            // Clearing the role returns the cell to the table's default text colour.
            item->setData(Qt::ForegroundRole, QVariant());
        }
    }
    filling_ = filling;
}

void FrmLoopCheck::ShowOverall() {
    if (!form_.check()) {
        overall_->clear();
        return;
    }
    // Only the verdict is read here to choose the colour; the text comes from form_.overallLine().
    const LoopOverall o = form_.check()->Overall();
    QPalette p = overall_->palette();
    p.setColor(QPalette::WindowText,
               o.verdict == Verdict::Fail ? NoticeColour(palette()) : palette().color(QPalette::WindowText));
    overall_->setPalette(p);
    overall_->setText(Q(form_.overallLine()));
}

// Always returns false, so a save can report its failure and return in one statement.
bool FrmLoopCheck::Failed(const QString& message) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Loop Check"),
                    QStringLiteral("Could not save %1").arg(message), QMessageBox::Ok, this);
    box.setObjectName("msgSaveFailed");
    box.exec();
    return false;
}

bool FrmLoopCheck::SaveCsv(const QString& path) {
    // Without a check, the message names the path and form_'s problem.
    if (!form_.check()) return Failed(path + ": " + Q(form_.problem()));
    try {
        // A failed write throws UserFileError, and its message is shown to the user.
        WriteUserFile(QFile::encodeName(path).toStdString(), form_.CsvText());
    } catch (const UserFileError& e) {
        return Failed(Q(e.message));
    }
    // The work is marked saved only after the write succeeds.
    form_.MarkSaved();
    return true;
}

QByteArray FrmLoopCheck::PdfBytes() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(LocalPaper());
        // Trimmed, so a record without a tag is titled "Loop check".
        pdf.setTitle(QStringLiteral("Loop check %1").arg(Q(form_.record.tag)).trimmed());
        pdf.setCreator(QStringLiteral("Quelvarin"));
        Paint(pdf);
    }
    return bytes;
}

bool FrmLoopCheck::SavePdf(const QString& path) {
    if (!form_.check()) return Failed(path + ": " + Q(form_.problem()));
    // The whole record is made in memory first, then written all or nothing.
    const QByteArray bytes = PdfBytes();
    try {
        WriteUserFile(QFile::encodeName(path).toStdString(),
                      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const UserFileError& e) {
        return Failed(Q(e.message));
    }
    form_.MarkSaved();
    return true;
}

void FrmLoopCheck::Print() {
    if (!form_.check()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(LocalPaper());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    Paint(printer);
    // A printed record counts as saved, the same as a written file.
    form_.MarkSaved();
}

// The header fields, the table (a failed row in bold and said in its
// result), the overall result and a line to sign. Each column is as wide as
// its widest figure; a wide check is set in a smaller type. A header field
// too long for a line (the notes) wraps, and what does not fit on the page
// goes on to the next: a signed record never loses a word.
void FrmLoopCheck::Paint(QPagedPaintDevice& device) const {
    // Callers check form_.check() first, so the check is there.
    const LoopCheck& check = *form_.check();
    // The header's first entry becomes the title and is removed from the header lines.
    std::vector<std::string> header = LoopRecordHeader(check, form_.record);
    const QString title = Q(header.front()) + QStringLiteral(" record");
    header.erase(header.begin());
    std::vector<QStringList> rows;
    for (const LoopRow& row : check.rows()) {
        QStringList cells;
        for (const std::string& cell : LoopCheck::Cells(row)) cells << Q(cell);
        rows.push_back(cells);
    }
    QStringList headings;
    for (const std::string& h : check.Headings()) headings << Q(h);
    const std::string overall = check.Overall().text;
    const int columns = static_cast<int>(headings.size());

    QPainter p(&device);
    const QRect page = p.viewport();
    // The margins are a twelfth of the page width on each side. On a page 1200 wide, that leaves a
    // margin of 100 and 1000 for the text.
    const int margin = page.width() / 12;
    const int width = page.width() - 2 * margin;
    const int bottom = page.height() - margin;
    double points = 10.0;
    QFont font;
    QFont bold;
    std::vector<int> widths;
    int total = 0;
    int gap = 0;
    int line = 0;
    QStringList headerLines;
    // The type starts at 10 pt and shrinks by 0.5 pt per pass. Each pass measures every column in
    // bold, so a failed row fits too, and wraps the header lines at the new size.
    for (;; points -= 0.5) {
        font = QFont(QStringLiteral("sans-serif"));
        font.setPointSizeF(points);
        bold = font;
        bold.setBold(true);
        const QFontMetrics metrics(bold, &device);
        line = metrics.lineSpacing();
        gap = metrics.horizontalAdvance(QStringLiteral("MM"));
        // Headings break between words, onto two lines at most.
        widths.assign(static_cast<std::size_t>(columns), 0);
        for (int c = 0; c < columns; ++c) {
            int& w = widths[static_cast<std::size_t>(c)];
            for (const QString& part : TwoLines(metrics, headings[c])) w = std::max(w, metrics.horizontalAdvance(part));
            for (const QStringList& cells : rows) w = std::max(w, metrics.horizontalAdvance(cells[c]));
        }
        total = gap * (columns - 1);
        for (int w : widths) total += w;
        headerLines.clear();
        for (const std::string& h : header) headerLines << WrappedLines(QFontMetrics(font, &device), Q(h), width);
        // The 14 extra lines cover the title, the gaps, the two heading lines, the overall result
        // and the signature.
        const int height = line * (static_cast<int>(headerLines.size()) + static_cast<int>(rows.size()) + 14);
        // Narrower type for a wide table always; for a long one only down to
        // a legible size, after which the record goes on to a second page.
        if (total > width && points > 4.0) continue;
        if (height > bottom - margin && points > 7.0) continue;
        break;
    }
    // The same bold metrics the widths were measured with, so each heading splits exactly as it
    // was sized.
    const QFontMetrics metrics(bold, &device);

    int y = margin;
    auto footer = [&] {
        p.setFont(font);
        // The footer sits in the bottom margin, below the last line of text.
        p.drawText(QRect(margin, bottom, width, line), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Quelvarin " QUELVARIN_VERSION));
    };
    // A new page when `lines` more do not fit on this one.
    auto room = [&](int lines) {
        // Before each new page, the footer is drawn on the page being finished.
        if (y + line * lines <= bottom) return;
        footer();
        device.newPage();
        y = margin;
    };
    QFont big = bold;
    big.setPointSizeF(points * 1.4);
    p.setFont(big);
    p.drawText(QRect(margin, y, width, line * 2), Qt::AlignLeft | Qt::AlignVCenter, title);
    y += line * 2;
    p.setFont(font);
    for (const QString& text : headerLines) {
        room(1);
        p.setFont(font);
        p.drawText(QRect(margin, y, width, line), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += line;
    }
    y += line;
    // Draws one line of cells at `y` and moves `y` down one line. The result column is
    // left-aligned and the others right-aligned, `gap` apart.
    auto drawRow = [&](const QStringList& cells, bool strong) {
        p.setFont(strong ? bold : font);
        int x = margin;
        for (int c = 0; c < columns; ++c) {
            const int w = widths[static_cast<std::size_t>(c)];
            const int align = (c == kResultColumn ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
            p.drawText(QRect(x, y, w, line), align, cells[c]);
            x += w + gap;
        }
        y += line;
    };
    QStringList firstLines;
    QStringList secondLines;
    for (const QString& h : headings) {
        const QStringList parts = TwoLines(metrics, h);
        firstLines << parts[0];
        secondLines << parts[1];
    }
    auto drawHeadings = [&] {
        drawRow(firstLines, true);
        drawRow(secondLines, true);
        p.drawLine(margin, y, margin + total, y);
    };
    // The two heading lines and the first row are kept together on one page.
    room(3);
    drawHeadings();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // A row that would pass the bottom starts a new page, and the headings are repeated there.
        if (y + line > bottom) {
            room(1);
            drawHeadings();
        }
        drawRow(rows[r], check.rows()[r].verdict == Verdict::Fail);
    }
    p.drawLine(margin, y, margin + total, y);
    y += line;
    // The overall result, the gap below it and the signature line stay together on one page.
    room(5);
    p.setFont(bold);
    p.drawText(
        QRect(margin, y, width, line), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Overall result: %1").arg(overall.empty() ? QStringLiteral("no current measured") : Q(overall)));
    y += line * 3;
    p.setFont(font);
    p.drawText(QRect(margin, y, width, line), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Checked by: ______________________   Signature: ______________________"));
    // The last page gets its footer here; earlier pages get theirs in room().
    footer();
}

}  // namespace quelvarin
