// "Fit from points…" driven through its widgets on the offscreen platform,
// saving into a sensors file under a temporary XDG_CONFIG_HOME.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/fit_dialog.h"
#include "profiles/sensors_file.h"

using namespace quelvarin;

// A Qt Test fixture: init and cleanup wrap every test slot, so each test gets a fresh dialog and
// its own config home in a temporary directory.
class FitDialogTest : public QObject {
    Q_OBJECT

private:
    // The temporary directory is removed along with its contents when this is destroyed, which is
    // why cleanup resets it after the dialog.
    std::unique_ptr<QTemporaryDir> home_;
    // Rebuilt for each test; pointsAndResultsInViewAt14pt replaces it partway through to lay it
    // out under a larger font.
    std::unique_ptr<FitDialog> dialog_;

    template <typename T>
    T* find(const char* name) const {
        // findChild searches all descendants by objectName, so the tests depend on the dialog's
        // object names, not on its layout.
        T* w = dialog_->findChild<T*>(name);
        // qFatal ends the whole run, not only the current test.
        if (!w) qFatal("no widget named %s", name);
        return w;
    }
    void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }

    // Pastes spreadsheet text into the table at its first cell, as Ctrl+V.
    void paste(const QString& text) {
        // The text goes onto the system clipboard, which the table reads when it handles Ctrl+V.
        QGuiApplication::clipboard()->setText(text);
        auto* table = find<QTableWidget>("tblFitPoints");
        // Pasting starts at the current cell, so the top-left cell is made current first; the
        // focus matches what a user would have before pressing Ctrl+V.
        table->setCurrentCell(0, 0);
        table->setFocus();
        QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    }

    // Answers the name prompt "Save as Profile" opens.
    static void answerName(const QString& name) {
        // The prompt is modal, so the click that opens it does not return until it closes; the
        // answer is queued on a zero timer beforehand and runs once the prompt's event loop runs.
        // The name is captured by value because this function returns first.
        QTimer::singleShot(0, [name] {
            auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            // If the active modal widget is not an input dialog when the timer fires, the run
            // stops instead of waiting on a prompt nobody answers.
            if (!prompt) qFatal("no name prompt");
            prompt->setTextValue(name);
            prompt->accept();
        });
    }

private slots:
    // XDG_CONFIG_HOME is set before the dialog is built, so DefaultSensorsPath resolves inside the
    // test's own empty directory.
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        qputenv("XDG_CONFIG_HOME", home_->path().toUtf8());
        dialog_ = std::make_unique<FitDialog>(nullptr, TemperatureUnit::Celsius, DefaultSensorsPath());
        dialog_->show();
        // Waiting for exposure gives the widgets real sizes on the offscreen platform before any
        // geometry is checked.
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    }
    void cleanup() {
        // The dialog is destroyed before the directory that holds its sensors file.
        dialog_.reset();
        home_.reset();
    }

    void fitsFourPastedPointsAndSavesTheProfile() {
        const std::string path = DefaultSensorsPath();
        // Makes sure the file written below lies in the temporary directory.
        QVERIFY(QString::fromStdString(path).startsWith(home_->path()));
        // A file with comments and a profile already: its lines stay.
        const QByteArray before =
            "# The lab's sensors.\n[[sensor]]\nname = \"K bath\"   # the bath's probe\nkind = \"thermocouple\"\n"
            "type = \"K\"\ndeviation = [0.0, 0.04]\n";
        // The file is written before the dialog has saved anything, so its directory is created
        // here.
        QVERIFY(QDir().mkpath(home_->path() + "/quelvarin"));
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
        file.close();

        // The kind list opens on cvd, so this fit needs no selection.
        QCOMPARE(find<QComboBox>("cmbFitKind")->currentData().toString(), QString("cvd"));
        // As a spreadsheet copies them, with a decimal comma in one cell.
        paste("-100\t60.2561\r\n0\t100.0021\r\n100\t138,5102\r\n200\t175.8611\r\n");
        auto* table = find<QTableWidget>("tblFitPoints");
        QVERIFY(table->item(2, 1) && table->item(3, 0));
        QCOMPARE(table->item(2, 1)->text(), QString("138,5102"));
        QCOMPARE(table->item(3, 0)->text(), QString("200"));
        // The save button stays off until a fit has been accepted.
        QVERIFY(!find<QPushButton>("bttSaveProfile")->isEnabled());

        click("bttFit");
        // An empty problem label means the fit was accepted.
        QCOMPARE(find<QLabel>("lblFitProblem")->text(), QString());
        const QString result = find<QPlainTextEdit>("txtFitResult")->toPlainText();
        // The profile serves the span of its points.
        QVERIFY2(result.contains("kind = \"cvd\"\nrange = [-100.0, 200.0]\nr0 = 100.0021"), qPrintable(result));
        QVERIFY2(result.contains("# a last-digit change of any reading moves the curve by at most "),
                 qPrintable(result));
        // Each point gets a comment line with its reading and the fitted value to six decimals.
        QVERIFY2(result.contains("# -100 \u00B0C: R = 60.2561 \u03A9, fitted 60.256100 \u03A9"), qPrintable(result));
        // One residual is reported per pasted point: four.
        QCOMPARE(result.count("residual"), 4);
        QVERIFY(find<QPushButton>("bttSaveProfile")->isEnabled());

        // Queued before the click, since the click only returns once the prompt is closed.
        answerName("PRT 12");
        click("bttSaveProfile");
        const std::optional<Profile>& saved = dialog_->savedProfile();
        QVERIFY(saved.has_value());
        QCOMPARE(QString::fromStdString(saved->name), QString("PRT 12"));
        // Compared exactly: the saved R0 must equal the 0 °C reading as typed.
        QCOMPARE(std::get<CvdCoefficients>(saved->calibration).r0, 100.0021);
        QVERIFY(saved->range.has_value() && saved->range->lowest == -100.0 && saved->range->highest == 200.0);

        // The file reads back with the profile, and every line it had stays.
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The old bytes, comments included, must be an unchanged prefix of the new file, so the
        // profile is appended after them.
        QVERIFY(file.readAll().startsWith(before));
        file.close();
        // Parsed back, the existing K bath profile is at index 0 and the new one at index 1.
        const SensorsRead back = ReadSensorsFile(path);
        QVERIFY(back.file.has_value());
        QCOMPARE(back.file->profiles.size(), std::size_t{2});
        QVERIFY(back.file->profiles[1] == *saved);
        // Once saved, the result text shows the profile under its chosen name.
        QVERIFY(find<QPlainTextEdit>("txtFitResult")->toPlainText().contains("name = \"PRT 12\""));
    }

    void aRefusedFitSaysWhyAndCannotBeSaved() {
        // Two points are one too few for cvd, so the reason shows in the problem label and the
        // result box stays empty.
        paste("0\t100\n100\t138.5\n");
        click("bttFit");
        QVERIFY2(find<QLabel>("lblFitProblem")->text().contains("cvd needs at least 3 points for R0, A and B; 2 given"),
                 qPrintable(find<QLabel>("lblFitProblem")->text()));
        QVERIFY(find<QPlainTextEdit>("txtFitResult")->toPlainText().isEmpty());
        QVERIFY(!find<QPushButton>("bttSaveProfile")->isEnabled());

        // A cell that is no number names its row.
        auto* table = find<QTableWidget>("tblFitPoints");
        // A third row makes the point count valid, so the unreadable cell is what gets reported.
        // Rows are counted from 1, so table row 2 shows as Row 3.
        table->setItem(2, 0, new QTableWidgetItem("200"));
        table->setItem(2, 1, new QTableWidgetItem("abc"));
        click("bttFit");
        QVERIFY2(find<QLabel>("lblFitProblem")->text().startsWith("Row 3: 'abc' is not a number"),
                 qPrintable(find<QLabel>("lblFitProblem")->text()));

        // Readings to a tenth of an ohm leave the curve to their last digits.
        table->setItem(2, 1, new QTableWidgetItem("175.8"));
        click("bttFit");
        QVERIFY2(find<QLabel>("lblFitProblem")->text().contains("last digit of the readings at"),
                 qPrintable(find<QLabel>("lblFitProblem")->text()));
        QVERIFY(!find<QPushButton>("bttSaveProfile")->isEnabled());
    }

    // A heading pasted with the points is passed over; Delete empties the
    // selected cells.
    void headingRowSkippedAndDeleteClears() {
        // The heading lands in table row 0 and the points in rows 1 to 4; the fit passes over row
        // 0.
        paste("Temperature\tResistance\n-100\t60.2561\n0\t100.0021\n100\t138.5102\n200\t175.8611\n");
        click("bttFit");
        QCOMPARE(find<QLabel>("lblFitProblem")->text(), QString());
        QVERIFY(find<QPlainTextEdit>("txtFitResult")->toPlainText().contains("r0 = 100.0021"));

        auto* table = find<QTableWidget>("tblFitPoints");
        table->setFocus();
        table->clearSelection();
        // Rows 3 and 4, both columns: the 100 °C and 200 °C points.
        table->setRangeSelected(QTableWidgetSelectionRange(3, 0, 4, 1), true);
        QTest::keyClick(table, Qt::Key_Delete);
        for (int r = 3; r <= 4; ++r) {
            // A cleared cell may be removed or left with empty text; either counts.
            for (int c = 0; c < 2; ++c) QVERIFY(!table->item(r, c) || table->item(r, c)->text().isEmpty());
        }
        // Row 2 holds the 0 °C point and is untouched by the delete.
        QCOMPARE(table->item(2, 1)->text(), QString("100.0021"));
        QVERIFY(!find<QPushButton>("bttSaveProfile")->isEnabled());  // the fit shown no longer holds
    }

    // At 14 pt the points open with every row in view, no blank band above
    // them, and room for the coefficients and residuals below.
    void pointsAndResultsInViewAt14pt() {
        // The dialog is rebuilt after the font change so that its layout is computed at 14 pt.
        dialog_.reset();
        // The application font is global; the old one is kept so later tests can be laid out at
        // the usual size.
        const QFont before = QApplication::font();
        QFont big = before;
        big.setPointSizeF(14);
        QApplication::setFont(big);
        dialog_ = std::make_unique<FitDialog>(nullptr, TemperatureUnit::Celsius, DefaultSensorsPath());
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
        auto* table = find<QTableWidget>("tblFitPoints");
        // Row 7's bottom edge lies inside the viewport, so rows 0 to 7, eight in all, show without
        // scrolling.
        QVERIFY(table->rowViewportPosition(7) + table->rowHeight(7) <= table->viewport()->height());
        // The cvd options are one note: the table starts just below it.
        auto* options = find<QWidget>("stkFitOptions");
        // The vertical distance, in dialog coordinates, from the bottom of the options stack to
        // the top of the table.
        const int gap = table->mapTo(dialog_.get(), QPoint(0, 0)).y() -
                        (options->mapTo(dialog_.get(), QPoint(0, 0)).y() + options->height());
        QVERIFY2(gap < 30, qPrintable(QString::number(gap)));
        auto* result = find<QPlainTextEdit>("txtFitResult");
        // The result box has room for at least nine lines of text.
        QVERIFY(result->viewport()->height() >= result->fontMetrics().lineSpacing() * 9);
        // The whole frame, decorations included, must lie within the screen's available area.
        QVERIFY(dialog_->screen()->availableGeometry().contains(dialog_->frameGeometry()));
        dialog_.reset();
        QApplication::setFont(before);
    }

    void its90TakesFixedPointsByName() {
        auto* kind = find<QComboBox>("cmbFitKind");
        // The kind is chosen by its item data, not by the text shown.
        kind->setCurrentIndex(kind->findData("its90"));
        // For its90 the second column takes the ratio W instead of a resistance.
        QCOMPARE(find<QTableWidget>("tblFitPoints")->horizontalHeaderItem(1)->text(), QString("W"));
        find<QLineEdit>("txtRtpw")->setText("2.5534637");
        // The fixed points are given by name and resolved to their temperatures; the Sn line of
        // the result shows 231.928 °C.
        paste("Sn\t1.89259628\nZn\t2.56855103\nAl\t3.37543469\n");
        click("bttFit");
        const QString result = find<QPlainTextEdit>("txtFitResult")->toPlainText();
        QVERIFY2(result.contains("number = 7\na = -0.0002137153754"), qPrintable(result));
        QVERIFY(result.contains("# Sn (231.928 \u00B0C): W = 1.89259628"));
    }

    // A curve fit takes the curve and R0 from its page and fits the deviation.
    void curveFitsTheDeviationFromTheChosenCurve() {
        auto* kind = find<QComboBox>("cmbFitKind");
        // For a curve fit the second column returns to resistance.
        kind->setCurrentIndex(kind->findData("curve"));
        QCOMPARE(find<QTableWidget>("tblFitPoints")->horizontalHeaderItem(1)->text(), QString("Resistance (\u03A9)"));
        auto* curve = find<QComboBox>("cmbFitCurve");
        curve->setCurrentIndex(curve->findData("ni-din"));
        // Here R0 is given by hand rather than fitted.
        find<QLineEdit>("txtFitCurveR0")->setText("1000");
        paste("0\t1000.5000\n100\t1618.4850\n200\t2407.5000\n");
        click("bttFit");
        const QString result = find<QPlainTextEdit>("txtFitResult")->toPlainText();
        // The first deviation term, 0.5, matches the 0 °C reading of 1000.5 Ω set against an R0 of
        // 1000.
        QVERIFY2(result.contains("curve = \"ni-din\"\nr0 = 1000.0\ndeviation = [0.5, 0.002, "), qPrintable(result));
        // An R0 that is not a number leaves the result empty.
        find<QLineEdit>("txtFitCurveR0")->setText("abc");
        click("bttFit");
        QVERIFY(find<QPlainTextEdit>("txtFitResult")->toPlainText().isEmpty());
    }
};

int main(int argc, char** argv) {
    // Set before QApplication is constructed, since the platform plugin is chosen then; the
    // offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FitDialogTest test;
    // qExec runs the private slots in the order they are declared, calling init before each one
    // and cleanup after it.
    return QTest::qExec(&test, argc, argv);
}

#include "fit_dialog_test.moc"
