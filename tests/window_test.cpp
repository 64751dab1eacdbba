// The desktop window driven through its real widgets, on the offscreen platform.
#include <QApplication>
#include <QClipboard>
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "app/frm_temp_view.h"
#include "app/info_windows_view.h"
#include "window/info_windows.h"

using namespace quelvarin;

class WindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FrmTempView> window_;

    template <typename T>
    T* find(const char* name) const {
        T* w = window_->findChild<T*>(name);
        if (!w) qFatal("no widget named %s", name);
        return w;
    }
    QString microvolt() const { return find<QLineEdit>("txtMicrovolt")->text(); }
    QString result() const { return find<QLineEdit>("txtResult")->text(); }
    void click(const char* name) { QTest::mouseClick(find<QWidget>(name), Qt::LeftButton); }

    static QStringList LabelTexts(QWidget* w) {
        QStringList texts;
        for (QLabel* l : w->findChildren<QLabel*>()) texts << l->text();
        return texts;
    }

private slots:
    void init() {
        window_ = std::make_unique<FrmTempView>();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // No test may leave a dialog open that it did not expect.
    void cleanup() {
        window_.reset();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QVERIFY2(!(w->isVisible() && qobject_cast<QDialog*>(w)), qPrintable(w->objectName()));
        }
    }

    void startsInMicrovoltToTemperatureWithK() {
        QCOMPARE(window_->windowTitle(), QString("Quelvarin"));
        QVERIFY(find<QRadioButton>("optMVToTemp")->isChecked());
        QVERIFY(find<QRadioButton>("optK")->isChecked());
        QVERIFY(!find<QRadioButton>("optRTD")->isEnabled());
        QCOMPARE(find<QLabel>("Label4")->text(), QString("Microvolt"));
        QCOMPARE(find<QLabel>("Label5")->text(), QString("Centigrade"));
        QCOMPARE(find<QLabel>("lblTitle")->text(), QString("Quelvarin (ITS-90)"));
        QVERIFY(find<QLineEdit>("txtMicrovolt")->isReadOnly());
        QCOMPARE(find<QLineEdit>("txtMicrovolt")->alignment() & Qt::AlignRight, Qt::AlignRight);
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            if (qobject_cast<QPushButton*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QLineEdit*>(w)) {
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            }
        }
    }

    void keypadAndConvertInEachMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("sensor");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("microvolt");
        QTest::addColumn<QString>("result");
        QTest::newRow("K µV to °C") << "optMVToTemp" << "optK"
                                    << QStringList{"btt1", "btt0", "btt0", "btt1", "bttEqual"} << "1001" << "25.02";
        QTest::newRow("J °C to µV") << "optTempToMV" << "optJ"
                                    << QStringList{"btt1", "btt0", "btt0", "bttEqual"} << "5268.92" << "100";
        QTest::newRow("PT-100 Ω to °C") << "optOhmsToTemp" << "optRTD"
                                         << QStringList{"btt1", "btt1", "btt0", "bttEqual"} << "110" << "25.69";
        QTest::newRow("PT-200 °C to Ω") << "optTempToOhms" << "optRTD200"
                                         << QStringList{"btt1", "btt0", "btt0", "bttEqual"} << "277.01" << "100";
        QTest::newRow("sign, point, back") << "optTempToMV" << "optK"
                                           << QStringList{"btt2", "bttDot", "btt5", "bttBack", "bttBack", "bttSign",
                                                          "bttEqual"}
                                           << "-78.8" << "-2";
        QTest::newRow("empty entry") << "optMVToTemp" << "optR" << QStringList{"bttClear", "bttEqual"} << ""
                                     << "Error";
    }

    void keypadAndConvertInEachMode() {
        QFETCH(QString, mode);
        QFETCH(QString, sensor);
        QFETCH(QStringList, buttons);
        click(qPrintable(mode));
        click(qPrintable(sensor));
        QVERIFY(find<QRadioButton>(qPrintable(sensor))->isChecked());
        for (const QString& b : buttons) click(qPrintable(b));
        QTEST(microvolt(), "microvolt");
        QTEST(result(), "result");
    }

    void captionLabelsChangeTheMode() {
        click("btt5");
        click("Label19");
        QVERIFY(find<QRadioButton>("optTempToOhms")->isChecked());
        QVERIFY(!find<QRadioButton>("optMVToTemp")->isChecked());
        QCOMPARE(find<QLabel>("Label4")->text(), QString("Ohms"));
        QCOMPARE(microvolt(), QString());
        click("Label2");
        QVERIFY(find<QRadioButton>("optMVToTemp")->isChecked());
        QCOMPARE(find<QLabel>("Label4")->text(), QString("Microvolt"));
    }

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

    void keyboardPressesTheButtons() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, button);
        auto* b = find<QPushButton>(qPrintable(button));
        QTest::keyClick(window_.get(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(b->isDown());  // visibly pressed
        QTRY_VERIFY(!b->isDown());
        for (QPushButton* other : window_->findChildren<QPushButton*>()) {
            if (other != b) QVERIFY(!other->isDown());
        }
    }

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

    void copyAndPaste() {
        for (const char* b : {"btt1", "btt0", "btt0", "btt1", "bttEqual"}) click(b);
        QTest::keyClick(window_.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("25.02"));

        QGuiApplication::clipboard()->setText(" -1,234.5 µV\n");
        click("bttClear");
        QTest::keyClick(window_.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(microvolt(), QString("-1234.5"));
    }

    void referencesAndAboutWindows() {
        QTest::keyClick(window_.get(), Qt::Key_F1);
        FrmReferences* refs = window_->referencesWindow();
        QVERIFY(refs && refs->isVisible());
        QCOMPARE(refs->windowTitle(), QString("References"));
        const QStringList texts = LabelTexts(refs);
        QVERIFY(texts.contains("International Temperature Reference Tables"));
        for (std::string_view line : ReferencesText::lines) QVERIFY(texts.contains(QString::fromUtf8(line.data(), line.size())));
        QVERIFY(texts.contains("Code"));
        for (const StandardRow& r : ReferencesText::rows) {
            QVERIFY(texts.contains(QString::fromUtf8(r.code.data(), r.code.size())));
            QVERIFY(texts.contains(QString::fromUtf8(r.standard.data(), r.standard.size())));
        }
        QVERIFY(texts.contains("TO ITS-90 AND BS EN 60751:1996/IEC 751:1983"));
        QCOMPARE(refs->size(), QSize(515, 421));
        refs->close();

        window_->ShowAboutWindow();
        FrmAboutUs* about = window_->aboutWindow();
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->windowTitle(), QString("About Us"));
        QCOMPARE(about->size(), QSize(469, 392));
        QCOMPARE(LabelTexts(about).size(), 1 + 1 + 11 + 5);  // banner, heading, captions, footer
        about->close();
    }

    void referenceJunctionThroughTheDialog() {
        QLabel* notice = find<QLabel>("lblReferenceJunction");
        QCOMPARE(notice->text(), QString());
        for (const char* b : {"btt1", "btt1", "btt0", "btt0"}) click(b);

        QAction* action = window_->findChild<QAction*>("actReferenceJunction");
        QVERIFY(action);
        QCOMPARE(action->text(), QString("Reference Junction..."));
        action->trigger();
        QDialog* dialog = window_->referenceJunctionDialog();
        QVERIFY(dialog && dialog->isVisible());
        auto* spin = dialog->findChild<QDoubleSpinBox*>("spnReferenceJunction");
        QCOMPARE(spin->minimum(), -50.0);
        QCOMPARE(spin->maximum(), 100.0);
        QCOMPARE(spin->singleStep(), 0.1);
        spin->setValue(23.0);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!dialog->isVisible() || dialog->result() == QDialog::Accepted);

        QCOMPARE(notice->text(), QString::fromUtf8("Ref. junction 23 \u00B0C"));
        QCOMPARE(microvolt(), QString());  // changing it empties the display
        for (const char* b : {"btt1", "btt1", "btt0", "btt0", "bttEqual"}) click(b);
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
        spin = dialog->findChild<QDoubleSpinBox*>("spnReferenceJunction");
        QCOMPARE(spin->value(), 23.0);
        spin->stepUp();
        QCOMPARE(spin->value(), 23.1);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(notice->text(), QString::fromUtf8("Ref. junction 23 \u00B0C"));
    }

    void windowsCannotBeResized() {
        QCOMPARE(window_->minimumSize(), window_->maximumSize());
        QCOMPARE(window_->width(), 512);
        QVERIFY(!(window_->windowFlags() & Qt::WindowMaximizeButtonHint));
        window_->resize(800, 600);
        QCOMPARE(window_->width(), 512);
        window_->ShowReferencesWindow();
        window_->ShowAboutWindow();
        for (QDialog* d : {static_cast<QDialog*>(window_->referencesWindow()),
                           static_cast<QDialog*>(window_->aboutWindow())}) {
            QCOMPARE(d->minimumSize(), d->maximumSize());
            QVERIFY(!(d->windowFlags() & Qt::WindowMaximizeButtonHint));
            d->close();
        }
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
