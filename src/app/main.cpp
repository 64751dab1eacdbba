// Start-up: creates the main window and shows it; the program ends when the
// main window is closed.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "app/frm_temp_view.h"
#include "app/layout_report.h"
#include "app/sensors_window.h"
#include "version.h"

namespace {

constexpr const char* kHelp =
    "Usage: quelvarin [--help | --version]\n"
    "Opens the Quelvarin calculator window: thermocouple EMF and platinum RTD\n"
    "resistance to and from temperature (ITS-90). quelvarin-cli converts from\n"
    "the command line.\n";

// Prints a text that needs no window; a failed write is a failure.
int PrintAndExit(const char* text) {
    std::fputs(text, stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "quelvarin: cannot write output: %s\n", std::strerror(errno));
    return 3;
}

bool HaveDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;  // the caller chose a platform
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

void NoDisplay(const char* program) {
    std::fprintf(stderr, "quelvarin: no display found; start it under Xvfb with: xvfb-run %s\n", program);
}

// While the toolkit connects to the display, its messages wait here: a
// display that does not answer ends the program with the hint above instead
// of an abort, and otherwise they go out as they came.
const char* gProgram = "quelvarin";
QtMessageHandler gPrevious = nullptr;
std::unique_ptr<QStringList> gHeld;

void HoldMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        NoDisplay(gProgram);
        std::_Exit(1);
    }
    gHeld->append(message);
    (void)context;
}

// A sensors file with one profile of each kind, for the screenshot.
constexpr const char* kSampleSensors = R"(# Calibrated sensors of the temperature laboratory.

[[sensor]]
name = "PRT 4711"
kind = "cvd"
certificate = "Cal lab 17, certificate 2024-0815, 15 Aug 2024"
r0 = 100.0123
alpha = 0.0038506
delta = 1.4985
beta = 0.1086

[[sensor]]
name = "SPRT 5187"
kind = "its90"
certificate = "NMI, certificate T-1234, 2 Nov 2023"
rtpw = 25.54327
[[sensor.subrange]]
number = 7
a = -2.982376094e-4
b = -2.347216137e-5
c = 5.058518333e-6

[[sensor]]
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

[[sensor]]
name = "NTC beta 3950"
kind = "beta"
r0 = 10000.0
t0 = 25.0
beta = 3950.0
)";

// The Calibrated Sensors window on the sample file, converting 100 °C.
int SensorsScreenshot(quelvarin::FrmTempView& main, const QString& png) {
    QTemporaryDir folder;
    const QString path = folder.path() + "/sensors.toml";
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(kSampleSensors) < 0 || !file.flush()) {
        return 1;
    }
    file.close();
    auto* window = new quelvarin::SensorsWindow(&main, path, false, [] { return quelvarin::ConversionUnits{}; });
    window->show();
    window->findChild<QComboBox*>("cboDirection")->setCurrentIndex(1);
    window->findChild<QLineEdit*>("txtEntry")->setText("100");
    window->findChild<QPushButton*>("bttConvert")->click();
    QApplication::processEvents();
    return window->grab().save(png) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) return PrintAndExit("quelvarin " QUELVARIN_VERSION "\n");
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return PrintAndExit(kHelp);
    }
    gProgram = argv[0];
    if (!HaveDisplay()) {
        NoDisplay(argv[0]);
        return 1;
    }
    gHeld = std::make_unique<QStringList>();
    gPrevious = qInstallMessageHandler(HoldMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(gPrevious);
    for (const QString& message : *gHeld) std::fprintf(stderr, "%s\n", qPrintable(message));
    gHeld.reset();
    QApplication::setApplicationName("Quelvarin");
    QApplication::setApplicationVersion(QUELVARIN_VERSION);
    QApplication::setDesktopFileName("quelvarin");
    // For runs on a real display: what each window shows cut, as it changes.
    if (qEnvironmentVariableIsSet("QUELVARIN_LAYOUT_REPORT")) quelvarin::StartLayoutReport();

    quelvarin::FrmTempView frmTemp;
    frmTemp.show();

    // --screenshot FILE renders the window to a PNG and exits, and
    // --screenshot-table FILE the reference-table window,
    // --screenshot-sensors FILE the Calibrated Sensors window and
    // --screenshot-loop FILE the Loop Check window (for the README).
    const QStringList args = QApplication::arguments();
    if (const auto at = args.indexOf("--screenshot"); at >= 0 && at + 1 < args.size()) {
        QApplication::processEvents();
        return frmTemp.grab().save(args[at + 1]) ? 0 : 1;
    }
    if (const auto at = args.indexOf("--screenshot-table"); at >= 0 && at + 1 < args.size()) {
        frmTemp.ShowTableWindow();
        QApplication::processEvents();
        return frmTemp.tableWindow()->grab().save(args[at + 1]) ? 0 : 1;
    }
    if (const auto at = args.indexOf("--screenshot-sensors"); at >= 0 && at + 1 < args.size()) {
        return SensorsScreenshot(frmTemp, args[at + 1]);
    }
    // --screenshot-loop FILE: the Loop Check window with an as-found check.
    if (const auto at = args.indexOf("--screenshot-loop"); at >= 0 && at + 1 < args.size()) {
        frmTemp.ShowLoopWindow();
        quelvarin::FrmLoopCheck* loop = frmTemp.loopWindow();
        const std::pair<const char*, const char*> fields[] = {
            {"txtUrv", "500"},       {"txtJunction", "23"}, {"txtPoints", "0,25,50,75,100,75,50,25,0"},
            {"txtLimit", "0.25"},    {"txtTag", "TT-4711"}, {"txtDate", "2024-05-02"},
            {"txtNotes", "as found"}};
        for (const auto& [name, text] : fields) loop->findChild<QLineEdit*>(name)->setText(text);
        const char* measured[] = {"4.004", "8.012", "12.047", "16.02", "21.6", "16.01", "12.03", "7.998", "3.996"};
        auto* grid = loop->findChild<QTableWidget*>("grdLoop");
        for (int row = 0; row < 9; ++row) grid->item(row, 4)->setText(measured[row]);
        QApplication::processEvents();
        return loop->grab().save(args[at + 1]) ? 0 : 1;
    }
    return QApplication::exec();
}
