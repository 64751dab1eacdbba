// The Calibrated Sensors window driven through its real widgets, on the
// offscreen platform, with the configuration folder in a temporary folder.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/frm_temp_view.h"
#include "app/sensors_window.h"

using namespace quelvarin;

namespace {

// One thermocouple and one thermistor whose figure at -55 °C is the widest.
constexpr const char* kToolFile = R"([[sensor]]
name = "TC K-12"
kind = "thermocouple"
range = [0.0, 1000.0]
type = "K"
deviation = [0.0, 0.04]

[[sensor]]
name = "NTC 10k lot 3"
kind = "steinhart-hart"
A = 1.129148e-3
B = 2.34125e-4
C = 8.76741e-8
)";

constexpr const char* kBenchFile = R"(# Sensors of bench 2: kept by hand, comments and all.

[[sensor]]
name = "Bench PRT"
kind = "cvd"
r0 = 100.0
A = 3.9083e-3
B = -5.775e-7
C = -4.183e-12
)";

}  // namespace

class SensorsWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;
    std::unique_ptr<FrmTempView> main_;

    QString path() const { return config_.path() + "/quelvarin/sensors.toml"; }

    void writeFile(const QByteArray& bytes) {
        QVERIFY(QDir().mkpath(config_.path() + "/quelvarin"));
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QByteArray readFile() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Tools ▸ Calibrated Sensors, by its shortcut.
    SensorsWindow* open() {
        main_->activateWindow();
        if (!QTest::qWaitForWindowActive(main_.get())) qFatal("the main window does not become active");
        QTest::keyClick(main_.get(), Qt::Key_K, Qt::ControlModifier);
        SensorsWindow* w = main_->sensorsWindow();
        if (!w || !w->isVisible()) qFatal("Ctrl+K opened no Calibrated Sensors window");
        return w;
    }
    void close(SensorsWindow* w) {
        w->close();
        QTRY_VERIFY(!main_->sensorsWindow());  // it goes when closed, so the next opening reads the file
    }

    template <typename T>
    static T* find(QWidget* w, const QString& name) {
        T* child = w->findChild<T*>(name);
        if (!child) qFatal("no widget named %s", qPrintable(name));
        return child;
    }
    static QString text(QWidget* w, const char* name) { return find<QLineEdit>(w, name)->text(); }
    static void click(QWidget* w, const char* name) { QTest::mouseClick(find<QWidget>(w, name), Qt::LeftButton); }
    // Replaces a field's text keystroke by keystroke, as a user types it.
    static void type(QWidget* w, const QString& name, const QString& text) {
        auto* edit = find<QLineEdit>(w, name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    static QString problem(QWidget* w, const QString& name) {
        auto* label = find<QLabel>(w, name);
        return label->isVisibleTo(w) ? label->text() : QString();
    }
    static QStringList names(QWidget* w) {
        QStringList out;
        auto* list = find<QListWidget>(w, "lstProfiles");
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    // The figure for `entry` in the conversion captioned `direction`.
    static QString convert(QWidget* w, const QString& direction, const QString& entry) {
        auto* box = find<QComboBox>(w, "cboDirection");
        const int at = box->findText(direction);
        if (at < 0) qFatal("no conversion %s", qPrintable(direction));
        box->setCurrentIndex(at);
        type(w, "txtEntry", entry);
        return text(w, "txtConverted");
    }

    // Answers every message box with `button` while it lives, counting them.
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
    static void select(QWidget* w, const QString& name) {
        auto* list = find<QListWidget>(w, "lstProfiles");
        const auto found = list->findItems(name, Qt::MatchExactly);
        if (found.isEmpty()) qFatal("no profile %s", qPrintable(name));
        list->setCurrentItem(found.first());
    }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    }

    void init() {
        QDir(config_.path() + "/quelvarin").removeRecursively();
        main_ = std::make_unique<FrmTempView>();
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    }

    // No test may leave a dialog open that it did not expect.
    void cleanup() {
        main_.reset();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QVERIFY2(!(w->isVisible() && qobject_cast<QDialog*>(w)), qPrintable(w->objectName()));
        }
    }

    // The path of the issue: a CVD profile typed as α, δ, β shows its A, B,
    // C, converts, is saved beside the hand-kept lines and is there again
    // when the window opens anew.
    void addCvdFromAlphaDeltaBetaConvertSaveReopen() {
        writeFile(kBenchFile);
        SensorsWindow* w = open();
        QVERIFY(find<QLabel>(w, "lblSensorsFile")->text().contains(QDir::toNativeSeparators(path())));
        QCOMPARE(names(w), QStringList{"Bench PRT"});
        QVERIFY(!find<QPushButton>(w, "bttSave")->isEnabled());

        click(w, "bttAdd");
        QCOMPARE(find<QComboBox>(w, "cboKind")->currentIndex(), static_cast<int>(CurveKind::Cvd));
        QVERIFY(problem(w, "lblProblemName").contains("name must not be empty"));
        QVERIFY(!find<QPushButton>(w, "bttApply")->isEnabled());
        QVERIFY(!find<QPushButton>(w, "bttSave")->isEnabled());
        type(w, "txtName", "PRT 4711");
        type(w, "txtCertificate", "Lab 17, no. 2024-0815");
        type(w, "txtCvdR0", "100");
        type(w, "txtCvdAlpha", "0.00385055");
        type(w, "txtCvdDelta", "1.49979");
        type(w, "txtCvdBeta", "0.10863");
        // A = α(1 + δ/100), B = −α·δ·10⁻⁴, C = −α·β·10⁻⁸, as typed.
        QCOMPARE(text(w, "txtCvdA"), QString("0.003908300163845"));
        QCOMPARE(text(w, "txtCvdB"), QString("-5.7750163845e-07"));
        QCOMPARE(text(w, "txtCvdC"), QString("-4.182852465e-12"));
        QCOMPARE(problem(w, "lblProblemName"), QString());
        QVERIFY(find<QPushButton>(w, "bttApply")->isEnabled());

        // The profile converts while it is edited, at its resolution.
        QCOMPARE(convert(w, QString::fromUtf8("°C to Ω"), "100"), QString("138.5055"));
        QCOMPARE(find<QLabel>(w, "lblConvertedUnit")->text(), QString::fromUtf8("Ω"));
        QCOMPARE(convert(w, QString::fromUtf8("°C to Ω"), "-100"), QString("60.2558"));
        QCOMPARE(convert(w, QString::fromUtf8("Ω to °C"), "138.5055"), QString("100.000"));
        QCOMPARE(convert(w, QString::fromUtf8("°C to Ω"), "900"), QString("Error"));
        QVERIFY(find<QLabel>(w, "lblConversionReason")->text().contains("above PRT 4711's range"));

        click(w, "bttSave");  // applies the edit, then saves
        QVERIFY2(find<QLabel>(w, "lblSensorsStatus")->text().startsWith("Saved 2 profiles"),
                 qPrintable(find<QLabel>(w, "lblSensorsStatus")->text()));
        QCOMPARE(names(w), QStringList({"Bench PRT", "PRT 4711"}));
        const QByteArray saved = readFile();
        QVERIFY(saved.startsWith(kBenchFile));  // every line it had, byte for byte
        QVERIFY(saved.contains("name = \"PRT 4711\"\n"));
        QVERIFY(saved.contains("alpha = 0.00385055\n"));
        QVERIFY(!saved.contains("\nA = 0.0039083001"));  // kept in the form it was typed in
        QVERIFY(!w->isWindowModified());
        close(w);

        w = open();
        QCOMPARE(names(w), QStringList({"Bench PRT", "PRT 4711"}));
        find<QListWidget>(w, "lstProfiles")->setCurrentRow(1);
        QCOMPARE(text(w, "txtName"), QString("PRT 4711"));
        QCOMPARE(text(w, "txtCertificate"), QString("Lab 17, no. 2024-0815"));
        QCOMPARE(text(w, "txtCvdAlpha"), QString("0.00385055"));
        QCOMPARE(text(w, "txtCvdA"), QString("0.003908300163845"));
        QVERIFY(find<QLineEdit>(w, "txtCvdAlpha")->isReadOnly());  // until Edit
        QCOMPARE(convert(w, QString::fromUtf8("°C to Ω"), "100"), QString("138.5055"));
        close(w);
    }

    // A file that does not read is listed with its problems, nothing can be
    // saved, and it is left byte for byte as it was.
    void brokenFileShownAndLeftUntouched_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("message");
        QTest::newRow("r0 not above 0") << QByteArray(
                                               "[[sensor]]\nname = \"PRT 1\"\nkind = \"cvd\"\nr0 = -100.0\n"
                                               "A = 3.9083e-3\nB = -5.775e-7\nC = -4.183e-12\n")
                                        << ":4:6: "
                                        << "r0 must be above 0";
        QTest::newRow("not TOML") << QByteArray("# hand-edited\n[[sensor]]\nname = \"PRT 1\nkind = \"cvd\"\n") << ":3:"
                                  << "";
        QTest::newRow("built-in name") << QByteArray(
                                              "[[sensor]]\r\nname = \"pt 100\"\r\nkind = \"beta\"\r\n"
                                              "r0 = 10000.0\r\nbeta = 3950.0\r\n")
                                       << ":2:8: "
                                       << "built-in sensor PT-100";
    }

    void brokenFileShownAndLeftUntouched() {
        QFETCH(QByteArray, file);
        QFETCH(QString, place);
        QFETCH(QString, message);
        writeFile(file);
        SensorsWindow* w = open();
        auto* problems = find<QListWidget>(w, "lstFileProblems");
        QVERIFY(problems->isVisibleTo(w));
        QVERIFY(problems->count() >= 1);
        const QString first = problems->item(0)->text();
        QVERIFY2(first.startsWith(path() + place) && first.contains(message), qPrintable(first));
        QVERIFY(find<QLabel>(w, "lblSensorsStatus")->text().contains("nothing is written to it"));
        QCOMPARE(names(w), QStringList());
        for (const char* name : {"bttSave", "bttAdd", "bttEdit", "bttDuplicate", "bttRemove"}) {
            QVERIFY2(!find<QPushButton>(w, name)->isEnabled(), name);
        }
        QVERIFY(!w->AddProfile(Profile{"PRT 2", "", std::nullopt, CvdCoefficients{100.0, kIecAbc}}));
        click(w, "bttReload");  // reads it again, still broken
        QVERIFY(problems->isVisibleTo(w));
        close(w);
        QCOMPARE(readFile(), file);
    }

    // Each wrong field says why beside itself, and nothing can be applied or
    // saved meanwhile.
    void wrongFieldsSayWhyBesideThem_data() {
        QTest::addColumn<QStringList>("typed");  // field=text, in order
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message");
        QTest::newRow("R0 zero") << QStringList{"txtCvdR0=0"} << "lblProblemCvdR0"
                                 << "R0 must be above 0";
        QTest::newRow("R0 not a number") << QStringList{"txtCvdR0=1O0"} << "lblProblemCvdR0"
                                         << "R0 must be a number";
        QTest::newRow("R0 too large") << QStringList{"txtCvdR0=1e999"} << "lblProblemCvdR0"
                                      << "R0 is too large";
        QTest::newRow("alpha zero") << QStringList{"txtCvdAlpha=0"} << "lblProblemCvdAlpha"
                                    << QString::fromUtf8("α must not be 0");
        QTest::newRow("beta model's beta") << QStringList{"cboKind=4", "txtBetaBeta=0"} << "lblProblemBetaBeta"
                                           << QString::fromUtf8("β must not be 0");
        QTest::newRow("built-in name") << QStringList{"txtName=Pt-100"} << "lblProblemName"
                                       << "is the built-in sensor PT-100";
        QTest::newRow("name taken, other case") << QStringList{"txtName=bench prt"} << "lblProblemName"
                                                << "another profile is named";
        QTest::newRow("range beyond CVD")
            << QStringList{"txtRangeLowest=-200", "txtRangeHighest=900"} << "lblProblemRange"
            << "must lie within -200 to 850";
        QTest::newRow("range half given") << QStringList{"txtRangeHighest=400"} << "lblProblemRange"
                                          << "lower end is empty";
        QTest::newRow("not monotonic") << QStringList{"txtCvdB=-5e-4"} << "lblProblemRange"
                                       << "not monotonic";
    }

    void wrongFieldsSayWhyBesideThem() {
        QFETCH(QStringList, typed);
        QFETCH(QString, label);
        QFETCH(QString, message);
        writeFile(kBenchFile);
        SensorsWindow* w = open();
        click(w, "bttAdd");
        type(w, "txtName", "PRT 9");
        for (const QString& entry : typed) {
            if (entry.startsWith("cbo")) {
                find<QComboBox>(w, entry.section('=', 0, 0))->setCurrentIndex(entry.section('=', 1).toInt());
            } else {
                type(w, entry.section('=', 0, 0), entry.section('=', 1));
            }
        }
        const QString shown = problem(w, label) + problem(w, "lblProblemProfile");
        QVERIFY2(shown.contains(message), qPrintable(shown));
        QVERIFY(!find<QPushButton>(w, "bttApply")->isEnabled());
        QVERIFY(!find<QPushButton>(w, "bttSave")->isEnabled());
        QCOMPARE(text(w, "txtConverted"), QString());
        click(w, "bttCancel");
        QCOMPARE(names(w), QStringList{"Bench PRT"});
        QVERIFY(!w->isWindowModified());
        close(w);
        QCOMPARE(readFile(), QByteArray(kBenchFile));
    }

    // Every kind has its form: one profile of each, typed in, converts as its
    // certificate's check says.
    void eachKindFromItsForm_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("figure");
        QTest::newRow("ITS-90 sub-range 7") << static_cast<int>(CurveKind::Its90)
                                            << QStringList{"cboIts90Number0=5", "txtIts90a1=-2.982376094e-4",
                                                           "txtIts90b1=-2.347216137e-5", "txtIts90c1=5.058518333e-6"}
                                            << QString::fromUtf8("W to °C") << "1.8925127"
                                            << "231.9270";
        QTest::newRow("type K with deviation")
            << static_cast<int>(CurveKind::Thermocouple) << QStringList{"cboTcType=K", "txtTcC0=0", "txtTcC1=0.04"}
            << QString::fromUtf8("µV to °C") << "20644.29"
            << "499.531";
        QTest::newRow("Steinhart-Hart") << static_cast<int>(CurveKind::SteinhartHart)
                                        << QStringList{"txtShA=1.129148e-3", "txtShB=2.34125e-4", "txtShC=8.76741e-8"}
                                        << QString::fromUtf8("Ω to °C") << "10000"
                                        << "25.000";
        QTest::newRow("beta") << static_cast<int>(CurveKind::Beta)
                              << QStringList{"txtBetaR0=10000", "txtBetaT0=25", "txtBetaBeta=3950"}
                              << QString::fromUtf8("°C to Ω") << "25"
                              << "10000.0000";
        // Cu10 at 25 °C: 9.035 Ω × 1.10685, and 0.01 Ω of deviation.
        QTest::newRow("curve") << static_cast<int>(CurveKind::NamedCurve)
                               << QStringList{"cboCurve=cu10", "txtCurveR0=9.035", "txtCurveD0=0.01"}
                               << QString::fromUtf8("°C to Ω") << "25"
                               << "10.0104";
    }

    void eachKindFromItsForm() {
        QFETCH(int, kind);
        QFETCH(QStringList, typed);
        QFETCH(QString, direction);
        QFETCH(QString, entry);
        QFETCH(QString, figure);
        SensorsWindow* w = open();
        QCOMPARE(names(w), QStringList());  // no file yet
        click(w, "bttAdd");
        find<QComboBox>(w, "cboKind")->setCurrentIndex(kind);
        type(w, "txtName", "Sensor 1");
        for (const QString& field : typed) {
            const QString name = field.section('=', 0, 0);
            const QString value = field.section('=', 1);
            if (name.startsWith("cbo")) {
                auto* box = find<QComboBox>(w, name);
                const int at = box->findData(value) >= 0 ? box->findData(value) : box->findData(value.toInt());
                QVERIFY2(at >= 0, qPrintable(field));
                box->setCurrentIndex(at);
            } else {
                type(w, name, value);
            }
        }
        click(w, "bttApply");
        QCOMPARE(names(w), QStringList{"Sensor 1"});
        QCOMPARE(convert(w, direction, entry), figure);
        click(w, "bttSave");
        QVERIFY(readFile().contains(QByteArray("kind = \"") + KindName(static_cast<CurveKind>(kind)).data()));
        close(w);
    }

    // The figures follow the main window's temperature unit.
    void conversionInTheMainWindowsUnit() {
        writeFile(kBenchFile);
        QTest::mouseClick(main_->findChild<QRadioButton*>("optFahr"), Qt::LeftButton);
        SensorsWindow* w = open();
        QCOMPARE(convert(w, QString::fromUtf8("°F to Ω"), "212"), QString("138.5055"));
        QCOMPARE(convert(w, QString::fromUtf8("Ω to °F"), "138.5055"), QString("212.000"));
        QCOMPARE(convert(w, QString::fromUtf8("°F to Ω"), "-328"), QString("18.5201"));  // the range's end
        close(w);
    }

    // A resistance conversion reads through the lead wires as the main
    // window's does: both ways, a decimal comma taken, the connection shown,
    // a lead that is none refused with its reason.
    void conversionThroughLeadWires() {
        writeFile(kBenchFile);
        SensorsWindow* w = open();
        auto* wires = find<QComboBox>(w, "cboWires");
        for (const char* name : {"cboWires", "txtLeadR1", "txtLeadR2", "lblConversionLeads"})
            QVERIFY2(!find<QWidget>(w, name)->accessibleName().isEmpty(), name);
        QVERIFY(!find<QLineEdit>(w, "txtLeadR1")->isEnabled());  // 4 wires read no lead
        wires->setCurrentIndex(wires->findData(2));
        type(w, "txtLeadR1", "0,4");
        QCOMPARE(find<QLabel>(w, "lblConversionLeads")->text(), QString::fromUtf8("2-wire, 0.40 \u03A9 per lead"));
        QCOMPARE(convert(w, QString::fromUtf8("\u00B0C to \u03A9"), "100"), QString("139.3055"));
        QCOMPARE(convert(w, QString::fromUtf8("\u03A9 to \u00B0C"), "139.3055"), QString("100.000"));
        wires->setCurrentIndex(wires->findData(3));
        type(w, "txtLeadR2", "0.35");
        QCOMPARE(find<QLabel>(w, "lblConversionLeads")->text(),
                 QString::fromUtf8("3-wire, leads 0.40 \u03A9 and 0.35 \u03A9"));
        QCOMPARE(convert(w, QString::fromUtf8("\u00B0C to \u03A9"), "100"), QString("138.5555"));
        type(w, "txtLeadR2", "-1");
        QCOMPARE(text(w, "txtConverted"), QString("Error"));
        QCOMPARE(find<QLabel>(w, "lblConversionReason")->text(),
                 QString("a lead's resistance must be 0 ohms or more, not -1"));
        QCOMPARE(find<QLabel>(w, "lblConversionLeads")->text(), QString());
        wires->setCurrentIndex(wires->findData(4));
        QCOMPARE(text(w, "txtConverted"), QString("138.5055"));
        close(w);
    }

    // The reference table of a profile, at its resolution.
    void tableOfTheProfile() {
        writeFile(kBenchFile);
        SensorsWindow* w = open();
        click(w, "bttTable");
        QVERIFY(w->tableWindow() && w->tableWindow()->isVisible());
        auto* grid = find<QTableWidget>(w->tableWindow(), "grdProfileTable");
        QString at100;
        for (int row = 0; row < grid->rowCount(); ++row) {
            if (grid->item(row, 0)->text() == "100") at100 = grid->item(row, 1)->text();
        }
        QCOMPARE(at100, QString("138.5055"));
        w->tableWindow()->close();
        close(w);
    }

    // A save that cannot be done says why and leaves the file as it is; the
    // edit is still there to save or to discard on closing.
    void refusedSaveSaysWhy() {
        writeFile(kBenchFile);
        SensorsWindow* w = open();
        writeFile(QByteArray(kBenchFile) + "# added in a text editor meanwhile\n");
        const QByteArray meanwhile = readFile();
        click(w, "bttEdit");
        type(w, "txtCvdR0", "100.02");
        click(w, "bttSave");
        QVERIFY2(find<QLabel>(w, "lblSensorsStatus")->text().startsWith("Not saved: "),
                 qPrintable(find<QLabel>(w, "lblSensorsStatus")->text()));
        QCOMPARE(readFile(), meanwhile);
        QVERIFY(w->isWindowModified());
        // Closing asks; Discard closes without writing.
        QTimer::singleShot(0, this, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box) box->button(QMessageBox::Discard)->click();
        });
        close(w);
        QCOMPARE(readFile(), meanwhile);
    }

    // Closing the window, or the main window, with an edit open asks first;
    // Cancel keeps both open.
    void closingAsksBeforeEditsAreLost() {
        SensorsWindow* w = open();
        click(w, "bttAdd");
        type(w, "txtName", "PRT 5");
        auto answer = [this](QMessageBox::StandardButton button) {
            QTimer::singleShot(0, this, [button] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box && box->objectName() == "msgUnsaved");
                box->button(button)->click();
            });
        };
        answer(QMessageBox::Cancel);
        main_->close();
        QVERIFY(main_->isVisible());
        QVERIFY(w->isVisible());
        answer(QMessageBox::Cancel);
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(w->isVisible());
        answer(QMessageBox::Save);  // saves the new profile, then closes
        main_->close();
        QVERIFY(!main_->isVisible());
        QVERIFY(readFile().contains("name = \"PRT 5\""));
    }

    // Quitting with an edit open asks once; after Discard every window goes,
    // so the program ends.
    void quittingAsksOnce() {
        SensorsWindow* w = open();
        click(w, "bttAdd");
        type(w, "txtName", "PRT 5");
        main_->findChild<QAction*>("actLoopCheck")->trigger();
        Answerer discard(QMessageBox::Discard);
        main_->close();
        QCOMPARE(discard.count, 1);
        QVERIFY(!main_->isVisible());
        QTRY_VERIFY(!main_->sensorsWindow());
        for (QWidget* top : QApplication::topLevelWidgets()) QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
        QCOMPARE(discard.count, 1);
    }

    // The tool windows are windows of their own, not dialogs over the main
    // window; the conversion shows the junction it uses; the table follows
    // the main window's unit and copies what is selected.
    void toolWindowsFollowTheMainWindow() {
        writeFile(kToolFile);
        SensorsWindow* w = open();
        QCOMPARE(w->windowType(), Qt::Window);
        select(w, "TC K-12");
        auto* junction = find<QLabel>(w, "lblConversionJunction");
        QVERIFY(junction->isVisibleTo(w));
        QCOMPARE(junction->text(), QString::fromUtf8("Ref. junction 0 °C (the main window's)"));
        click(w, "bttTable");
        ProfileTableWindow* table = w->tableWindow();
        QVERIFY(table && table->isVisible());
        QCOMPARE(table->windowType(), Qt::Window);
        auto* grid = find<QTableWidget>(table, "grdProfileTable");
        QCOMPARE(grid->item(0, 0)->text(), QString::fromUtf8("°C"));
        QTest::mouseClick(main_->findChild<QRadioButton*>("optFahr"), Qt::LeftButton);
        QCOMPARE(junction->text(), QString::fromUtf8("Ref. junction 32 °F (the main window's)"));
        QCOMPARE(grid->item(0, 0)->text(), QString::fromUtf8("°F"));
        QVERIFY(find<QLabel>(table, "lblProfileTableHeader")->text().contains(QString::fromUtf8("°F")));

        grid->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 2), true);
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QStringList expected;
        for (int r = 1; r <= 2; ++r) {
            expected << QStringList{grid->item(r, 0)->text(), grid->item(r, 1)->text(), grid->item(r, 2)->text()}.join(
                '\t');
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), expected.join('\n') + '\n');
        // No band of nothing beside the columns.
        int columns = 0;
        for (int c = 0; c < grid->columnCount(); ++c) columns += grid->columnWidth(c);
        QVERIFY(grid->viewport()->width() - columns < grid->columnWidth(1));
        table->close();

        select(w, "NTC 10k lot 3");
        QCOMPARE(find<QLabel>(w, "lblConversionJunction")->isVisibleTo(w), false);
        // A decimal comma reads as the point.
        QCOMPARE(convert(w, QString::fromUtf8("°F to Ω"), "-67,0"), convert(w, QString::fromUtf8("°F to Ω"), "-67.0"));
        close(w);
        QTest::mouseClick(main_->findChild<QRadioButton*>("optCent"), Qt::LeftButton);
    }

    // A file that cannot be read shows no problem of an empty form; the
    // status counts what the list holds after Duplicate and Apply.
    void formSaysTheRightThingOnce() {
        writeFile("[[sensor]]\nname = \"PRT 1\"\nkind = \"cvd\"\nr0 = 100.0\n");
        SensorsWindow* w = open();
        QCOMPARE(problem(w, "lblProblemName"), QString());
        close(w);
        writeFile(kToolFile);
        w = open();
        QCOMPARE(find<QLabel>(w, "lblSensorsStatus")->text(), QString("2 profiles."));
        click(w, "bttDuplicate");
        click(w, "bttApply");
        QCOMPARE(names(w).size(), 3);
        QCOMPARE(find<QLabel>(w, "lblSensorsStatus")->text(), QString("3 profiles."));
        click(w, "bttRemove");
        QCOMPARE(find<QLabel>(w, "lblSensorsStatus")->text(), QString("2 profiles."));
        Answerer discard(QMessageBox::Discard);
        close(w);
    }

    // In view mode the fields look read-only; Enter applies an edit; Tab
    // runs through the sub-ranges in the order they stand.
    void keyboardFollowsTheForm() {
        writeFile(kBenchFile);
        SensorsWindow* w = open();
        auto* name = find<QLineEdit>(w, "txtName");
        QVERIFY(name->isReadOnly());
        QCOMPARE(name->palette().color(QPalette::Base), w->palette().color(QPalette::Window));
        click(w, "bttAdd");
        QVERIFY(!name->isReadOnly());
        QVERIFY(name->palette().color(QPalette::Base) != w->palette().color(QPalette::Window));
        type(w, "txtName", "PRT 6");
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(names(w), (QStringList{"Bench PRT", "PRT 6"}));
        QVERIFY(!w->editor().editing());

        const QSize opened = w->size();
        click(w, "bttAdd");
        find<QComboBox>(w, "cboKind")->setCurrentIndex(static_cast<int>(CurveKind::Its90));
        click(w, "bttAddSubrange");
        QApplication::processEvents();
        QCOMPARE(w->size(), opened);  // the wider form scrolls inside; the window keeps its size
        // The chain Tab walks: the next widget that takes focus by Tab.
        QStringList order;
        QWidget* at = find<QLineEdit>(w, "txtIts90Rtpw");
        QApplication::processEvents();  // the new rows show on the next turn
        while (order.size() < 4) {
            at = at->nextInFocusChain();
            if ((at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(w) && at->isEnabled()) order << at->objectName();
        }
        QCOMPARE(order.first(), QString("cboIts90Number0"));
        QVERIFY(!order.contains("scrSensorsBody"));
        QVERIFY2(order[1].startsWith("txtIts90") && order[1].endsWith("0"), qPrintable(order.join(' ')));
        Answerer discard(QMessageBox::Discard);
        click(w, "bttCancel");
        close(w);
    }

    // At 14 pt the widest figure is whole and the window, frame and all,
    // stays on the screen with its buttons; the body scrolls inside.
    void nothingCutAndOnTheScreenAt14pt() {
        const QFont before = QApplication::font();
        QFont big = before;
        big.setPointSizeF(14);
        QApplication::setFont(big);
        writeFile(kToolFile);
        SensorsWindow* w = open();
        select(w, "NTC 10k lot 3");
        const QString figure = convert(w, QString::fromUtf8("°C to Ω"), "-55");
        QCOMPARE(figure, QString("962390.9754"));
        auto* converted = find<QLineEdit>(w, "txtConverted");
        QVERIFY(converted->width() >= converted->fontMetrics().horizontalAdvance(figure) + 8);
        const QRect screen = w->screen()->availableGeometry();
        QVERIFY2(screen.contains(w->frameGeometry()), qPrintable(QString("%1x%2").arg(w->width()).arg(w->height())));
        for (const char* button : {"bttClose", "bttSave", "bttReload"}) {
            auto* b = find<QPushButton>(w, button);
            QVERIFY2(w->rect().contains(QRect(b->mapTo(w, QPoint(0, 0)), b->size())), button);
        }
        QVERIFY(find<QScrollArea>(w, "scrSensorsBody"));
        close(w);
        QApplication::setFont(before);
    }

    void everyControlIsNamedAndFitWaitsForItsDialog() {
        writeFile(kBenchFile);
        SensorsWindow* w = open();
        click(w, "bttAdd");
        find<QComboBox>(w, "cboKind")->setCurrentIndex(static_cast<int>(CurveKind::Its90));
        click(w, "bttAddSubrange");
        auto inComboBox = [](QWidget* c) {
            for (QWidget* p = c->parentWidget(); p; p = p->parentWidget()) {
                if (qobject_cast<QComboBox*>(p)) return true;  // its popup list
            }
            return false;
        };
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (inComboBox(c)) continue;
            if (qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) || qobject_cast<QAbstractButton*>(c) ||
                qobject_cast<QAbstractItemView*>(c)) {
                QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
            }
        }
        QVERIFY(!find<QPushButton>(w, "bttFitFromPoints")->isEnabled());
        click(w, "bttCancel");
        close(w);
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SensorsWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "sensors_window_test.moc"
