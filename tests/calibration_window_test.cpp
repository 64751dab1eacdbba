// The Calibration Run window driven through its widgets on the offscreen
// platform: readings typed, cancelled and pasted, the verdict as they
// arrive, the run saved and opened again, readings imported from CSV, the
// certificate written, and the question before unsaved changes are lost.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/calibration_window.h"
#include "app/frm_temp_view.h"

using namespace quelvarin;

class CalibrationWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FrmTempView> main_;
    FrmCalibrationRun* window_ = nullptr;

    template <typename T>
    T* find(const char* name) const {
        T* w = window_->findChild<T*>(name);
        if (!w) qFatal("no widget named %s", name);
        return w;
    }
    QTableWidget* readings() const { return find<QTableWidget>("grdReadings"); }
    QTableWidget* results() const { return find<QTableWidget>("grdResults"); }
    QString verdict(int row) const {
        const QTableWidgetItem* item = results()->item(row, 9);
        return item ? item->text() : "no result: " + find<QLabel>("lblProblem")->text();
    }

    // Opens the readings cell, types `typed` over it and ends the edit with
    // `key` (Return commits, Escape cancels); waits until the editor is gone.
    void type(int row, int column, const QString& typed, Qt::Key key) {
        find<QTabWidget>("tabCalibration")->setCurrentIndex(1);
        QTableWidget* grid = readings();
        grid->setCurrentCell(row, column);
        grid->editItem(grid->item(row, column));
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, key);
        QTRY_VERIFY(!grid->findChild<QLineEdit*>());
        QTest::qWait(0);  // the table is filled again on the next turn
    }

    struct Answerer {
        QTimer timer;
        int count = 0;
        explicit Answerer(QMessageBox::StandardButton button) {
            timer.setInterval(5);
            QObject::connect(&timer, &QTimer::timeout, [this, button] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    ++count;
                    box->button(button)->click();
                }
            });
            timer.start();
        }
    };

private slots:
    void init() {
        main_ = std::make_unique<FrmTempView>();
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
        main_->findChild<QAction*>("actCalibrationRun")->trigger();
        window_ = main_->calibrationWindow();
        QVERIFY(window_ && window_->isVisible());
    }

    void cleanup() {
        if (window_) window_->CloseDiscarding();
        main_.reset();
    }

    void opensAsAToolWindowWithNamedControls() {
        QVERIFY(window_->windowFlags().testFlag(Qt::Window));
        QVERIFY(window_->windowTitle().startsWith("Calibration Run"));
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                                 qobject_cast<QPushButton*>(w) || qobject_cast<QTableWidget*>(w);
            if (control && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) {
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            }
        }
        // No larger than the screen.
        QVERIFY(window_->frameGeometry().width() <= window_->screen()->availableGeometry().width());
    }

    // A reading typed with a decimal comma counts; one cancelled with Esc
    // leaves the cell and the run as they were; the verdict follows.
    void readingsTypedGiveTheVerdict() {
        QTest::keyClicks(find<QLineEdit>("txtReferenceU"), "0,010");
        QCOMPARE(find<QLabel>("lblProblem")->text(), QString());
        type(0, 0, "100,000", Qt::Key_Return);
        type(0, 1, "100.020", Qt::Key_Return);
        QCOMPARE(results()->rowCount(), 1);
        QCOMPARE(results()->item(0, 2)->text(), QString("0.000"));
        QCOMPARE(results()->item(0, 6)->text(), QString("0.051"));
        QCOMPARE(verdict(0), QString("pass"));
        QCOMPARE(find<QLabel>("lblOverall")->text(), QString("Overall: UUT-1: pass"));
        QVERIFY(window_->windowTitle().endsWith(" *"));

        type(0, 1, "100.2", Qt::Key_Escape);
        QCOMPARE(readings()->item(0, 1)->text(), QString("100.020"));
        QCOMPARE(window_->form().Reading(0, 0, 1), std::string("100.020"));
        QCOMPARE(verdict(0), QString("pass"));

        // A second row opens below the last; a UUT too far off fails.
        QCOMPARE(readings()->rowCount(), 2);
        type(1, 0, "100.000", Qt::Key_Return);
        type(1, 1, "100.180", Qt::Key_Return);
        QCOMPARE(readings()->rowCount(), 3);
        QCOMPARE(verdict(0), QString("fail"));  // e = 0.256 > L = 0.150
        results()->selectRow(0);
        QTableWidget* budget = find<QTableWidget>("grdBudget");
        QVERIFY(budget->rowCount() > 2);
        QCOMPARE(budget->item(0, 0)->text(), QString("reference calibration"));

        // A reading that is no number says so and gives no results.
        type(1, 1, "1OO", Qt::Key_Return);
        QCOMPARE(results()->rowCount(), 0);
        QVERIFY(find<QLabel>("lblProblem")->text().contains("\"1OO\" is not a number"));
    }

    void cellsPastedFromASpreadsheet() {
        QTest::keyClicks(find<QLineEdit>("txtReferenceU"), "0.01");
        QApplication::clipboard()->setText("100,001\t100,030\n100.002\t100.031\n");
        find<QTabWidget>("tabCalibration")->setCurrentIndex(1);
        readings()->setCurrentCell(0, 0);
        readings()->setFocus();
        QTest::keyClick(readings(), Qt::Key_V, Qt::ControlModifier);
        QTest::qWait(0);
        QCOMPARE(window_->form().draft().points[0].reference, (std::vector<std::string>{"100,001", "100.002"}));
        QCOMPARE(window_->form().draft().points[0].uut[0], (std::vector<std::string>{"100,030", "100.031"}));
        QCOMPARE(readings()->item(1, 1)->text(), QString("100.031"));
        QCOMPARE(verdict(0), QString("pass"));
    }

    // Saved, the run opens again as typed, with the same results; CSV
    // readings join it; the certificate names the UUT.
    void savesOpensImportsAndCertifies() {
        QTest::keyClicks(find<QLineEdit>("txtReferenceU"), "0.01");
        find<QLineEdit>("txtTitle")->setText("Bath \"B\" check");
        QTest::keyClicks(find<QLineEdit>("txtLaboratory"), "Lab 7");
        type(0, 0, "100.0000", Qt::Key_Return);
        type(0, 1, "100.0200", Qt::Key_Return);
        QTemporaryDir dir;
        const QString run = dir.filePath("run.toml");
        QVERIFY(window_->SaveRun(run));
        QVERIFY(!window_->windowTitle().endsWith(" *"));
        QFile file(run);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString saved = QString::fromUtf8(file.readAll());
        QVERIFY2(saved.contains("laboratory = \"Lab 7\""), qPrintable(saved));
        QVERIFY2(saved.contains("\"UUT-1\" = [100.0200]") || saved.contains("UUT-1 = [100.0200]"), qPrintable(saved));

        const CalibrationForm before = window_->form();
        window_->CloseDiscarding();
        main_->findChild<QAction*>("actCalibrationRun")->trigger();
        window_ = main_->calibrationWindow();
        QVERIFY(window_->OpenRun(run));
        QCOMPARE(window_->form().draft().points[0].uut[0], before.draft().points[0].uut[0]);
        QCOMPARE(window_->form().draft().run.at("laboratory"), std::string("Lab 7"));
        QCOMPARE(window_->form().ResultsCsv(), before.ResultsCsv());
        QCOMPARE(find<QLineEdit>("txtLaboratory")->text(), QString("Lab 7"));
        QCOMPARE(readings()->item(0, 1)->text(), QString("100.0200"));
        QCOMPARE(verdict(0), QString("pass"));

        const QString csv = dir.filePath("log.csv");
        QFile log(csv);
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("setpoint,reference,UUT-1\n0,100.0010,100.0210\n100,138.5100,138.5600\n");
        log.close();
        QVERIFY(window_->ImportCsv(csv));
        QCOMPARE(window_->form().draft().points.size(), std::size_t{2});
        QCOMPARE(readings()->item(1, 1)->text(), QString("100.0210"));
        QCOMPARE(results()->rowCount(), 2);
        QVERIFY(window_->form().unsaved());

        const QString results = dir.filePath("results.csv");
        QVERIFY(window_->ExportCsv(results));
        QVERIFY(QFile::exists(results));

        const QString pdf = dir.filePath("certificate.pdf");
        QVERIFY(window_->SaveCertificate(pdf));
        QVERIFY(QFile(pdf).size() > 0);
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", pdf, "-"});
        if (!pdftotext.waitForFinished(20000) || pdftotext.exitCode() != 0) QSKIP("pdftotext is not installed");
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(text.contains("UUT-1"), qPrintable(text));
        QVERIFY2(text.contains("Lab 7"), qPrintable(text));
    }

    void aRunThatDoesNotReadIsRefusedAndKeepsTheRun() {
        QTemporaryDir dir;
        const QString bad = dir.filePath("bad.toml");
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[reference]\nsensor = \"PT100\"\n");
        file.close();
        type(0, 0, "100.0", Qt::Key_Return);
        Answerer ok(QMessageBox::Ok);
        QVERIFY(!window_->OpenRun(bad));
        QCOMPARE(ok.count, 1);
        QCOMPARE(window_->form().Reading(0, 0, 0), std::string("100.0"));
        // Nor is a file written over a folder.
        QVERIFY(!window_->SaveRun(dir.path()));
        QCOMPARE(ok.count, 2);
        QVERIFY(window_->form().unsaved());
    }

    void asksBeforeUnsavedChangesAreLost() {
        type(0, 0, "100.0", Qt::Key_Return);
        {
            Answerer cancel(QMessageBox::Cancel);
            window_->close();
            QCOMPARE(cancel.count, 1);
        }
        QVERIFY(window_->isVisible());
        {
            Answerer discard(QMessageBox::Discard);
            window_->close();
            QCOMPARE(discard.count, 1);
        }
        QTRY_VERIFY(!main_->calibrationWindow());
        window_ = nullptr;
    }
};

QTEST_MAIN(CalibrationWindowTest)
#include "calibration_window_test.moc"
