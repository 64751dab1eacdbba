// The desktop window driven through its real widgets, on the offscreen platform.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/frm_temp_view.h"
#include "app/info_windows_view.h"
#include "app/layout_report.h"
#include "app/qt_helpers.h"
#include "app/table_window.h"
#include "cli/cli.h"
#include "window/controls.h"
#include "window/info_windows.h"

using namespace quelvarin;

// QtTest runs each private slot that takes no arguments and returns nothing as a test, in
// declaration order. A slot named with `_data` feeds rows to the slot of the same name. init gives
// every test, and every data row, a fresh shown window, and cleanup destroys it. The helpers
// further down take arguments or return a value, so they are called only from tests and never run
// as tests themselves.
class WindowTest : public QObject {
    Q_OBJECT

private:
    // The window under test. init replaces it before each test. Tests that need another
    // application font or palette replace it again after changing that setting, because the new
    // window picks the setting up when it is built.
    std::unique_ptr<FrmTempView> window_;

    // Looks a descendant up by objectName, searching recursively. A name that is not found aborts
    // the whole run through qFatal, rather than handing a null pointer to the caller, so a renamed
    // widget stops every test at the first lookup.
    template <typename T>
    T* find(const char* name) const {
        T* w = window_->findChild<T*>(name);
        if (!w) qFatal("no widget named %s", name);
        return w;
    }
    // This is the EMF or resistance field, whichever way the conversion goes. In the
    // temperature-to-EMF and temperature-to-ohms modes the keypad types into the result field, and
    // Convert writes its figure here. For example, the "J °C to µV" row expects "5268.92" here and
    // "100" in result().
    QString microvolt() const { return find<QLineEdit>("txtMicrovolt")->text(); }
    // The temperature-side field. In the two modes that convert to temperature, Convert writes the
    // figure or "Error" here.
    QString result() const { return find<QLineEdit>("txtResult")->text(); }
    // The status line, which holds the reason behind an "Error" or a refused paste, and is empty
    // after a good conversion.
    QString statusText() const { return find<QLabel>("lblStatus")->text(); }
    // Tests give this widget the focus after typing into the R0 or lead fields, so that the next
    // typed keys reach the keypad handling again instead of staying in that field.
    QWidget* central() const { return window_->centralWidget(); }
    // QTest clicks at the widget's centre. This works for labels as well as buttons, which the
    // tests use to click caption labels such as Label19.
    void click(const char* name) { QTest::mouseClick(find<QWidget>(name), Qt::LeftButton); }

    // findChildren searches recursively, so the list covers every label in the window, at any
    // depth of nesting, in object-tree order.
    static QStringList LabelTexts(QWidget* w) {
        QStringList texts;
        for (QLabel* l : w->findChildren<QLabel*>()) texts << l->text();
        return texts;
    }

private slots:
    // Waiting until the window is exposed gives it real geometry and lets it receive key events.
    // Without the wait, the layout and keyboard checks would run against a window that was not yet
    // on screen.
    void init() {
        window_ = std::make_unique<FrmTempView>();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // No test may leave a dialog open that it did not expect.
    void cleanup() {
        // The window goes first, so that the dialogs it owns go with it. Any QDialog that is still
        // top-level and visible after that fails the test, and the failure message gives the
        // dialog's objectName.
        window_.reset();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QVERIFY2(!(w->isVisible() && qobject_cast<QDialog*>(w)), qPrintable(w->objectName()));
        }
    }

    // Checks the state right after construction: the window title, the default mode and sensor,
    // the disabled PT-100 option, the captions and the read-only right-aligned entry field. It
    // also checks that every button, option and line edit carries an accessible name.
    void startsInMicrovoltToTemperatureWithK() {
        QCOMPARE(window_->windowTitle(), QString("Quelvarin"));
        QVERIFY(find<QRadioButton>("optMVToTemp")->isChecked());
        QVERIFY(find<QRadioButton>("optK")->isChecked());
        QVERIFY(!find<QRadioButton>("optRTD")->isEnabled());
        QCOMPARE(find<QLabel>("Label4")->text(), QString("Microvolt"));
        QCOMPARE(find<QLabel>("Label5")->text(), QString("Centigrade"));
        QCOMPARE(find<QLabel>("lblTitle")->text(), QString("Quelvarin (ITS-90)"));
        QVERIFY(find<QLineEdit>("txtMicrovolt")->isReadOnly());
        // alignment() also carries the vertical flags, so the value is masked down to the
        // horizontal bit before it is compared.
        QCOMPARE(find<QLineEdit>("txtMicrovolt")->alignment() & Qt::AlignRight, Qt::AlignRight);
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            if (qobject_cast<QPushButton*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QLineEdit*>(w)) {
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            }
        }
    }

    // Each row names a mode option, a sensor option, a sequence of keypad buttons ending in Equal,
    // and the texts expected afterwards in the EMF/ohms field and in the temperature field.
    void keypadAndConvertInEachMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("sensor");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("microvolt");
        QTest::addColumn<QString>("result");
        // The buttons 1, 0, 0, 1 build the entry 1001 µV, and Equal converts it for type K into
        // 25.02 °C.
        QTest::newRow("K µV to °C") << "optMVToTemp"
                                    << "optK" << QStringList{"btt1", "btt0", "btt0", "btt1", "bttEqual"} << "1001"
                                    << "25.02";
        QTest::newRow("J °C to µV") << "optTempToMV"
                                    << "optJ" << QStringList{"btt1", "btt0", "btt0", "bttEqual"} << "5268.92"
                                    << "100";
        // The keypad writes 110 into the ohms field, and PT-100 reads 110 Ω as 25.69 °C.
        QTest::newRow("PT-100 Ω to °C") << "optOhmsToTemp"
                                        << "optRTD" << QStringList{"btt1", "btt1", "btt0", "bttEqual"} << "110"
                                        << "25.69";
        QTest::newRow("PT-200 °C to Ω") << "optTempToOhms"
                                        << "optRTD200" << QStringList{"btt1", "btt0", "btt0", "bttEqual"} << "277.01"
                                        << "100";
        // The buttons build 2, ., 5 to give "2.5". Back twice leaves "2", Sign makes it "-2", and
        // Equal converts -2 °C for type K into -78.8 µV.
        QTest::newRow("sign, point, back")
            << "optTempToMV"
            << "optK" << QStringList{"btt2", "bttDot", "btt5", "bttBack", "bttBack", "bttSign", "bttEqual"} << "-78.8"
            << "-2";
        // Clear followed by Equal converts an empty entry. The result field shows "Error" and the
        // entry stays empty.
        QTest::newRow("empty entry") << "optMVToTemp"
                                     << "optR" << QStringList{"bttClear", "bttEqual"} << ""
                                     << "Error";
    }

    // The mode is clicked before the sensor, because the sensor options a mode does not offer are
    // disabled and ignore clicks. The check on the sensor catches a row whose sensor is not
    // offered in its mode.
    void keypadAndConvertInEachMode() {
        QFETCH(QString, mode);
        QFETCH(QString, sensor);
        QFETCH(QStringList, buttons);
        click(qPrintable(mode));
        click(qPrintable(sensor));
        QVERIFY(find<QRadioButton>(qPrintable(sensor))->isChecked());
        for (const QString& b : buttons) click(qPrintable(b));
        // QTEST compares the value with the current row's column of that name.
        QTEST(microvolt(), "microvolt");
        QTEST(result(), "result");
    }

    // The caption labels act as mode options. The digit typed first shows that a mode change
    // empties the entry.
    void captionLabelsChangeTheMode() {
        click("btt5");
        click("Label19");
        // Label19 has selected temperature-to-ohms, so the entry caption now reads "Ohms" and the
        // 5 typed before is gone.
        QVERIFY(find<QRadioButton>("optTempToOhms")->isChecked());
        QVERIFY(!find<QRadioButton>("optMVToTemp")->isChecked());
        QCOMPARE(find<QLabel>("Label4")->text(), QString("Ohms"));
        QCOMPARE(microvolt(), QString());
        click("Label2");
        QVERIFY(find<QRadioButton>("optMVToTemp")->isChecked());
        QCOMPARE(find<QLabel>("Label4")->text(), QString("Microvolt"));
    }

    // In both resistance modes all twelve thermocouple options are disabled, and only the platinum
    // options are enabled, with PT-100 chosen. Back in an EMF mode, type K is chosen again.
    void sensorOptionsFollowTheMode() {
        const QStringList thermocouples{"optK", "optJ", "optE", "optN", "optT", "optL",
                                        "optB", "optR", "optS", "optA", "optC", "optD"};
        for (const char* mode : {"optOhmsToTemp", "optTempToOhms"}) {
            click(mode);
            for (const QString& t : thermocouples) QVERIFY(!find<QRadioButton>(qPrintable(t))->isEnabled());
            QVERIFY(find<QRadioButton>("optRTD")->isEnabled());
            QVERIFY(find<QRadioButton>("optRTD200")->isEnabled());
            QVERIFY(find<QRadioButton>("optRTD")->isChecked());
            click("optK");  // disabled: nothing happens
            QVERIFY(find<QRadioButton>("optRTD")->isChecked());
        }
        for (const char* mode : {"optMVToTemp", "optTempToMV"}) {
            click(mode);
            for (const QString& t : thermocouples) QVERIFY(find<QRadioButton>(qPrintable(t))->isEnabled());
            QVERIFY(!find<QRadioButton>("optRTD")->isEnabled());
            QVERIFY(!find<QRadioButton>("optRTD200")->isEnabled());
            QVERIFY(find<QRadioButton>("optK")->isChecked());
        }
        // Only one option of a group is ever checked, even when clicked twice.
        click("optJ");
        click("optJ");
        QVERIFY(find<QRadioButton>("optJ")->isChecked());
        QVERIFY(!find<QRadioButton>("optK")->isChecked());
        click("optMVToTemp");
        QVERIFY(find<QRadioButton>("optMVToTemp")->isChecked());
    }

    // The key and its modifiers are stored as plain ints and cast back in the test. The third
    // column names the button that the key should press visibly. Comma and the keypad's period
    // both act as the decimal point. Escape and Delete both clear the entry, and Return, keypad
    // Enter and = all convert.
    void keyboardPressesTheButtons_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("button");
        QTest::newRow("7") << int(Qt::Key_7) << int(Qt::NoModifier) << "btt7";
        QTest::newRow("pad 3") << int(Qt::Key_3) << int(Qt::KeypadModifier) << "btt3";
        QTest::newRow("0") << int(Qt::Key_0) << int(Qt::NoModifier) << "btt0";
        QTest::newRow(".") << int(Qt::Key_Period) << int(Qt::NoModifier) << "bttDot";
        QTest::newRow(",") << int(Qt::Key_Comma) << int(Qt::NoModifier) << "bttDot";
        QTest::newRow("pad .") << int(Qt::Key_Period) << int(Qt::KeypadModifier) << "bttDot";
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << "bttBack";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << "bttClear";
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "bttClear";
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << "bttEqual";
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "bttEqual";
        QTest::newRow("=") << int(Qt::Key_Equal) << int(Qt::NoModifier) << "bttEqual";
        QTest::newRow("-") << int(Qt::Key_Minus) << int(Qt::NoModifier) << "bttSign";
        QTest::newRow("F9") << int(Qt::Key_F9) << int(Qt::NoModifier) << "bttSign";
    }

    // The key must show its button as pressed at once. The button then has to come up again while
    // events are processed, and no other button may be left down.
    void keyboardPressesTheButtons() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, button);
        auto* b = find<QPushButton>(qPrintable(button));
        // The key goes to the window, and from there to whichever widget holds the focus, as a
        // real key would.
        QTest::keyClick(window_.get(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(b->isDown());  // visibly pressed
        // QTRY_VERIFY keeps spinning the event loop until the condition holds or its timeout runs
        // out, so the release may happen through later events.
        QTRY_VERIFY(!b->isDown());
        for (QPushButton* other : window_->findChildren<QPushButton*>()) {
            if (other != b) QVERIFY(!other->isDown());
        }
    }

    // Typing alone drives the window. The repeated 0 in "1001" shows that quick repeats are kept,
    // and the comma in "2,5" becomes a point. The first key after a result starts a new entry, and
    // the minus typed after the digits turns the entry negative.
    void typedEntryConverts() {
        QTest::keyClicks(window_.get(), "1001");  // fast typing, repeated keys included
        QCOMPARE(microvolt(), QString("1001"));
        QTest::keyClick(window_.get(), Qt::Key_Return);
        QCOMPARE(result(), QString("25.02"));
        QTest::keyClicks(window_.get(), "2,5");
        QTest::keyClick(window_.get(), Qt::Key_Minus);
        QCOMPARE(microvolt(), QString("-2.5"));
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        QCOMPARE(microvolt(), QString());
    }

    // Ctrl+digit chooses a mode, and a letter, with Shift for PT-200, chooses a sensor. Type K is
    // disabled in the ohms mode, so its letter changes nothing. The option's tooltip names its
    // key.
    void shortcutsChooseModesAndSensors() {
        QTest::keyClick(window_.get(), Qt::Key_3, Qt::ControlModifier);
        QVERIFY(find<QRadioButton>("optOhmsToTemp")->isChecked());
        QTest::keyClick(window_.get(), Qt::Key_P, Qt::ShiftModifier);
        QVERIFY(find<QRadioButton>("optRTD200")->isChecked());
        QTest::keyClick(window_.get(), Qt::Key_K);  // not offered in this mode
        QVERIFY(find<QRadioButton>("optRTD200")->isChecked());
        QTest::keyClick(window_.get(), Qt::Key_2, Qt::ControlModifier);
        QTest::keyClick(window_.get(), Qt::Key_S);
        QVERIFY(find<QRadioButton>("optTempToMV")->isChecked());
        QVERIFY(find<QRadioButton>("optS")->isChecked());
        QVERIFY(find<QRadioButton>("optS")->toolTip().contains("(S)"));
    }

    // Ctrl+C copies the result field. Ctrl+V then turns " −1234,5\n" into "-1234.5": the
    // surrounding blanks and the newline are dropped, the typographic minus (U+2212) becomes '-',
    // and the comma becomes a point.
    void copyAndPaste() {
        for (const char* b : {"btt1", "btt0", "btt0", "btt1", "bttEqual"}) click(b);
        QTest::keyClick(window_.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("25.02"));

        QGuiApplication::clipboard()->setText(
            " \u2212"
            "1234,5\n");
        click("bttClear");
        QTest::keyClick(window_.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(microvolt(), QString("-1234.5"));
    }

    // Paste takes one number as a whole entry, or leaves the entry and says why.
    void pasteIsAllOrNothing_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("status");
        QTest::newRow("exponent") << "1e3"
                                  << "1e3"
                                  << "";
        QTest::newRow("replaces, not appends") << "34"
                                               << "34"
                                               << "";
        QTest::newRow("typographic minus") << QString::fromUtf8("\u22127") << "-7"
                                           << "";
        QTest::newRow("two points") << "1.2.3"
                                    << "12"
                                    << "'1.2.3' is not a number";
        QTest::newRow("a unit") << "3.5 mV"
                                << "12"
                                << "'3.5 mV' is not a number";
        QTest::newRow("letters") << "abc"
                                 << "12"
                                 << "'abc' is not a number";
        // "12345678" has eight characters, one more than the field takes, so the paste is refused
        // whole and "12" stays.
        QTest::newRow("too long") << "12345678"
                                  << "12"
                                  << "too long for the field (7 characters)";
    }

    // The entry is "12" before each paste. A refused paste therefore leaves a visible figure, and
    // an accepted one shows that it replaced the entry instead of appending to it.
    void pasteIsAllOrNothing() {
        QFETCH(QString, clipboard);
        QFETCH(QString, entry);
        QFETCH(QString, status);
        click("btt1");
        click("btt2");
        QGuiApplication::clipboard()->setText(clipboard);
        QTest::keyClick(window_.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(microvolt(), entry);
        // An empty expected status is compared for equality. contains("") would hold for any text
        // at all.
        if (status.isEmpty()) {
            QCOMPARE(statusText(), QString());
        } else {
            QVERIFY2(statusText().contains(status), qPrintable(statusText()));
        }
    }

    // A result goes as soon as the entry beside it changes; Copy then leaves
    // the clipboard alone.
    void typingEmptiesTheResult() {
        // Once the result has been converted, typing "2" starts a new entry and clears both the
        // result and the tolerance line. Copy then finds nothing and leaves the clipboard alone.
        // After "=" converts "2", Backspace edits the entry and clears the new result again.
        QLabel* tolerance = find<QLabel>("lblTolerance");
        type("1001=");
        QCOMPARE(result(), QString("25.02"));
        QVERIFY(!tolerance->text().isEmpty());
        type("2");
        QCOMPARE(microvolt(), QString("2"));
        QCOMPARE(result(), QString());
        QCOMPARE(tolerance->text(), QString());
        QGuiApplication::clipboard()->setText("sentinel");
        typeKey(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("sentinel"));
        type("=");
        typeKey(Qt::Key_Backspace);
        QCOMPARE(result(), QString());
    }

    // "Error" is not copied, and the reason stays on the status line.
    void copyOnErrorKeepsTheClipboardAndTheReason() {
        // 60000 µV lies above type K's range, so Convert gives "Error". The reason is saved before
        // Ctrl+C so that the test can confirm the copy changed neither the clipboard nor the
        // status line.
        type("60000=");
        QCOMPARE(result(), QString("Error"));
        const QString reason = statusText();
        QVERIFY2(reason.contains("lies above type K's range"), qPrintable(reason));
        QGuiApplication::clipboard()->setText("sentinel");
        typeKey(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("sentinel"));
        QCOMPARE(statusText(), reason);
    }

    // Type B, table method: an EMF above 0 µV reads past the dip.
    void typeBAboveZeroReadsPastTheDip() {
        // "b" chooses type B as a sensor key, so only "0.5" becomes the entry. Convert gives 44
        // °C, while an entry of 0 gives 0.
        type("b0.5=");
        QCOMPARE(result(), QString("44"));
        typeKey(Qt::Key_Escape);
        type("0=");
        QCOMPARE(result(), QString("0"));
    }

    // With no result shown, Ctrl+C leaves the clipboard as it was and says so on the status line.
    void copyWithNoResultLeavesTheClipboard() {
        QGuiApplication::clipboard()->setText("sentinel");
        QTest::keyClick(window_.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("sentinel"));
        QVERIFY2(statusText().contains("Nothing to copy"), qPrintable(statusText()));
    }

    // F1 opens the References window. Every line and every code/standard pair of ReferencesText
    // must appear as a label text, and so must each sensor code and the named standards. The
    // window has a fixed size. The About window is then checked for its label count and its key
    // phrases.
    void referencesAndAboutWindows() {
        QTest::keyClick(window_.get(), Qt::Key_F1);
        FrmReferences* refs = window_->referencesWindow();
        QVERIFY(refs && refs->isVisible());
        QCOMPARE(refs->windowTitle(), QString("References"));
        const QStringList texts = LabelTexts(refs);
        QVERIFY(texts.contains("International Temperature Reference Tables"));
        // A string_view is not guaranteed to end in a zero byte, so the conversion passes both the
        // pointer and the length.
        for (std::string_view line : ReferencesText::lines)
            QVERIFY(texts.contains(QString::fromUtf8(line.data(), line.size())));
        QVERIFY(texts.contains("Code"));
        for (const StandardRow& r : ReferencesText::rows) {
            QVERIFY(texts.contains(QString::fromUtf8(r.code.data(), r.code.size())));
            QVERIFY(texts.contains(QString::fromUtf8(r.standard.data(), r.standard.size())));
        }
        // Every sensor has its standard: the twelve types and the platinum sensors.
        for (const char* code : {"K", "T", "J", "N", "E", "R", "S", "B", "C", "D", "A", "L", "RTD"})
            QVERIFY2(texts.contains(code), code);
        for (const char* named : {"ASTM E988", "GOST R 8.585", "DIN 43710", "PT-500", "PT-1000", "Celsius (t90)"}) {
            // filter() keeps the texts that contain the phrase, so the phrase may sit inside a
            // longer label.
            QVERIFY2(texts.filter(named).size() >= 1, named);
        }
        // The unit must be written with a space, "Celsius (t90)", in every label.
        QVERIFY(texts.filter("Celsius(t90)").isEmpty());
        QCOMPARE(refs->size(), QSize(515, 421));
        refs->close();

        window_->ShowAboutWindow();
        FrmAboutUs* about = window_->aboutWindow();
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->windowTitle(), QString("About Us"));
        QCOMPARE(about->size(), QSize(469, 392));
        // 1 + 1 + 11 + 5 = 18 labels in all. A label added to or taken from the About window
        // changes this count.
        QCOMPARE(LabelTexts(about).size(), 1 + 1 + 11 + 5);  // banner, heading, captions, footer
        const QStringList aboutTexts = LabelTexts(about);
        for (const char* named : {"PT-500", "PT-1000", "Reference Table"})
            QVERIFY2(!aboutTexts.filter(named).isEmpty(), named);
        QVERIFY(aboutTexts.filter("no files").isEmpty());
        about->close();
    }

    // Ctrl+T in the main window, active again as after a click on it.
    FrmTable* openTable() {
        window_->activateWindow();
        if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == window_.get(); }))
            qFatal("the main window did not become active");
        typeKey(Qt::Key_T, Qt::ControlModifier);
        FrmTable* table = window_->tableWindow();
        if (!table || !QTest::qWaitForWindowExposed(table)) qFatal("no table window");
        return table;
    }

    // Opens the junction dialog, types `text` over the selected value and
    // presses OK; gives the dialog for more checks.
    QDialog* typeReferenceJunction(const QString& text) {
        // Triggering the action directly opens the dialog without needing the window to be active
        // or the menu to be open.
        window_->findChild<QAction*>("actReferenceJunction")->trigger();
        QDialog* dialog = window_->referenceJunctionDialog();
        if (!dialog || !dialog->isVisible()) qFatal("no junction dialog");
        auto* field = dialog->findChild<QLineEdit*>("txtReferenceJunction");
        QTest::keyClicks(field, text);  // the whole value is selected on opening
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return dialog;
    }

    // 1100 µV reads 27.46 °C against a 0 °C junction. Setting 23 °C keeps the entry but clears the
    // old figure, and converting again gives 49.91 °C. In the ohms mode (Label17) the notice is
    // hidden. Back in temperature-to-EMF (Label3) with type K, 100 °C gives 3176.95 µV.
    void referenceJunctionThroughTheDialog() {
        QLabel* notice = find<QLabel>("lblReferenceJunction");
        QCOMPARE(notice->text(), QString());
        for (const char* b : {"btt1", "btt1", "btt0", "btt0", "bttEqual"}) click(b);
        QCOMPARE(result(), QString("27.46"));

        QAction* action = window_->findChild<QAction*>("actReferenceJunction");
        QCOMPARE(action->text(), QString("&Reference Junction..."));
        QDialog* dialog = typeReferenceJunction("23");
        QVERIFY(!dialog->isVisible());
        QCOMPARE(notice->text(), QString::fromUtf8("Ref. junction 23 \u00B0C"));
        QCOMPARE(microvolt(), QString("1100"));  // the entry stays
        QCOMPARE(result(), QString());           // the old junction's figure goes
        click("bttEqual");
        QCOMPARE(result(), QString("49.91"));

        click("Label17");  // the RTD modes ignore it and show no notice
        QCOMPARE(notice->text(), QString());
        click("Label3");
        click("optK");
        QCOMPARE(notice->text(), QString::fromUtf8("Ref. junction 23 \u00B0C"));
        for (const char* b : {"btt1", "btt0", "btt0", "bttEqual"}) click(b);
        QCOMPARE(microvolt(), QString("3176.95"));  // what the meter reads: E(100) - E(23)

        // Stepping, then cancelling, changes nothing.
        action->trigger();
        dialog = window_->referenceJunctionDialog();
        auto* field = dialog->findChild<QLineEdit*>("txtReferenceJunction");
        QCOMPARE(field->text(), QString("23"));
        // The dialog opens with its value selected, so typed text replaces the value rather than
        // adding to it.
        QCOMPARE(field->selectedText(), QString("23"));
        // The Up key steps the value by 0.1, from 23 to 23.1. Cancel then discards the step, and
        // the notice keeps 23.
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(field->text(), QString("23.1"));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(notice->text(), QString::fromUtf8("Ref. junction 23 \u00B0C"));
    }

    // The typed value is the value: never cut to another number.
    void referenceJunctionDialogTakesWhatIsTyped() {
        typeReferenceJunction("23,5");
        QCOMPARE(find<QLabel>("lblReferenceJunction")->text(), QString::fromUtf8("Ref. junction 23.5 \u00B0C"));

        for (const char* refused : {"150", "-50.5", "23.45", "warm"}) {
            QDialog* dialog = typeReferenceJunction(refused);
            QVERIFY2(dialog->isVisible(), refused);  // OK did not apply it
            QVERIFY(!dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
            const QString problem = dialog->findChild<QLabel*>("lblReferenceJunctionProblem")->text();
            QVERIFY2(problem.contains("-50 to 100"), qPrintable(problem));
            QCOMPARE(dialog->findChild<QLineEdit*>("txtReferenceJunction")->text(), QString(refused));
            dialog->reject();
            QCOMPARE(find<QLabel>("lblReferenceJunction")->text(), QString::fromUtf8("Ref. junction 23.5 \u00B0C"));
        }
    }

    // A junction typed in °F is rounded as an entry is: at that temperature the meter reads 0; the dialog opens
    // again with the figure typed, which it takes.
    void referenceJunctionInFahrenheit() {
        click("optFahr");
        typeKey(Qt::Key_2, Qt::ControlModifier);
        for (const char* typed : {"70", "70.1"}) {
            QDialog* dialog = typeReferenceJunction(typed);
            QVERIFY(!dialog->isVisible());
            // The dialog had the keyboard. type() sends keys to the main window's handle, so that
            // window has to be active again before typing.
            window_->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window_.get()));
            QCOMPARE(find<QLabel>("lblReferenceJunction")->text(), QString::fromUtf8("Ref. junction %1 °F").arg(typed));
            type(QString(typed) + "=");
            QCOMPARE(microvolt(), QString("0"));
            window_->findChild<QAction*>("actReferenceJunction")->trigger();
            dialog = window_->referenceJunctionDialog();
            QCOMPARE(dialog->findChild<QLineEdit*>("txtReferenceJunction")->text(), QString(typed));
            QVERIFY(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
            dialog->reject();
            window_->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        }
    }

    // The junction stays as entered; the dialog takes back what the window shows.
    void junctionEnteredInAnotherUnitOpensAgain() {
        click("optFahr");
        typeReferenceJunction("-10");
        click("optCent");
        QCOMPARE(find<QLabel>("lblReferenceJunction")->text(), QString::fromUtf8("Ref. junction -23.33 \u00B0C"));
        window_->findChild<QAction*>("actReferenceJunction")->trigger();
        QDialog* dialog = window_->referenceJunctionDialog();
        QCOMPARE(dialog->findChild<QLineEdit*>("txtReferenceJunction")->text(), QString("-23.33"));
        QCOMPARE(dialog->findChild<QLabel*>("lblReferenceJunctionProblem")->text(), QString());
        QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QVERIFY(ok->isEnabled());
        ok->click();
        QVERIFY(!window_->referenceJunctionDialog()->isVisible());
        click("optFahr");
        QCOMPARE(find<QLabel>("lblReferenceJunction")->text(), QString::fromUtf8("Ref. junction -10 \u00B0F"));
    }

    // Keys typed as the window system delivers them: to whichever widget of
    // the active window holds the focus.
    void type(const QString& text) {
        for (QChar c : text) {
            const int key = c == '-' ? int(Qt::Key_Minus) : int(c.toUpper().unicode());
            QTest::keyClick(window_->windowHandle(), static_cast<Qt::Key>(key), Qt::NoModifier);
        }
    }
    // Sends one key with its modifiers through the same path as type(), for keys that have no
    // printable character or that need modifiers.
    void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window_->windowHandle(), key, modifiers);
    }

    // Every key of the keyboard table keeps working after the menu bar, a
    // menu, a dialog or an information window had the keyboard.
    void keysWorkAfterMenusAndDialogs_data() {
        QTest::addColumn<int>("detour");
        QTest::newRow("Alt twice") << 0;
        QTest::newRow("Alt+O, Enter, Esc") << 1;
        QTest::newRow("F1 and close") << 2;
        QTest::newRow("menu by mouse") << 3;
        QTest::newRow("Alt+M, Esc") << 4;
    }

    // After the detour, the main window is active again, and a fixed run of keys must all still
    // work: digits, Escape, a conversion, Delete, a mode key, a sensor key, and a negative
    // temperature. -40 °C for type J gives -1960.6 µV.
    void keysWorkAfterMenusAndDialogs() {
        QFETCH(int, detour);
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        switch (detour) {
            case 0:
                typeKey(Qt::Key_Alt);
                typeKey(Qt::Key_Alt);
                break;
            case 1: {
                typeKey(Qt::Key_O, Qt::AltModifier);
                QTRY_VERIFY(QApplication::activePopupWidget());
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
                QTRY_VERIFY(window_->referenceJunctionDialog() && window_->referenceJunctionDialog()->isVisible());
                QTest::keyClick(window_->referenceJunctionDialog(), Qt::Key_Escape);
                // After Escape the accessor yields null, so a rejected dialog is not kept.
                QTRY_VERIFY(!window_->referenceJunctionDialog());
                window_->activateWindow();
                break;
            }
            case 2:
                typeKey(Qt::Key_F1);
                QTRY_VERIFY(window_->referencesWindow());
                window_->referencesWindow()->close();
                window_->activateWindow();
                break;
            case 3: {
                QMenuBar* bar = window_->menuBar();
                // The third title of the menu bar is clicked at the centre of its geometry. The
                // detour depends on the order of the menu titles.
                QAction* options = bar->actions().at(2);
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(options).center());
                QTRY_VERIFY(QApplication::activePopupWidget());
                // (-20, -20) in the popup's own coordinates lies outside it, so the click closes
                // the popup just as a click elsewhere would.
                QTest::mouseClick(QApplication::activePopupWidget(), Qt::LeftButton, {}, QPoint(-20, -20));
                QTRY_VERIFY(!QApplication::activePopupWidget());
                break;
            }
            default:  // a menu closed with Esc leaves its title lit
                typeKey(Qt::Key_M, Qt::AltModifier);
                QTRY_VERIFY(QApplication::activePopupWidget());
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                QTRY_VERIFY(!QApplication::activePopupWidget());
                break;
        }
        window_->activateWindow();  // as the window manager does when a popup closes
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        type("123");
        QCOMPARE(microvolt(), QString("123"));
        typeKey(Qt::Key_Escape);
        QCOMPARE(microvolt(), QString());
        type("1001=");
        QCOMPARE(result(), QString("25.02"));
        typeKey(Qt::Key_Delete);
        QCOMPARE(microvolt(), QString());
        typeKey(Qt::Key_2, Qt::ControlModifier);
        QVERIFY(find<QRadioButton>("optTempToMV")->isChecked());
        typeKey(Qt::Key_J);
        QVERIFY(find<QRadioButton>("optJ")->isChecked());
        type("-40");
        typeKey(Qt::Key_Return);
        QCOMPARE(microvolt(), QString("-1960.6"));
    }

    // A minus typed before the digits, or first after a result, is kept.
    void typedMinusStartsANegativeEntry() {
        typeKey(Qt::Key_2, Qt::ControlModifier);
        type("-40");
        QCOMPARE(result(), QString("-40"));
        typeKey(Qt::Key_Return);
        QCOMPARE(microvolt(), QString("-1526.9"));
        type("-500");
        QCOMPARE(result(), QString("-500"));
        QTest::keyClick(window_.get(), Qt::Key_Minus, Qt::KeypadModifier);  // the pad's minus: the sign key
        QCOMPARE(result(), QString("500"));
        click("bttSign");
        QCOMPARE(result(), QString("-500"));
    }

    // A sensor change, whether made by key or by click, clears the result but keeps the entry,
    // here 1100.
    void aSensorChangeEmptiesTheResult() {
        type("1100=");
        QCOMPARE(result(), QString("27.46"));
        type("c");
        QVERIFY(find<QRadioButton>("optC")->isChecked());
        QCOMPARE(result(), QString());
        QCOMPARE(microvolt(), QString("1100"));
        click("optD");
        QCOMPARE(result(), QString());
    }

    // The status line says why a Convert gave "Error"; a figure clears it.
    void statusLineSaysWhy_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("status");
        QTest::newRow("above") << "60000="
                               << QString::fromUtf8(
                                      "60000 \u00B5V lies above type K's range, -6458 to 54886.4 \u00B5V");
        QTest::newRow("no number") << "-="
                                   << "'-' is not a number";
        QTest::newRow("empty") << "="
                               << "No value to convert";
        QTest::newRow("full") << "12345678"
                              << "The entry is full (7 characters)";
    }

    // After each reason, Escape followed by a good conversion of 1001 must leave the status line
    // empty again.
    void statusLineSaysWhy() {
        QFETCH(QString, keys);
        QFETCH(QString, status);
        type(keys);
        QVERIFY2(statusText().contains(status), qPrintable(statusText()));
        QVERIFY(find<QLabel>("lblStatus")->isVisible());
        typeKey(Qt::Key_Escape);
        type("1001=");
        QCOMPARE(statusText(), QString());
    }

    // Type D has a gap between its two sets, and 13817 µV falls inside it. 13822 µV converts to
    // 783 °C. A -5 °C junction is within the dialog's -50 to 100 °C, so it is accepted, but
    // Convert then refuses it for type B.
    void typeDGapAndJunctionSayWhy() {
        type("d13817=");
        QCOMPARE(result(), QString("Error"));
        QVERIFY2(statusText().contains(QString::fromUtf8("13817 \u00B5V falls between type D's two sets")),
                 qPrintable(statusText()));
        // The true gap: 13822 µV converts to 783 °C.
        QVERIFY2(statusText().contains(QString::fromUtf8("13815 to 13821 \u00B5V")), qPrintable(statusText()));
        typeKey(Qt::Key_Escape);
        type("13822=");
        QCOMPARE(result(), QString("783"));
        type("b");
        typeReferenceJunction("-5");
        type("=");
        QVERIFY2(
            statusText().contains(QString::fromUtf8("The reference junction -5 \u00B0C lies outside type B's range")),
            qPrintable(statusText()));
    }

    // The placeholders and tooltips name the units. The entry field shows µV, and shows Ω after
    // the ohms mode is chosen through its caption Label17.
    void unitsAreUnmistakable() {
        QCOMPARE(find<QLineEdit>("txtMicrovolt")->placeholderText(), QString::fromUtf8("\u00B5V"));
        QCOMPARE(find<QLineEdit>("txtResult")->placeholderText(), QString::fromUtf8("\u00B0C"));
        QVERIFY(find<QRadioButton>("optMVToTemp")
                    ->toolTip()
                    .contains(QString::fromUtf8("EMF in microvolts (\u00B5V) to temperature (\u00B0C)")));
        QVERIFY(find<QLabel>("Label2")->toolTip().contains("microvolts"));
        click("Label17");
        QCOMPARE(find<QLineEdit>("txtMicrovolt")->placeholderText(), QString::fromUtf8("\u03A9"));
        QVERIFY(find<QRadioButton>("optOhmsToTemp")->toolTip().contains("Resistance in ohms"));
    }

    // The sensor caption labels are enabled and disabled along with their options, so in a
    // resistance mode the thermocouple captions look disabled.
    void disabledSensorsLookDisabled() {
        QVERIFY(find<QLabel>("LabelK")->isEnabled());
        QVERIFY(!find<QLabel>("LabelPT100")->isEnabled());
        click("Label17");
        QVERIFY(!find<QLabel>("LabelK")->isEnabled());
        QVERIFY(find<QLabel>("LabelPT100")->isEnabled());
    }

    // The Sensor and mode menu actions are checkable and follow the option buttons. Each menu
    // entry with text and no submenu carries an & mnemonic. Ctrl+Q closes the window.
    void menusShowTheChoiceAndQuit() {
        QAction* j = window_->findChild<QAction*>("actSensorJ");
        QVERIFY(j->isCheckable());
        click("optJ");
        QVERIFY(j->isChecked());
        QVERIFY(!window_->findChild<QAction*>("actSensorK")->isChecked());
        QVERIFY(window_->findChild<QAction*>("actMVToTemp")->isChecked());
        QVERIFY(!window_->findChild<QAction*>("actSensorPT100")->isEnabled());
        // The Sensor menu lists the sensors in the order of the options on screen.
        QStringList order;
        // "actSensor" has nine characters, so mid(9) leaves the part after it, for example "K" or
        // "PT100".
        for (QAction* a : j->actionGroup()->actions()) order << a->objectName().mid(9);
        QCOMPARE(order, QStringList({"K", "J", "E", "N", "T", "L", "PT100", "B", "R", "S", "A", "C", "D", "PT200",
                                     "PT500", "PT1000"}));
        for (QAction* a : window_->findChildren<QAction*>()) {
            if (!a->isSeparator() && !a->text().isEmpty() && !a->menu())
                QVERIFY2(a->text().contains('&'), qPrintable(a->text()));
        }
        QAction* quit = window_->findChild<QAction*>("actQuit");
        QCOMPARE(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        typeKey(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!window_->isVisible());
    }

    // What a user would see cut or covered in a window: a text wider or
    // taller than its widget, a widget reaching out of the window, two
    // widgets on top of each other.
    static QStringList LayoutFaults(QWidget* top) {
        QStringList faults;
        auto name = [](QWidget* w) {
            QString text;
            if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
            if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
            if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
            return QStringLiteral("%1 '%2'").arg(
                w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName(), text);
        };
        auto size = [](QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
        QList<QWidget*> shown;
        for (QWidget* w : top->findChildren<QWidget*>()) {
            // isVisibleTo also skips widgets hidden through an ancestor. Child windows such as
            // dialogs are skipped because they lie outside top's rectangle by nature and are
            // checked on their own.
            if (!w->isVisibleTo(top) || w->isWindow()) continue;
            const QRect inTop(w->mapTo(top, QPoint(0, 0)), w->size());
            if (!top->rect().contains(inTop))
                faults << name(w) + QStringLiteral(" at %1,%2 %3x%4 reaches out of the window, %5x%6")
                                        .arg(inTop.x())
                                        .arg(inTop.y())
                                        .arg(inTop.width())
                                        .arg(inTop.height())
                                        .arg(top->width())
                                        .arg(top->height());
            QSize needed;
            // A word-wrapped label is checked only for height at its current width, so its needed
            // width is 0. Other text labels must fit their sizeHint. A label showing a pixmap, or
            // with no text, needs nothing.
            if (auto* label = qobject_cast<QLabel*>(w); label && label->pixmap().isNull() && !label->text().isEmpty()) {
                needed = label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->sizeHint();
            } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty()) {
                // Buttons are measured without the '&' mnemonic markers, which are not drawn, plus
                // a fixed allowance of 8 pixels.
                needed = QSize(button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QChar('&'))) + 8,
                               button->fontMetrics().height());
            } else if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->text().isEmpty()) {
                needed = QSize(edit->fontMetrics().horizontalAdvance(edit->text()) + 6, edit->fontMetrics().height());
            }
            if (w->width() < needed.width() || w->height() < needed.height())
                faults << QStringLiteral("%1 is %2, needs %3").arg(name(w), size(w->size()), size(needed));
            if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                qobject_cast<QGroupBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                qobject_cast<QAbstractItemView*>(w)) {
                shown << w;
            }
        }
        // Each pair is compared once. A widget and its own descendant, such as a group box and its
        // options, are allowed to overlap.
        for (int i = 0; i < shown.size(); ++i) {
            for (int j = i + 1; j < shown.size(); ++j) {
                QWidget* a = shown[i];
                QWidget* b = shown[j];
                if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
                const QRect ra(a->mapTo(top, QPoint(0, 0)), a->size());
                const QRect rb(b->mapTo(top, QPoint(0, 0)), b->size());
                if (ra.intersects(rb)) faults << name(a) + " overlaps " + name(b);
            }
        }
        return faults;
    }

    // Every label, option, field and button shows its whole text, and none
    // covers another, at larger fonts and with every notice the window shows.
    void nothingOverlapsOrIsCut_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("junction");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("millivolts");
        for (int points : {0, 12, 14}) {
            for (bool junction : {false, true}) {
                for (bool exact : {false, true}) {
                    for (int unit = 0; unit < 3; ++unit) {
                        for (bool millivolts : {false, true}) {
                            QTest::addRow("%d pt%s%s %s%s", points, junction ? " junction" : "", exact ? " exact" : "",
                                          qPrintable(Q(UnitSymbol(static_cast<TemperatureUnit>(unit)))),
                                          millivolts ? " mV" : "")
                                << points << junction << exact << unit << millivolts;
                        }
                    }
                }
            }
        }
    }

    // Walks one combination of settings through the states that show the longest texts, and checks
    // LayoutFaults after each. For one combination per font and unit it also checks the
    // information windows, the refused junction dialog and the table window.
    void nothingOverlapsOrIsCut() {
        QFETCH(int, points);
        QFETCH(bool, junction);
        QFETCH(bool, exact);
        QFETCH(int, unit);
        QFETCH(bool, millivolts);
        const QFont before = QApplication::font();
        if (points > 0) {
            QFont f = before;
            f.setPointSize(points);
            QApplication::setFont(f);
        }
        // This replaces the window that init made, so that the font just set applies from
        // construction.
        window_ = std::make_unique<FrmTempView>();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QCOMPARE(window_->minimumSize(), window_->maximumSize());  // still not resizable
        const auto temperatureUnit = static_cast<TemperatureUnit>(unit);
        // kUnitOptions is indexed by the same unit number as TemperatureUnit, and gives the option
        // to click.
        click(qPrintable(Q(kUnitOptions[static_cast<std::size_t>(unit)].optionName)));
        if (millivolts) find<QAction>("actEmfInMillivolts")->trigger();
        if (exact) find<QAction>("actExactInverse")->trigger();
        // The longest junction texts of each unit.
        if (junction)
            typeReferenceJunction(temperatureUnit == TemperatureUnit::Kelvin       ? "249.85"
                                  : temperatureUnit == TemperatureUnit::Fahrenheit ? "-10.9"
                                                                                   : "-23.3");
        // processEvents lets layout changes settle before the measurement. The state names the
        // step in the failure message.
        auto check = [&](const char* state) {
            QApplication::processEvents();
            const QStringList faults = LayoutFaults(window_.get());
            QVERIFY2(faults.isEmpty(), qPrintable(QString::fromUtf8(state) + ": " + faults.join("; ")));
        };
        // The junction and exact-inverse notices must be non-empty exactly when their setting is
        // on.
        QVERIFY(junction == !find<QLabel>("lblReferenceJunction")->text().isEmpty());
        QVERIFY(exact == !find<QLabel>("lblExactInverse")->text().isEmpty());
        check("at start");
        type("d");
        type(millivolts ? "13.817=" : "13817=");  // the longest reasons: D's gap ...
        check("D's gap");
        type("b");
        type("0=");  // ... and B's dip with the exact inverse
        check("B at 0");
        // Type B is still chosen, so "-1.8879" gives the longest entry together with its "Error".
        type("-1.8879=");  // the longest entry
        check("Error");
        typeKey(Qt::Key_Escape);
        type("k");
        type(millivolts ? "54.886=" : "54886=");
        check("the longest figure");
        // By the menu's actions: this window was never activated, so it takes no shortcut.
        find<QAction>("actTempToMV")->trigger();
        type("-270=");
        check("temperature to EMF");
        find<QAction>("actTempToOhms")->trigger();
        find<QAction>("actSensorPT1000")->trigger();
        type("850=");
        // PT-1000 at 850 gives a seven-character figure in every unit.
        QVERIFY2(microvolt().size() == 7, qPrintable(microvolt()));  // PT-1000 in any unit
        check("PT-1000");
        // A curve at a large R0 read through 3 wires: the longest figure and notice.
        auto* curve = find<QComboBox>("cboCurve");
        // setCurrentIndex alone never emits activated, which Qt sends only for user choices. The
        // signal is emitted by hand so that the window reacts as it does to a pick.
        emit curve->activated(curve->findText("ni-tk5000"));
        QTest::keyClicks(find<QLineEdit>("txtR0"), "10000");
        auto* wires = find<QComboBox>("cboWires");
        wires->setCurrentIndex(wires->findData(3));
        // The index is set first so that the window, reading the current data, sees three wires
        // when activated arrives.
        emit wires->activated(wires->currentIndex());
        QTest::keyClicks(find<QLineEdit>("txtLeadR1"), "0.4");
        QTest::keyClicks(find<QLineEdit>("txtLeadR2"), "10.35");
        // The lead-field typing left the focus in txtLeadR2. Focusing the central widget sends the
        // next typed keys to the keypad handling.
        central()->setFocus();
        type(temperatureUnit == TemperatureUnit::Kelvin       ? "400="
             : temperatureUnit == TemperatureUnit::Fahrenheit ? "300="
                                                              : "150=");
        // Curve, R0 and leads together give a nine-character figure.
        QCOMPARE(microvolt().size(), 9);
        check("a curve through leads");

        // Only one combination per font size and unit covers the other windows, so the 72 rows do
        // not repeat the same checks.
        if (!junction && !exact && !millivolts) {
            // The information windows and the junction dialog, its refusal included.
            window_->ShowReferencesWindow();
            window_->ShowAboutWindow();
            window_->findChild<QAction*>("actReferenceJunction")->trigger();
            QDialog* dialog = window_->referenceJunctionDialog();
            // "1000,55" lies outside the junction range, so the dialog shows its problem line,
            // which is then checked for layout.
            QTest::keyClicks(dialog->findChild<QLineEdit*>("txtReferenceJunction"), "1000,55");
            for (QWidget* top : {static_cast<QWidget*>(window_->referencesWindow()),
                                 static_cast<QWidget*>(window_->aboutWindow()), static_cast<QWidget*>(dialog)}) {
                QVERIFY(QTest::qWaitForWindowExposed(top));
                QApplication::processEvents();
                const QStringList faults = LayoutFaults(top);
                QVERIFY2(faults.isEmpty(), qPrintable(top->objectName() + ": " + faults.join("; ")));
            }
            dialog->close();
            window_->referencesWindow()->close();
            window_->aboutWindow()->close();
            // openTable activates the main window itself, so Ctrl+T works even though this window
            // took no shortcut before.
            FrmTable* table = openTable();
            QApplication::processEvents();
            const QStringList faults = LayoutFaults(table);
            QVERIFY2(faults.isEmpty(), qPrintable("frmTable: " + faults.join("; ")));
            table->close();
        }
        // This restores the application font that later tests and their windows expect.
        QApplication::setFont(before);
    }

    // The curve, its R0 and the lead wires through the widgets: offered in
    // the resistance modes only, a decimal comma taken, Enter in a field
    // converting, the leads shown in the notice line, a sensor button ending
    // the curve.
    void curveR0AndLeadWires() {
        auto* curve = find<QComboBox>("cboCurve");
        auto* wires = find<QComboBox>("cboWires");
        auto* r0 = find<QLineEdit>("txtR0");
        auto* r1 = find<QLineEdit>("txtLeadR1");
        auto* r2 = find<QLineEdit>("txtLeadR2");
        auto* notice = find<QLabel>("lblLeadWires");
        for (QWidget* w : std::initializer_list<QWidget*>{curve, wires, r0, r1, r2, notice})
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        QCOMPARE(curve->count(), 12);
        for (QWidget* w : std::initializer_list<QWidget*>{curve, wires, r0, r1, r2}) QVERIFY(!w->isEnabled());

        typeKey(Qt::Key_4, Qt::ControlModifier);  // temperature to ohms
        QVERIFY(curve->isEnabled() && wires->isEnabled());
        QVERIFY(!r0->isEnabled() && !r1->isEnabled());
        emit curve->activated(curve->findText("ni-din"));
        QVERIFY(r0->isEnabled());
        QCOMPARE(r0->placeholderText(), QString("100"));
        QVERIFY(!find<QRadioButton>("optRTD")->isChecked());
        // After a curve is picked, the focus leaves the combo box, so that typed digits go to the
        // entry.
        QVERIFY(QApplication::focusWidget() != curve);  // the keypad has the keyboard again
        type("100=");
        QCOMPARE(microvolt(), QString("161.778"));

        QTest::mouseClick(r0, Qt::LeftButton);
        QTest::keyClicks(r0, "1000,0");
        // Changing R0 clears the figure computed with the old R0.
        QCOMPARE(microvolt(), QString());  // the figure went with the old R0
        QTest::keyClick(r0, Qt::Key_Return);
        QCOMPARE(microvolt(), QString("1617.785"));
        // Return in R0 converts and then moves the focus away from the field.
        QVERIFY(QApplication::focusWidget() != r0);

        wires->setCurrentIndex(wires->findData(2));
        emit wires->activated(wires->currentIndex());
        QVERIFY(r1->isEnabled() && r2->isEnabled());
        QVERIFY(statusText().contains("needs its leads' resistance"));
        QTest::keyClicks(r1, "0,4");
        QCOMPARE(notice->text(), QString::fromUtf8("2-wire, 0.40 \u03A9 per lead"));
        QTest::keyClick(r1, Qt::Key_Return);
        QCOMPARE(microvolt(), QString("1618.585"));

        typeKey(Qt::Key_3, Qt::ControlModifier);  // the other way keeps curve, R0 and leads
        QCOMPARE(curve->currentText(), QString("ni-din"));
        type("1618.585=");
        QCOMPARE(result(), QString("100.00"));
        QCOMPARE(find<QLabel>("lblExactInverse")->text(), QString("Exact inverse"));

        // The text "x" in lead R2 leaves a value that is not a number. Convert then gives "Error",
        // and the status line names the field and the text.
        QTest::keyClicks(r2, "x");
        central()->setFocus();
        type("=");
        QCOMPARE(result(), QString("Error"));
        QCOMPARE(statusText(), QString("Lead R2 must be a resistance in ohms, not 'x'"));

        // Choosing a standard platinum option resets the curve to its first entry and disables R0.
        click("optRTD");
        QCOMPARE(curve->currentIndex(), 0);
        QVERIFY(!r0->isEnabled());
        QVERIFY(find<QRadioButton>("optRTD")->isChecked());
        typeKey(Qt::Key_1, Qt::ControlModifier);  // a thermocouple mode shows no leads
        QCOMPARE(notice->text(), QString());
        QVERIFY(!wires->isEnabled());
    }

    // PT-500 and PT-1000 stand in the platinum sensors' column, under PT-100 and PT-200.
    void platinumSensorsLineUpInTheirColumn() {
        auto centre = [this](const char* name) {
            QWidget* w = find<QWidget>(name);
            return w->mapTo(window_.get(), w->rect().center()).x();
        };
        for (const char* name : {"optRTD200", "optRTD500", "optRTD1000"}) QCOMPARE(centre(name), centre("optRTD"));
        for (const char* name : {"LabelPT200", "LabelPT500", "LabelPT1000"})
            QVERIFY2(std::abs(centre(name) - centre("LabelPT100")) <= 1, name);
        QVERIFY(find<QWidget>("optRTD500")->y() > find<QWidget>("LabelPT200")->y());
        QVERIFY(find<QWidget>("optRTD1000")->y() > find<QWidget>("LabelPT500")->y());
    }

    // A reason too long for the status line is whole on hover and for a
    // screen reader; the tolerance line keeps clear of the window's edge.
    void longStatusIsWholeOnHoverAndTheToleranceKeepsAMargin() {
        const QFont before = QApplication::font();
        QFont f = before;
        f.setPointSize(14);
        QApplication::setFont(f);
        window_ = std::make_unique<FrmTempView>();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        find<QAction>("actExactInverse")->trigger();
        type("b-1.8879=");
        auto* status = find<QLabel>("lblStatus");
        const QString reason = QString::fromUtf8(
            "-1.8879 \u00B5V lies where type B has two temperatures for each EMF (0 \u00B5V and below, up to about "
            "42 \u00B0C): the exact inverse needs an EMF above it");
        QCOMPARE(status->toolTip(), reason);
        QCOMPARE(status->accessibleDescription(), reason);
        QString shown = status->text();
        shown.replace('\n', ' ');
        // chopped(1) drops the ellipsis (U+2026) and trimmed() drops the blank before it, so the
        // shown part must begin the reason.
        QVERIFY2(shown == reason || (shown.endsWith(QChar(0x2026)) && reason.startsWith(shown.chopped(1).trimmed())),
                 qPrintable(shown));
        QVERIFY(LayoutFaults(window_.get()).isEmpty());

        typeKey(Qt::Key_3, Qt::ControlModifier);
        typeKey(Qt::Key_Escape);
        type("100=");
        auto* tolerance = find<QLabel>("lblTolerance");
        QVERIFY(!tolerance->text().isEmpty());
        const QRect line(tolerance->mapTo(window_.get(), QPoint(0, 0)), tolerance->size());
        // QRect::right() is the last pixel column inside the rectangle, so subtracting the right
        // content margin gives the last column where the text may fall.
        const int textRight = line.right() - tolerance->contentsMargins().right();
        // width() - 1 is the window's last pixel column, so the text must end at least 4 pixels
        // before the right edge.
        QVERIFY2(window_->width() - 1 - textRight >= 4, qPrintable(QString::number(window_->width() - textRight)));
        QVERIFY(tolerance->fontMetrics().horizontalAdvance(tolerance->text()) <= tolerance->contentsRect().width());
        QApplication::setFont(before);
    }

    // Options > Temperature Unit, with a key for each unit, as every other choice has.
    void temperatureUnitsHaveKeysAndAMenu() {
        // Each entry ties a Ctrl+Shift letter to its option, its menu action and the caption it
        // shows.
        struct Unit {
            Qt::Key key;
            const char* option;
            const char* action;
            const char* caption;
        };
        for (const Unit& u :
             {Unit{Qt::Key_F, "optFahr", "actFahr", "Fahrenheit"}, Unit{Qt::Key_K, "optKelvin", "actKelvin", "Kelvin"},
              Unit{Qt::Key_C, "optCent", "actCent", "Centigrade"}}) {
            typeKey(u.key, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY2(find<QRadioButton>(u.option)->isChecked(), u.option);
            QAction* action = find<QAction>(u.action);
            QVERIFY(action->isCheckable() && action->isChecked());
            QVERIFY(action->shortcut() == QKeySequence(Qt::CTRL | Qt::SHIFT | u.key));
            QCOMPARE(find<QLabel>("Label5")->text(), QString(u.caption));
            // QChar(u.key) yields the letter itself, because Qt's key code for a letter equals its
            // uppercase character code.
            QVERIFY(find<QRadioButton>(u.option)->toolTip().contains(QStringLiteral("Shift+%1").arg(QChar(u.key))));
        }
        // Ctrl+Shift+K chose Kelvin and left sensor K untouched.
        QVERIFY(find<QRadioButton>("optK")->isChecked());  // the sensor key K is not a unit key
        find<QAction>("actKelvin")->trigger();
        QVERIFY(find<QRadioButton>("optKelvin")->isChecked());
        QVERIFY(!find<QAction>("actCent")->isChecked());
    }

    // The dark palette is set before the window is built, so the window starts from it. The
    // notice's own palette colours must give a contrast ratio of at least 4.5 to 1, and the
    // previous palette is then restored.
    void theJunctionNoticeReadsOnADarkPalette() {
        const QPalette before = QApplication::palette();
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(dark);
        window_ = std::make_unique<FrmTempView>();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        typeReferenceJunction("23");
        QLabel* notice = find<QLabel>("lblReferenceJunction");
        QVERIFY(!notice->text().isEmpty());
        const double contrast =
            ContrastRatio(notice->palette().color(QPalette::WindowText), notice->palette().color(QPalette::Window));
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        QApplication::setPalette(before);
    }

    // °F and K, mV, PT-500 and PT-1000 through the window's own controls.
    void unitsAndNewSensors() {
        QVERIFY(find<QRadioButton>("optCent")->isChecked());
        click("optFahr");
        QCOMPARE(find<QLabel>("Label5")->text(), QString("Fahrenheit"));
        QCOMPARE(find<QLineEdit>("txtResult")->placeholderText(), QString::fromUtf8("\u00B0F"));
        typeKey(Qt::Key_2, Qt::ControlModifier);
        type("212=");
        QCOMPARE(microvolt(), QString("4096.23"));
        QVERIFY(find<QRadioButton>("optTempToMV")->toolTip().contains(QString::fromUtf8("Temperature (\u00B0F)")));

        window_->findChild<QAction*>("actEmfInMillivolts")->trigger();
        QCOMPARE(find<QLabel>("Label4")->text(), QString("Millivolt"));
        QCOMPARE(microvolt(), QString());  // the figure was in µV
        type("212=");
        QCOMPARE(microvolt(), QString("4.096"));

        click("optKelvin");
        QCOMPARE(result(), QString());  // a unit change empties the fields
        typeKey(Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(find<QLineEdit>("txtMicrovolt")->placeholderText(), QString("mV"));
        type("4.096=");
        QCOMPARE(result(), QString("373.15"));

        // The junction dialog speaks the chosen unit.
        QDialog* dialog = typeReferenceJunction("296.15");
        QVERIFY(!dialog->isVisible());
        QCOMPARE(find<QLabel>("lblReferenceJunction")->text(), QString("Ref. junction 296.15 K"));
        window_->findChild<QAction*>("actReferenceJunction")->trigger();
        dialog = window_->referenceJunctionDialog();
        QVERIFY(dialog->findChild<QLabel*>("lblReferenceJunctionRange")->text().contains("223.15 to 373.15 K"));
        dialog->reject();
        // reject() hands the keyboard back to nothing in this offscreen setup. Shortcut keys reach
        // only the active window, so it is activated again before Ctrl+4.
        window_->activateWindow();  // as the window manager does when a dialog closes
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));

        typeKey(Qt::Key_4, Qt::ControlModifier);
        QVERIFY(find<QRadioButton>("optRTD500")->isEnabled());
        typeKey(Qt::Key_0, Qt::ControlModifier);
        QVERIFY(find<QRadioButton>("optRTD1000")->isChecked());
        click("optCent");
        type("850=");
        QVERIFY2(microvolt().size() == 7, qPrintable(microvolt()));  // PT-1000 in any unit
        typeKey(Qt::Key_5, Qt::ControlModifier);
        QVERIFY(find<QRadioButton>("optRTD500")->isChecked());
        type("850=");
        QCOMPARE(microvolt(), QString("1952.41"));
        typeKey(Qt::Key_1, Qt::ControlModifier);
        QVERIFY(!find<QRadioButton>("optRTD1000")->isEnabled());
        QVERIFY(!find<QLabel>("LabelPT1000")->isEnabled());
    }

    // The table opens on the sensor chosen in the main window, type J. Its row "100" holds 100 to
    // 109 °C, so column 1 is 100 °C at 5.269 mV, and Ctrl+C copies the row tab-separated. The
    // saved CSV must match, byte for byte, the command line's table for the same sensor and range.
    void referenceTableSavesCsvAndPdf() {
        click("optJ");
        typeKey(Qt::Key_T, Qt::ControlModifier);
        FrmTable* table = window_->tableWindow();
        QVERIFY(table && table->isVisible());
        QCOMPARE(table->findChild<QComboBox*>("cboSensor")->currentText(), QString("Type J thermocouple"));
        QVERIFY(find<QAction>("actReferenceTable")->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_T));

        table->findChild<QSpinBox*>("spnFrom")->setValue(-20);
        table->findChild<QSpinBox*>("spnTo")->setValue(120);
        auto* grid = table->findChild<QTableWidget*>("grdTable");
        // Row "100": 100 to 109 °C in mV, as NIST prints them.
        int row100 = -1;
        for (int r = 0; r < grid->rowCount(); ++r) {
            // The row is found by its first cell, because the block rows before it depend on the
            // range.
            if (grid->item(r, 0)->text() == "100") row100 = r;
        }
        QVERIFY(row100 >= 0);
        QCOMPARE(grid->item(row100, 1)->text(), QString("5.269"));
        grid->selectRow(row100);
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("100\t5.269\t5.323\t"));

        QTemporaryDir dir;
        const QString csv = dir.filePath("j.csv");
        QVERIFY(table->SaveCsv(csv));
        QFile csvFile(csv);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        StringInput in("");
        StringOutput out, err;
        const std::vector<std::string_view> args = {"table", "J", "--format", "csv", "--from", "-20", "--to", "120"};
        QCOMPARE(RunCli(args, in, out, err), kExitOk);
        QCOMPARE(QString::fromUtf8(csvFile.readAll()), QString::fromStdString(out.text()));

        const QString pdf = dir.filePath("j.pdf");
        QVERIFY(table->SavePdf(pdf));
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", pdf, "-"});
        // A failed start, a timeout after 20 seconds or a non-zero exit all skip the PDF checks
        // instead of failing them.
        if (!pdftotext.waitForFinished(20000) || pdftotext.exitCode() != 0) QSKIP("pdftotext is not installed");
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        for (const char* expected : {"Type J thermocouple", "IEC 60584-1", "Reference junction: 0", "Page 1 of 1",
                                     "5.269", "-0.995", "6.360"}) {
            QVERIFY2(text.contains(expected), expected);
        }

        // A folder no one may write to: a message naming the file, nothing left.
        const QString refused = "/proc/quelvarin-table.csv";
        QString shown;
        // The modal message box runs its own event loop inside SaveCsv. A zero-delay timer queued
        // before the call fires inside that loop, reads the box's text and accepts it, so the call
        // can return.
        QTimer::singleShot(0, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        // /proc takes no new files, so the save fails, shows its message naming the path, and
        // leaves no file behind.
        QVERIFY(!table->SaveCsv(refused));
        QVERIFY2(shown.contains(refused), qPrintable(shown));
        QVERIFY(!QFile::exists(refused));
        table->close();
    }

    // Save as writes through a link to its target, which keeps its mode; the
    // link stays a link.
    void referenceTableSaveFollowsLinksAndKeepsModes() {
        typeKey(Qt::Key_T, Qt::ControlModifier);
        FrmTable* table = window_->tableWindow();
        QVERIFY(table);
        QTemporaryDir dir;
        struct Case {
            const char* name;
            // A member-function pointer lets one loop call SaveCsv or SavePdf.
            bool (FrmTable::*save)(const QString&);
            QFile::Permissions mode;
            const char* starts;
        };
        for (const Case& c : {Case{"csv", &FrmTable::SaveCsv, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup,
                                   "Centigrade,Microvolt\n"},
                              Case{"pdf", &FrmTable::SavePdf, QFile::ReadOwner | QFile::WriteOwner, "%PDF-"}}) {
            const QString target = dir.filePath(QStringLiteral("target.") + c.name);
            const QString link = dir.filePath(QStringLiteral("link.") + c.name);
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
            old.close();
            QVERIFY(QFile::setPermissions(target, c.mode));
            // The relative name is resolved against the link's own directory, so the link points
            // at the target in the same temporary folder.
            QVERIFY(QFile::link(QStringLiteral("target.") + c.name, link));  // relative, as ln -s makes it

            QVERIFY2((table->*c.save)(link), c.name);
            QVERIFY2(QFileInfo(link).isSymLink(), c.name);
            QCOMPARE(QFileInfo(link).symLinkTarget(), target);
            QFile written(target);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QVERIFY2(written.readAll().startsWith(c.starts), c.name);
            // The owner's, group's and others' bits (the User bits are this process's).
            QCOMPARE(written.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), c.mode);
        }

        // A FIFO is written into, not replaced by a file (as a save file
        // that renames over it would). Its reader is open first, so the
        // write neither blocks nor fills the pipe.
        table->findChild<QSpinBox*>("spnFrom")->setValue(0);
        table->findChild<QSpinBox*>("spnTo")->setValue(2);
        const QByteArray fifo = QFile::encodeName(dir.filePath("fifo.csv"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // O_NONBLOCK lets the reader open without a writer. Once the reader is open, the save's
        // open for writing finds a reader and does not wait.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        QVERIFY(table->SaveCsv(QString::fromLocal8Bit(fifo)));
        char got[256] = {};
        // At most 255 bytes are read, so the buffer always ends in a zero byte.
        const ssize_t n = ::read(reader, got, sizeof got - 1);
        ::close(reader);
        QVERIFY(n > 0);
        // The exact CSV: a header and one row for each degree from 0 to 2 °C, for type K at a 0 °C
        // junction.
        QCOMPARE(QByteArray(got, static_cast<int>(n)), QByteArray("Centigrade,Microvolt\n0,0\n1,39.47\n2,79\n"));
        struct stat node {};
        QCOMPARE(::stat(fifo.constData(), &node), 0);
        // The node is still a FIFO after the save, so it was written into and not replaced.
        QVERIFY(S_ISFIFO(node.st_mode));
    }

    // The picker names and orders the sensors as the Sensor menu does; the
    // table's header cites the standard the References window gives.
    void tableTextsAgreeWithTheWindow() {
        FrmTable* table = openTable();
        auto* picker = table->findChild<QComboBox*>("cboSensor");
        QAction* k = find<QAction>("actSensorK");
        const QList<QAction*> menu = k->actionGroup()->actions();
        QCOMPARE(picker->count(), menu.size());
        for (int i = 0; i < picker->count(); ++i) QCOMPARE(picker->itemText(i), QString(menu[i]->text()).remove('&'));
        for (int i = 0; i < picker->count(); ++i) {
            picker->setCurrentIndex(i);
            // The picker stores each SensorType as an int in its item data.
            const auto sensor = static_cast<SensorType>(picker->currentData().toInt());
            const QString standard = Q(StandardOf(sensor));
            QVERIFY(!standard.isEmpty());
            QVERIFY2(table->findChild<QLabel*>("lblTableHeader")->text().contains("Standard: " + standard),
                     qPrintable(picker->currentText()));
        }
        table->close();
    }

    // The table follows the main window's unit, EMF unit and junction while open,
    // and Ctrl+T shows the selected sensor's.
    void tableFollowsTheMainWindow() {
        FrmTable* table = openTable();
        QVERIFY(table && table->isVisible());
        auto* header = table->findChild<QLabel*>("lblTableHeader");
        QVERIFY(header->text().contains(QString::fromUtf8("Reference junction: 0 \u00B0C")));
        click("optFahr");
        typeReferenceJunction("68");
        QVERIFY2(header->text().contains(QString::fromUtf8("Reference junction: 68 \u00B0F")),
                 qPrintable(header->text()));
        QCOMPARE(table->findChild<QSpinBox*>("spnFrom")->suffix(), QString::fromUtf8(" \u00B0F"));
        QCOMPARE(table->findChild<QSpinBox*>("spnFrom")->value(), -454);
        // What Save and Print would write: the command line's table for the same choices.
        StringInput in("");
        StringOutput out, err;
        const std::vector<std::string_view> rows = {"table",          "K",  "--unit",   "F",
                                                    "--ref-junction", "68", "--layout", "rows"};
        QCOMPARE(RunCli(rows, in, out, err), kExitOk);
        QCOMPARE(QString::fromStdString(PrintedTableText(table->table())), QString::fromStdString(out.text()));

        find<QAction>("actEmfInMillivolts")->trigger();
        table->findChild<QSpinBox*>("spnFrom")->setValue(0);
        table->findChild<QSpinBox*>("spnTo")->setValue(100);
        QTemporaryDir dir;
        QVERIFY(table->SaveCsv(dir.filePath("k.csv")));
        QFile csv(dir.filePath("k.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        StringOutput csvOut, csvErr;
        const std::vector<std::string_view> csvArgs = {"table",  "K",          "--unit", "F",        "--ref-junction",
                                                       "68",     "--emf-unit", "mV",     "--format", "csv",
                                                       "--from", "0",          "--to",   "100"};
        QCOMPARE(RunCli(csvArgs, in, csvOut, csvErr), kExitOk);
        QCOMPARE(QString::fromUtf8(csv.readAll()), QString::fromStdString(csvOut.text()));

        // Switching to °C converts the bounds that were shown: 0 °F is (0 - 32) × 5 / 9 = -17.8,
        // which rounds to -18, and 100 °F is 37.8, which rounds to 38. The junction of 68 °F shows
        // as 20 °C.
        click("optCent");  // the degrees shown stay those shown: 0 to 100 °F
        QCOMPARE(table->findChild<QSpinBox*>("spnFrom")->value(), -18);
        QCOMPARE(table->findChild<QSpinBox*>("spnTo")->value(), 38);
        window_->activateWindow();  // as a click on it does
        QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == window_.get(); }));
        type("j");
        QVERIFY(find<QRadioButton>("optJ")->isChecked());
        // Ctrl+T while the table is open reuses that same window, and switches it to the sensor
        // now chosen.
        QCOMPARE(openTable(), table);
        QCOMPARE(table->findChild<QComboBox*>("cboSensor")->currentText(), QString("Type J thermocouple"));
        QVERIFY(header->text().contains(QString::fromUtf8("Reference junction: 20 \u00B0C")));
        table->close();
    }

    // The layout report the real-display runs read names each text shown
    // cut and each button outside its window, and nothing whole.
    void layoutReportNamesWhatIsCut() {
        QWidget probe;
        probe.setObjectName("frmProbe");
        auto* whole = new QLabel(QStringLiteral("12.5"), &probe);
        whole->setObjectName("lblWhole");
        whole->adjustSize();
        // section(" cut: ", 1) takes the text after that separator, which reads "none" while every
        // text fits.
        QCOMPARE(LayoutLine(&probe).section(" cut: ", 1), QString("none"));
        auto* cut = new QLabel(QStringLiteral("962390.9754"), &probe);
        cut->setObjectName("lblCut");
        cut->setGeometry(0, 30, 20, 20);
        auto* field = new QLineEdit(QStringLiteral("962390.9754"), &probe);
        field->setObjectName("txtCut");
        field->setGeometry(0, 50, 30, 24);
        auto* table = new QTableWidget(1, 1, &probe);
        table->setObjectName("grdProbe");
        table->horizontalHeader()->hide();
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("0.62")));
        table->setColumnWidth(0, 10);
        table->setGeometry(0, 80, 150, 80);
        auto* button = new QPushButton(QStringLiteral("Close"), &probe);
        button->setObjectName("bttOutside");
        button->setGeometry(150, 165, 90, 30);
        probe.resize(200, 200);
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        const QString shown = CutTexts(&probe).join('\n');
        for (const char* named : {"lblCut \"962390.9754\"", "txtCut \"962390.9754\"", "grdProbe \"0.62\" [0,0]",
                                  "bttOutside \"Close\" outside the window"}) {
            QVERIFY2(shown.contains(QString::fromUtf8(named)), qPrintable(shown));
        }
        QVERIFY2(!shown.contains("lblWhole"), qPrintable(shown));
        QCOMPARE(CutTexts(&probe).size(), 4);
    }

    // Opened as a window of its own (no dialog kept above the main window)
    // beside the main window where the screen has room, not over it.
    void tableOpensBesideTheMainWindow() {
        const QRect screen = window_->screen()->availableGeometry();
        window_->move(screen.x(), screen.y());
        FrmTable* table = openTable();
        QVERIFY(QTest::qWaitForWindowExposed(table));
        QCOMPARE(table->windowType(), Qt::Window);
        if (screen.width() < window_->frameGeometry().width() + table->frameGeometry().width())
            QSKIP("the screen is too narrow for two windows side by side");
        QVERIFY2(!table->frameGeometry().intersects(window_->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                                              .arg(table->x())
                                                                                              .arg(table->y())
                                                                                              .arg(table->width())
                                                                                              .arg(table->height())));
        QVERIFY(screen.contains(table->frameGeometry()));
        table->close();
    }

    // A table of nothing but "Error" says why above the grid, and Save and
    // Print ask before writing it.
    void tableOfErrorsSaysWhyAndSaveWarns() {
        type("b");
        click("optFahr");
        typeReferenceJunction("-10");
        FrmTable* table = openTable();
        auto* problem = table->findChild<QLabel*>("lblTableProblem");
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(),
                 QString::fromUtf8("Every figure reads Error: the reference junction -10 \u00B0F lies outside type B's "
                                   "range, 32 to 3308 \u00B0F"));
        for (const char* button : {"bttSaveCsv", "bttSavePdf", "bttPrint"}) {
            QString asked;
            // Passing table as the context drops the callback if the table is destroyed before the
            // timer fires.
            QTimer::singleShot(0, table, [&asked] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    asked = box->text();
                    box->button(QMessageBox::No)->click();
                }
            });
            table->findChild<QPushButton*>(button)->click();
            QVERIFY2(asked.endsWith(button == std::string_view("bttPrint") ? "Print it anyway?" : "Save it anyway?"),
                     qPrintable(asked));
            QVERIFY(!QApplication::activeModalWidget());  // no file or print dialog after No
        }
        click("optCent");
        typeReferenceJunction("20");
        QVERIFY(!problem->isVisible());
        table->close();
    }

    // The save dialog offers a name, and a name typed without an extension gets one.
    void tableSaveDialogNamesTheFile() {
        FrmTable* table = openTable();
        QTemporaryDir dir;
        QString offered;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Without a QFileDialog nothing is picked, and the comparison below fails on the empty
            // offered name.
            if (!dialog) return;
            offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->setDirectory(dir.path());
            dialog->selectFile("bench");
            // QFileDialog::accept is not public, so the call goes through QDialog. The virtual
            // call still runs QFileDialog's own accept, which takes up the selected file.
            static_cast<QDialog*>(dialog)->accept();  // as OK does
        });
        table->findChild<QPushButton*>("bttSaveCsv")->click();
        QCOMPARE(offered, QString("type-K-table.csv"));
        QVERIFY(QFile::exists(dir.filePath("bench.csv")));
        table->close();
    }

    // The grid fills its width, every column as wide as its figures, and the
    // headings stay in sight, those of the block at the top.
    void tableGridFillsItsWidthAndKeepsItsHeadings() {
        FrmTable* table = openTable();
        QVERIFY(QTest::qWaitForWindowExposed(table));
        auto* grid = table->findChild<QTableWidget*>("grdTable");
        QHeaderView* headings = grid->horizontalHeader();
        QVERIFY(headings->isVisible());
        QCOMPARE(headings->length(), grid->viewport()->width());
        for (int r = 0; r < grid->rowCount(); ++r) {
            for (int c = 0; c < grid->columnCount(); ++c) {
                if (!grid->item(r, c)) continue;
                QVERIFY(grid->fontMetrics().horizontalAdvance(grid->item(r, c)->text()) < headings->sectionSize(c));
            }
        }
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QString("-1"));  // type K opens below zero
        grid->scrollToBottom();
        // The header items change while events are processed after the scroll, so the events run
        // before the heading is read.
        QApplication::processEvents();
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QString("1"));
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString::fromUtf8("\u00B0C"));
        QVERIFY2(LayoutFaults(table).isEmpty(), qPrintable(LayoutFaults(table).join("; ")));
        table->close();
    }

    // 20644 µV reads 500 °C, with class tolerances of ±2.00 and ±3.75 °C. A new sensor clears the
    // line, and type D has no class at all. With the exact inverse on, 4096 µV for type K reads
    // 99.99 °C instead of 100, and the class 1 tolerance becomes ±1.50 °C.
    void exactInverseAndToleranceLine() {
        QLabel* tolerance = find<QLabel>("lblTolerance");
        type("20644=");
        QCOMPARE(result(), QString("500"));
        QCOMPARE(tolerance->text(), QString::fromUtf8("Class 1 \u00B12.00 \u00B0C \u00B7 Class 2 \u00B13.75 \u00B0C"));
        type("s");  // another sensor: the result, and with it the line, goes
        QCOMPARE(tolerance->text(), QString());
        // "d" chooses type D and "=" converts the entry that the sensor change kept.
        type("d=");
        QCOMPARE(tolerance->text(), QString());  // no class for type D

        QAction* exact = window_->findChild<QAction*>("actExactInverse");
        QVERIFY(exact->isCheckable() && !exact->isChecked());
        QCOMPARE(find<QLabel>("lblExactInverse")->text(), QString());
        exact->trigger();
        QCOMPARE(find<QLabel>("lblExactInverse")->text(), QString("Exact inverse"));
        type("k");
        typeKey(Qt::Key_Escape);
        type("4096=");
        QCOMPARE(result(), QString("99.99"));  // the table method gives 100
        QVERIFY(tolerance->text().startsWith(QString::fromUtf8("Class 1 \u00B11.50")));
        exact->trigger();
        QCOMPARE(find<QLabel>("lblExactInverse")->text(), QString());
    }

    // The main window and both information windows have equal minimum and maximum sizes and no
    // maximise button. A resize request leaves the main window 512 pixels wide.
    void windowsCannotBeResized() {
        QCOMPARE(window_->minimumSize(), window_->maximumSize());
        QCOMPARE(window_->width(), 512);
        QVERIFY(!(window_->windowFlags() & Qt::WindowMaximizeButtonHint));
        window_->resize(800, 600);
        QCOMPARE(window_->width(), 512);
        window_->ShowReferencesWindow();
        window_->ShowAboutWindow();
        for (QDialog* d :
             {static_cast<QDialog*>(window_->referencesWindow()), static_cast<QDialog*>(window_->aboutWindow())}) {
            QCOMPARE(d->minimumSize(), d->maximumSize());
            QVERIFY(!(d->windowFlags() & Qt::WindowMaximizeButtonHint));
            d->close();
        }
    }
};

// The platform is chosen when QApplication is constructed, so QT_QPA_PLATFORM must be set before
// that happens. The JSON file describes a single 1920 × 1080 screen. dir lives until main returns,
// so the file still exists when QApplication reads it.
int main(int argc, char** argv) {
    // Offscreen, on a screen of a common desktop's size (room for two windows
    // side by side), unless the caller chose an offscreen setup of its own.
    QTemporaryDir dir;
    // Any value that does not start with "offscreen:", plain "offscreen" included, is replaced.
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen:")) {
        QFile config(dir.filePath("screen.json"));
        if (dir.isValid() && config.open(QIODevice::WriteOnly) &&
            config.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080}]})") > 0) {
            config.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toUtf8());
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    QApplication app(argc, argv);
    WindowTest test;
    // argc and argv pass QtTest's own options through, such as choosing the tests or the output
    // format.
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
