// The certificate of a calibration run and its deviation plot: the plot
// rendered into an image and looked at where its parts must be, the PDF's
// text read back with pdftotext.
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "calibration/fit_run.h"
#include "calibration/results.h"
#include "calibration/run.h"
#include "files/user_file.h"
#include "profiles/sensors_file.h"
#include "report/certificate.h"
#include "report/deviation_plot.h"

using namespace quelvarin;

namespace {

std::string DataFile(const std::string& name) {
    const FileText read = ReadTextFile(std::string(QUELVARIN_TEST_DATA) + "/calibration/" + name);
    if (!read.text) qFatal("%s", read.problem.c_str());
    return *read.text;
}

// A run with its sensors resolved and its results.
struct Calibrated {
    Run run;
    std::vector<Profile> profiles;
    CalibrationResults results;
};

Calibrated CalibratedRun(const std::string& text) {
    Calibrated c;
    RunRead read = ParseRunText(text, "run.toml");
    if (!read.run) qFatal("run: %s", read.problems.front().text().c_str());
    c.run = std::move(*read.run);
    SensorsRead sensors = ParseSensorsText(DataFile("sensors.toml"), "sensors.toml");
    c.profiles = sensors.file->profiles;
    if (const auto problems = ResolveSensors(c.run, c.profiles, "sensors.toml"); !problems.empty()) {
        qFatal("resolve: %s", problems.front().text().c_str());
    }
    c.results = Calibrate(c.run, c.run.header.unit);
    return c;
}

// The example run with as-left readings at each set point.
std::string WithAsLeft() {
    return DataFile("example.toml") + R"(
[[point]]
setpoint = 0
phase = "as-left"
reference = [100.0021, 100.0018, 100.0019, 100.0020, 100.0017]
TT-101 = [100.0061, 100.0060, 100.0059, 100.0062, 100.0059]
TT-102 = [100.0081, 100.0080, 100.0079, 100.0082, 100.0079]

[[point]]
setpoint = 100
phase = "as-left"
reference = [138.5146, 138.5143, 138.5144, 138.5145, 138.5142]
TT-101 = [138.529, 138.528, 138.527, 138.530, 138.527]
TT-102 = [138.519, 138.518, 138.517, 138.520, 138.517]

[[point]]
setpoint = 200
phase = "as-left"
reference = [175.8256, 175.8253, 175.8254, 175.8255, 175.8252]
TT-101 = [175.832, 175.831, 175.830, 175.833, 175.830]
TT-102 = [175.832, 175.831, 175.830, 175.833, 175.830]
)";
}

// Whether a pixel within `radius` of `at` has (nearly) the colour `want`.
bool ColourNear(const QImage& image, QPointF at, const QColor& want, int radius) {
    for (int dx = -radius; dx <= radius; ++dx) {
        for (int dy = -radius; dy <= radius; ++dy) {
            const QPoint p(static_cast<int>(std::lround(at.x())) + dx, static_cast<int>(std::lround(at.y())) + dy);
            if (!image.rect().contains(p)) continue;
            const QColor c = image.pixelColor(p);
            if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue()) <
                24) {
                return true;
            }
        }
    }
    return false;
}

const QColor kBand(206, 234, 206);
const QColor kAsFound(21, 101, 192);
const QColor kAsLeft(198, 40, 40);

// The PDF's text as pdftotext gives it, page breaks as form feeds.
std::optional<QString> PdfText(const std::string& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return std::nullopt;
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-")});
    p.write(pdf.data(), static_cast<qint64>(pdf.size()));
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0) qFatal("pdftotext failed");
    return QString::fromUtf8(p.readAllStandardOutput());
}

double Shown(const std::string& text) { return std::stod(text); }

}  // namespace

class ReportTest : public QObject {
    Q_OBJECT

private slots:
    // Each point's marker at (t_ref, e), its bar reaching e ± U, the band
    // inside ±L and nothing of it outside, for as-found and as-left points.
    void plotPutsPointsBarsAndBandWhereTheFiguresAre() {
        const Calibrated c = CalibratedRun(WithAsLeft());
        QImage image(900, 560, QImage::Format_RGB32);
        image.fill(Qt::white);
        PlotAxes axes;
        {
            QPainter p(&image);
            QFont font(QStringLiteral("sans-serif"));
            font.setPixelSize(12);
            p.setFont(font);
            axes = DrawDeviationPlot(p, QRectF(10, 10, 880, 540), c.run, c.results, 0);
        }
        QVERIFY(axes.frame.width() > 600 && axes.frame.height() > 300);
        int found = 0, left = 0;
        for (const CalibrationCell& cell : c.results.cells) {
            if (cell.uut != 0) continue;
            const double t = Shown(cell.tRefText), e = Shown(cell.errorText), u = Shown(cell.expandedText),
                         l = Shown(cell.limitText);
            const bool asLeft = cell.phase == Phase::AsLeft;
            const QColor colour = asLeft ? kAsLeft : kAsFound;
            const int reach = asLeft ? 14 : 2;  // as-left points stand a little to the right
            (asLeft ? left : found) += 1;
            QVERIFY2(ColourNear(image, axes.at(t, e), colour, reach), cell.setpointText.c_str());
            QVERIFY(ColourNear(image, axes.at(t, e + u * 0.9), colour, reach));
            QVERIFY(ColourNear(image, axes.at(t, e - u * 0.9), colour, reach));
            // Not beyond the bar's end.
            const QPointF beyond = axes.at(t, e + u) - QPointF(0, 12);
            if (!asLeft) QVERIFY(!ColourNear(image, beyond, colour, 1));
            // The band lies inside ±L at this temperature and not beyond it.
            const QPointF in = axes.at(t, -l * 0.5);
            QVERIFY2(ColourNear(image, in, kBand, 3), cell.setpointText.c_str());
            const QPointF out = axes.at(t, -l - (axes.eHigh - l) * 0.5);
            QVERIFY(!ColourNear(image, out, kBand, 3));
        }
        QCOMPARE(found, 3);
        QCOMPARE(left, 3);
    }

    // A UUT whose every cell is "Error" still gets its axes and no points.
    void plotOfOnlyErrorsDrawsNoPoints() {
        std::string text = DataFile("example.toml");
        // TT-102 reads far outside a PT-100's range at every point.
        for (const char* from : {"TT-102 = [100.057", "TT-102 = [138.443", "TT-102 = [176.057"}) {
            text.replace(text.find(from), std::string(from).size(), "TT-102 = [9999.057");
        }
        const Calibrated c = CalibratedRun(text);
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        const PlotAxes axes = DrawDeviationPlot(p, QRectF(0, 0, 600, 400), c.run, c.results, 1);
        p.end();
        QVERIFY(axes.frame.isValid());
        bool marker = false;
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) marker = marker || ColourNear(image, QPointF(x, y), kAsFound, 0);
        }
        // Only the legend's key has the as-found colour: it sits below the frame.
        for (int y = static_cast<int>(axes.frame.top()) + 2; y < static_cast<int>(axes.frame.bottom()) - 2; y += 2) {
            for (int x = static_cast<int>(axes.frame.left()) + 2; x < static_cast<int>(axes.frame.right()) - 2;
                 x += 2) {
                QVERIFY(!ColourNear(image, QPointF(x, y), kAsFound, 0));
            }
        }
        QVERIFY(marker);
    }

    // Every element a signed certificate needs, as text.
    void certificateHoldsEveryElement() {
        Calibrated c = CalibratedRun(WithAsLeft());
        const std::vector<UutFit> fits = FitRun(c.run, c.results, CurveKind::Cvd);
        const std::string pdf = CertificatePdf({c.run, c.results, c.profiles, fits});
        QVERIFY(pdf.starts_with("%PDF-"));
        const auto text = PdfText(pdf);
        if (!text) QSKIP("pdftotext (poppler-utils) is not installed");
        const QString flat = text->simplified();
        const int pages =
            static_cast<int>(text->count(QLatin1Char('\f'))) + (text->endsWith(QLatin1Char('\f')) ? 0 : 1);
        QVERIFY(pages >= 2);
        for (const char* want : {"Calibration certificate",
                                 "Comparison calibration of two PT-100 sensors",
                                 "Instrument shop",
                                 "2026-12-13",
                                 "Reference thermometer",
                                 "REF-1",
                                 "Certificate 4711, 2026-03-02",
                                 "stirred oil bath",
                                 "0.005",
                                 "Units under test",
                                 "TT-101",
                                 "TT-102",
                                 "tolerance Class A",
                                 "U = k\u00B7u_c",
                                 "k = 2",
                                 "about 95 %",
                                 "GUM",
                                 "guard band w = U",
                                 "ILAC-G8",
                                 "as found",
                                 "as left",
                                 "conditional fail",
                                 "conditional pass",
                                 "Results of TT-101",
                                 "Results of TT-102: fail",
                                 "Ratio L/U",
                                 "5.6",
                                 "Deviation of TT-101",
                                 "Deviation of TT-102",
                                 "t_ref",
                                 "Fitted coefficients of TT-101 (cvd)",
                                 "r0",
                                 "residual",
                                 "Calibrated by",
                                 "Approved by",
                                 "name, signature, date"}) {
            QVERIFY2(flat.contains(QString::fromUtf8(want)), want);
        }
        // Each figure of the results table, as the command line shows it.
        for (const CalibrationCell& cell : c.results.cells) {
            for (const std::string* figure : {&cell.tRefText, &cell.meanText, &cell.tUutText, &cell.errorText,
                                              &cell.expandedText, &cell.limitText}) {
                QVERIFY2(flat.contains(QString::fromStdString(*figure)), figure->c_str());
            }
        }
        for (int i = 1; i <= pages; ++i) {
            QVERIFY2(flat.contains(QStringLiteral("page %1 of %2").arg(i).arg(pages)), qPrintable(QString::number(i)));
        }
    }

    void simpleRuleIsSaidInWords() {
        std::string text = DataFile("example.toml");
        text.replace(text.find("decision = \"guard-band\""), 23, "decision = \"simple\"");
        const Calibrated c = CalibratedRun(text);
        const auto pdfText = PdfText(CertificatePdf({c.run, c.results, c.profiles, {}}));
        if (!pdfText) QSKIP("pdftotext (poppler-utils) is not installed");
        const QString flat = pdfText->simplified();
        QVERIFY(flat.contains(QStringLiteral("simple acceptance")));
        QVERIFY(!flat.contains(QStringLiteral("guard band")));
        QVERIFY(!flat.contains(QStringLiteral("Fitted coefficients")));
    }

    // A title and a procedure far longer than a page wrap and go on over
    // the pages, every word of them kept in order, each page numbered.
    void longTextsWrapOverPagesWithNothingLost() {
        std::string procedure, title;
        for (int i = 0; i < 1500; ++i) procedure += "step" + std::to_string(i) + (i % 40 == 39 ? "\\n" : " ");
        for (int i = 0; i < 60; ++i) title += "title" + std::to_string(i) + " ";
        // One word longer than a line.
        procedure += std::string(300, 'x');
        std::string text = DataFile("example.toml");
        const std::size_t line = text.find("title = ");
        text.replace(line, text.find('\n', line) - line,
                     "procedure = \"" + procedure + "\"\ntitle = \"" + title + "\"");
        const Calibrated c = CalibratedRun(text);
        const auto pdfText = PdfText(CertificatePdf({c.run, c.results, c.profiles, {}}));
        if (!pdfText) QSKIP("pdftotext (poppler-utils) is not installed");
        const QString flat = pdfText->simplified();
        qsizetype from = 0;
        for (int i = 0; i < 1500; ++i) {
            const qsizetype at = flat.indexOf(QStringLiteral("step%1 ").arg(i), from);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("step%1").arg(i)));
            from = at;
        }
        for (int i = 0; i < 60; ++i) QVERIFY(flat.contains(QStringLiteral("title%1 ").arg(i)));
        QString joined = *pdfText;
        joined.remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY(joined.contains(QString(300, QLatin1Char('x'))));
        const int pages =
            static_cast<int>(pdfText->count(QLatin1Char('\f'))) + (pdfText->endsWith(QLatin1Char('\f')) ? 0 : 1);
        QVERIFY(pages >= 4);
        for (int i = 1; i <= pages; ++i) QVERIFY(flat.contains(QStringLiteral("page %1 of %2").arg(i).arg(pages)));
    }

    // Written all or nothing: a folder that does not exist leaves nothing.
    void certificateIsWrittenAllOrNothing() {
        const Calibrated c = CalibratedRun(DataFile("example.toml"));
        QTemporaryDir dir;
        const std::string good = dir.filePath(QStringLiteral("c.pdf")).toStdString();
        WriteCertificate(good, {c.run, c.results, c.profiles, {}});
        const FileText back = ReadTextFile(good);
        QVERIFY(back.text && back.text->starts_with("%PDF-"));
        const std::string bad = dir.filePath(QStringLiteral("no/such/c.pdf")).toStdString();
        QVERIFY_THROWS_EXCEPTION(UserFileError, WriteCertificate(bad, {c.run, c.results, c.profiles, {}}));
    }
};

QTEST_MAIN(ReportTest)
#include "report_test.moc"
