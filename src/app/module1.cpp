// Start-up: creates the main window and shows it; the program ends when the
// main window is closed.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QImage>

#include "app/frm_temp_view.h"

namespace {

bool HaveDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;  // the caller chose a platform
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
    if (!HaveDisplay()) {
        std::fprintf(stderr, "quelvarin: no display found; start it under Xvfb with: xvfb-run %s\n", argv[0]);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quelvarin");
    QApplication::setApplicationVersion("1.0.0");
    QApplication::setDesktopFileName("quelvarin");

    quelvarin::FrmTempView frmTemp;
    frmTemp.show();

    // --screenshot FILE renders the window to a PNG and exits (for the README).
    const QStringList args = QApplication::arguments();
    if (const auto at = args.indexOf("--screenshot"); at >= 0 && at + 1 < args.size()) {
        QApplication::processEvents();
        return frmTemp.grab().save(args[at + 1]) ? 0 : 1;
    }
    return QApplication::exec();
}
