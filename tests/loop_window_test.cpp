// The Loop Check window and the sensitivity in the main window's status bar,
// driven through their widgets on the offscreen platform.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/frm_temp_view.h"
#include "app/loop_window.h"
#include "cli/cli.h"

using namespace quelvarin;

class LoopWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FrmTempView> main_;
    FrmLoopCheck* loop_ = nullptr;

    template <typename T>
    T* find(const char* name) const {
        T* w = loop_->findChild<T*>(name);
        if (!w) qFatal("no widget named %s", name);
        return w;
    }
    void set(const char* field, const QString& text) { find<QLineEdit>(field)->setText(text); }
    QTableWidget* grid() const { return find<QTableWidget>("grdLoop"); }
    QString cell(int row, int column) const { return grid()->item(row, column)->text(); }
    static constexpr int kMeasured = 4;
    static constexpr int kError = 5;
    static constexpr int kResult = 6;

    // What a message box said, answering it.
    static void AnswerNextMessage(QString& shown) {
        QTimer::singleShot(0, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
    }

    // Answers every message box with `button` while it lives, counting them
    // and keeping the object name of the last.
    struct Answerer {
        QTimer timer;
        int count = 0;
        QString name;
        explicit Answerer(QMessageBox::StandardButton button) {
            timer.setInterval(5);
            QObject::connect(&timer, &QTimer::timeout, [this, button] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    ++count;
                    name = box->objectName();
                    box->button(button)->click();
                }
            });
            timer.start();
        }
    };

    // Opens the measured cell of `row`, types `typed` over it and ends the
    // edit with `key`; waits until the editor is gone.
    void editMeasured(int row, const QString& typed, Qt::Key key) {
        grid()->setCurrentCell(row, kMeasured);
        grid()->editItem(grid()->item(row, kMeasured));
        auto* editor = grid()->findChild<QLineEdit*>("txtMeasured");
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, key);
        QTRY_VERIFY(!grid()->findChild<QLineEdit*>("txtMeasured"));
    }

private slots:
    void init() {
        main_ = std::make_unique<FrmTempView>();
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
        main_->findChild<QAction*>("actLoopCheck")->trigger();
        loop_ = main_->loopWindow();
        QVERIFY(loop_ && loop_->isVisible());
    }

    void cleanup() {
        main_.reset();  // closes the loop window with it
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QVERIFY2(!(w->isVisible() && qobject_cast<QDialog*>(w)), qPrintable(w->objectName()));
        }
    }

    void opensOnTheMainWindowsSensor() {
        QCOMPARE(loop_->windowTitle(), QString("Loop Check"));
        QCOMPARE(find<QComboBox>("cboSensor")->currentText(), QString("type K"));
        QCOMPARE(grid()->rowCount(), 5);
        QCOMPARE(cell(4, 1), QString("100.00"));
        QVERIFY(find<QLineEdit>("txtJunction")->isEnabled());
        for (QLineEdit* field : loop_->findChildren<QLineEdit*>()) {
            QVERIFY2(!field->accessibleName().isEmpty(), qPrintable(field->objectName()));
        }
    }

    // Measured currents judged as they are typed, NAMUR rows said as such,
    // failed rows marked in colour and by text; then saved as CSV and PDF.
    void fillsALoopCheckAndSavesTheRecord() {
        set("txtUrv", "500");
        set("txtLimit", "0.25");
        set("txtTag", "TT-101");
        set("txtDate", "2024-05-02");
        set("txtNotes", "as found");
        QCOMPARE(cell(1, 1), QString("125.00"));
        QCOMPARE(cell(1, 2), QString("5124.44"));
        QCOMPARE(cell(1, 3), QString("8.000"));

        // Typed into the cell's editor: error and verdict follow each key.
        grid()->setCurrentCell(1, kMeasured);
        grid()->editItem(grid()->item(1, kMeasured));
        auto* editor = grid()->findChild<QLineEdit*>("txtMeasured");
        QVERIFY(editor);
        QTest::keyClicks(editor, "8.04");
        QCOMPARE(cell(1, kError), QString("0.25"));
        QCOMPARE(cell(1, kResult), QString("pass"));
        QTest::keyClick(editor, Qt::Key_5);  // 8.045: 0.28 %
        QCOMPARE(cell(1, kResult), QString("FAIL"));
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(cell(1, kMeasured), QString("8.04"));  // the edit ends on the next turn of the event loop
        QCOMPARE(find<QLabel>("lblOverall")->text(), QString("Overall: incomplete: 1 of 5 rows measured"));

        const char* measured[] = {"4", nullptr, "12.06", "3.7", "21"};
        for (int row : {0, 2, 3, 4}) grid()->item(row, kMeasured)->setText(measured[row]);
        QCOMPARE(cell(2, kError), QString("0.38"));
        QCOMPARE(cell(2, kResult), QString("FAIL"));
        QCOMPARE(cell(3, kError), QString());
        QCOMPARE(cell(3, kResult), QString("FAIL: out of measuring range (NAMUR NE 43)"));
        QCOMPARE(cell(4, kResult), QString("FAIL: failure signal (NAMUR NE 43)"));
        QCOMPARE(find<QLabel>("lblOverall")->text(), QString("Overall: FAIL: 3 of 5 rows"));
        // Failed rows in the notice colour and bold; passed rows as they were.
        for (int row = 0; row < 5; ++row) {
            const bool fail = row >= 2;
            QCOMPARE(grid()->item(row, 1)->data(Qt::ForegroundRole).isValid(), fail);
            QCOMPARE(grid()->item(row, 1)->font().bold(), fail);
        }

        // The CSV is what the command line prints for the same check.
        QTemporaryDir dir;
        const QString csv = dir.filePath("tt101.csv");
        QVERIFY(loop_->SaveCsv(csv));
        QFile csvFile(csv);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        StringInput in("");
        StringOutput out, err;
        const std::vector<std::string_view> args = {
            "loop", "K", "--span", "0:500", "--limit", "0.25", "--measured", "4,8.04,12.06,3.7,21", "--format", "csv"};
        QCOMPARE(RunCli(args, in, out, err), kExitError);
        QCOMPARE(QString::fromUtf8(csvFile.readAll()), QString::fromStdString(out.text()));

        const QString pdf = dir.filePath("tt101.pdf");
        QVERIFY(loop_->SavePdf(pdf));
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", pdf, "-"});
        if (!pdftotext.waitForFinished(20000) || pdftotext.exitCode() != 0) QSKIP("pdftotext is not installed");
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        for (const char* expected : {"Loop check record", "Tag: TT-101", "Date: 2024-05-02", "Sensor: type K",
                                     "Span: 0 to 500", "Limit: \u00B10.25 % of span", "Notes: as found", "5124.44",
                                     "8.040", "0.38", "FAIL: out of measuring range (NAMUR NE 43)",
                                     "FAIL: failure signal (NAMUR NE 43)", "Overall result: FAIL: 3 of 5 rows"}) {
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        }
        QCOMPARE(text.count('\f'), 1);  // one page
    }

    void refusalsEmptyTheTableAndSayWhy() {
        set("txtUrv", "abc");
        QCOMPARE(find<QLabel>("lblProblem")->text(), QString("URV 'abc' is not a number"));
        QCOMPARE(grid()->rowCount(), 0);
        QVERIFY(!find<QPushButton>("bttSavePdf")->isEnabled());
        set("txtUrv", "500");
        set("txtLrv", "600");
        QCOMPARE(find<QLabel>("lblProblem")->text(),
                 QString::fromUtf8("The span is empty: LRV 600 °C must lie below URV 500 °C"));
        set("txtLrv", "0");
        set("txtPoints", "0,50,150");
        QCOMPARE(find<QLabel>("lblProblem")->text(),
                 QString("Points: point 150 % lies outside 0 to 100 % of the span"));
        set("txtPoints", "0,50,100");
        set("txtJunction", "150");
        QVERIFY(find<QLabel>("lblProblem")->text().startsWith("Reference junction: 150"));
        set("txtJunction", "0");
        QVERIFY(find<QLabel>("lblProblem")->isHidden());
        QCOMPARE(grid()->rowCount(), 3);

        // A platinum sensor takes no junction.
        find<QComboBox>("cboSensor")->setCurrentText("PT-100");
        QVERIFY(!find<QLineEdit>("txtJunction")->isEnabled());
        QCOMPARE(cell(1, 2), QString("194.1"));
        QCOMPARE(grid()->horizontalHeaderItem(2)->text(), QString::fromUtf8("Signal (\u03A9)"));

        // A file that cannot be written: a message naming it, nothing left.
        const QString refused = "/proc/quelvarin-loop.pdf";
        QString shown;
        AnswerNextMessage(shown);
        QVERIFY(!loop_->SavePdf(refused));
        QVERIFY2(shown.contains(refused), qPrintable(shown));
        QVERIFY(!QFile::exists(refused));
    }

    // Esc ends an edit with the cell as it was; the row, the overall line
    // and the CSV judge what the cell shows, never the figure cancelled.
    void escapeRestoresTheCellEverywhereItShows() {
        set("txtUrv", "500");
        set("txtLimit", "0.25");
        editMeasured(1, "8.1", Qt::Key_Escape);
        QCOMPARE(cell(1, kMeasured), QString());
        QCOMPARE(cell(1, kError), QString());
        QCOMPARE(cell(1, kResult), QString());
        QCOMPARE(find<QLabel>("lblOverall")->text(), QString());
        QVERIFY(!QString::fromStdString(loop_->form().CsvText()).contains("8.100"));

        editMeasured(1, "8.04", Qt::Key_Return);
        QCOMPARE(cell(1, kError), QString("0.25"));
        editMeasured(1, "8.1", Qt::Key_Escape);
        QCOMPARE(cell(1, kMeasured), QString("8.04"));
        QCOMPARE(cell(1, kError), QString("0.25"));
        QCOMPARE(cell(1, kResult), QString("pass"));
        QCOMPARE(find<QLabel>("lblOverall")->text(), QString("Overall: incomplete: 1 of 5 rows measured"));
        QVERIFY(QString::fromStdString(loop_->form().CsvText()).contains(",8.040,0.25,"));
    }

    // Currents, tag or notes not yet saved: closing asks, once, by Esc, by
    // the main window's closing, and not again after a save.
    void closingAsksBeforeUnsavedInputIsLost() {
        set("txtDate", "2024-05-02");
        {
            Answerer none(QMessageBox::Cancel);
            loop_->close();  // nothing typed: nothing to lose
            QCOMPARE(none.count, 0);
        }
        main_->findChild<QAction*>("actLoopCheck")->trigger();
        loop_ = main_->loopWindow();
        set("txtTag", "TT-7");
        grid()->item(0, kMeasured)->setText("4");
        {
            Answerer cancel(QMessageBox::Cancel);
            QTest::keyClick(loop_, Qt::Key_Escape);
            QCOMPARE(cancel.count, 1);
            QCOMPARE(cancel.name, QString("msgLoopUnsaved"));
            QVERIFY(loop_->isVisible());
            main_->close();
            QCOMPARE(cancel.count, 2);
            QVERIFY(main_->isVisible());
            QVERIFY(loop_->isVisible());
        }
        QTemporaryDir dir;
        QVERIFY(loop_->SaveCsv(dir.filePath("tt7.csv")));
        {
            Answerer none(QMessageBox::Cancel);
            QTest::keyClick(loop_, Qt::Key_Escape);
            QCOMPARE(none.count, 0);
            QTRY_VERIFY(!main_->loopWindow());
        }
        main_->findChild<QAction*>("actLoopCheck")->trigger();
        loop_ = main_->loopWindow();
        set("txtNotes", "shield grounded at panel end only");
        {
            Answerer discard(QMessageBox::Discard);
            main_->close();
            QCOMPARE(discard.count, 1);
            QVERIFY(!main_->isVisible());
            QTRY_VERIFY(!main_->loopWindow());
        }
    }

    // A long Notes field wraps and the record goes on to a second page:
    // every word of it is in the PDF.
    void longNotesWrapOntoASecondPage() {
        set("txtUrv", "500");
        QStringList points;
        for (int i = 0; i <= 40; ++i) points << QString::number(i * 2.5);
        set("txtPoints", points.join(','));
        QStringList words;
        for (int i = 0; i < 700; ++i) words << QStringLiteral("w%1").arg(i);
        set("txtNotes", words.join(' '));
        QTemporaryDir dir;
        const QString pdf = dir.filePath("long.pdf");
        QVERIFY(loop_->SavePdf(pdf));
        QProcess pdftotext;
        pdftotext.start("pdftotext", {pdf, "-"});
        if (!pdftotext.waitForFinished(20000) || pdftotext.exitCode() != 0) QSKIP("pdftotext is not installed");
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        const QStringList read = text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        for (const QString& word : words) QVERIFY2(read.contains(word), qPrintable(word));
        QVERIFY2(text.count('\f') >= 2, "one page");
        QVERIFY(text.contains("Overall result"));
        QVERIFY(text.contains("Signature"));
    }

    // Tab leaves the table for the next control; the arrows move in it.
    // Save as CSV offers TAG-DATE.csv and adds the extension to a bare name.
    void tabLeavesTheTableAndSaveOffersAName() {
        loop_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(loop_));
        grid()->setFocus();
        grid()->setCurrentCell(0, kMeasured);
        QTest::keyClick(grid(), Qt::Key_Down);
        QCOMPARE(grid()->currentRow(), 1);
        QTest::keyClick(grid(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != grid());
        QCOMPARE(grid()->currentRow(), 1);

        // Enter in a field opens no save dialog.
        QString stray;
        QTimer::singleShot(300, this, [&stray] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                stray = dialog->objectName();
                dialog->reject();
            }
        });
        QTest::keyClick(find<QLineEdit>("txtNotes"), Qt::Key_Return);
        QTest::qWait(400);
        QCOMPARE(stray, QString());
        QVERIFY(loop_->isVisible());
        set("txtTag", "TT 101");
        set("txtDate", "2024-05-02");
        grid()->item(0, kMeasured)->setText("4");
        QTemporaryDir dir;
        QString offered;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->selectFile(dir.filePath("loopcheck"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        find<QPushButton>("bttSaveCsv")->click();
        QCOMPARE(offered, QString("TT-101-2024-05-02.csv"));
        QVERIFY(QFile::exists(dir.filePath("loopcheck.csv")));
        QVERIFY(!QFile::exists(dir.filePath("loopcheck")));
        QVERIFY(!loop_->form().unsaved());
    }

    // A figure that widens the table widens the window; a window at the
    // right edge of the screen moves left rather than leave it.
    void aWiderTableKeepsTheWindowOnTheScreen() {
        // A small font leaves the offscreen screen room for a wider window.
        main_.reset();
        const QFont before = QApplication::font();
        QFont small = before;
        small.setPointSizeF(6);
        QApplication::setFont(small);
        init();
        QApplication::setFont(before);
        const QRect area = loop_->screen()->availableGeometry();
        loop_->move(area.right() + 1 - loop_->frameGeometry().width(), area.top());
        QTRY_COMPARE(loop_->frameGeometry().right(), area.right());
        const int narrower = loop_->width();
        editMeasured(1, "8.100000000000000000000000000001", Qt::Key_Return);
        QTRY_VERIFY(loop_->width() > narrower);
        QVERIFY2(area.contains(loop_->frameGeometry()),
                 qPrintable(QString("%1 px wide at %2").arg(loop_->frameGeometry().width()).arg(loop_->x())));
    }

    // At 14 pt and in a dark Fusion theme every figure, heading and verdict
    // is whole, and the table needs no scroll bar beside the main window.
    void nothingCutAtLargeFontOrDarkTheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("14 pt") << false;
        QTest::newRow("dark Fusion") << true;
    }
    void nothingCutAtLargeFontOrDarkTheme() {
        QFETCH(bool, dark);
        main_.reset();
        const QFont before = QApplication::font();
        const QPalette palette = QApplication::palette();
        const QString style = QApplication::style()->name();
        QFont big = before;
        if (dark) {
            QApplication::setStyle(QStyleFactory::create("Fusion"));
            QPalette p;
            p.setColor(QPalette::Window, QColor(53, 53, 53));
            p.setColor(QPalette::WindowText, Qt::white);
            p.setColor(QPalette::Base, QColor(35, 35, 35));
            p.setColor(QPalette::Text, Qt::white);
            QApplication::setPalette(p);
        } else {
            big.setPointSizeF(14);
            QApplication::setFont(big);
        }
        init();
        set("txtUrv", "500");
        const char* measured[] = {"4", "8.1", "12.06", "3.7", "21"};
        for (int row = 0; row < 5; ++row) grid()->item(row, kMeasured)->setText(measured[row]);
        QTRY_VERIFY(loop_->isVisible());
        QApplication::processEvents();
        for (int row = 0; row < grid()->rowCount(); ++row) {
            for (int c = 0; c < grid()->columnCount(); ++c) {
                const QTableWidgetItem* item = grid()->item(row, c);
                QFont f = item->font();
                const int needed = QFontMetrics(f).horizontalAdvance(item->text());
                QVERIFY2(grid()->columnWidth(c) >= needed, qPrintable(item->text()));
            }
        }
        QCOMPARE(cell(1, kError), QString("0.62"));
        for (int c = 0; c < grid()->columnCount(); ++c) {
            const QString heading = grid()->horizontalHeaderItem(c)->text();
            for (const QString& line : heading.split('\n')) {
                QVERIFY2(grid()->columnWidth(c) >= grid()->fontMetrics().horizontalAdvance(line), qPrintable(line));
            }
        }
        // The window is never wider than the screen; where the screen has
        // room for every column, the table needs no scroll bar.
        int columns = 0;
        for (int c = 0; c < grid()->columnCount(); ++c) columns += grid()->columnWidth(c);
        const int room = loop_->screen()->availableGeometry().width();
        QVERIFY(loop_->frameGeometry().width() <= room);
        if (columns + 100 < room) QTRY_COMPARE(grid()->horizontalScrollBar()->maximum(), 0);
        main_.reset();
        QApplication::setFont(before);
        QApplication::setPalette(palette);
        if (dark) QApplication::setStyle(style);
    }

    // The main window's status bar shows the sensitivity after each
    // temperature, beside the tolerance classes, each label whole.
    void sensitivityInTheStatusBar() {
        loop_->close();
        auto* sensitivity = main_->findChild<QLabel*>("lblSensitivity");
        auto* tolerance = main_->findChild<QLabel*>("lblTolerance");
        QVERIFY(sensitivity && tolerance);
        QCOMPARE(sensitivity->text(), QString());
        QTest::keyClicks(main_.get(), "20644=");
        QCOMPARE(sensitivity->text(), QString::fromUtf8("dE/dt 42.628 \u00B5V/\u00B0C"));
        // The widest tolerance line: the four platinum classes.
        QTest::keyClick(main_.get(), Qt::Key_4, Qt::ControlModifier);
        QTest::keyClicks(main_.get(), "p100=");
        QCOMPARE(sensitivity->text(), QString::fromUtf8("dR/dt 0.37928 \u03A9/\u00B0C"));
        QVERIFY(tolerance->text().startsWith("Class AA"));
        // Once the status bar has laid the new texts out.
        QTRY_VERIFY(tolerance->width() >= tolerance->sizeHint().width());
        for (QLabel* label : {tolerance, sensitivity}) {
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
            QVERIFY(label->mapTo(main_->statusBar(), QPoint(label->width(), 0)).x() <= main_->statusBar()->width());
        }
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LoopWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "loop_window_test.moc"
