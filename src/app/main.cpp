// Start-up: creates the main window and shows it; the program ends when the
// main window is closed.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTableWidget>

#include "app/frm_temp_view.h"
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

    quelvarin::FrmTempView frmTemp;
    frmTemp.show();

    // --screenshot FILE renders the window to a PNG and exits, and
    // --screenshot-table FILE the reference-table window, --screenshot-loop
    // FILE the Loop Check window (for the README).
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
