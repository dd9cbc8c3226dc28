// tarvik: the desktop program.
#include "ui/app/tarvik_app.h"

#include "tarvik_version.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

// Shared by the help text and the usage error. It ends in a newline of its own, so the extra one
// in PrintHelp leaves a blank line after it.
const char kUsageLine[] = "usage: tarvik [--demo] [--no-splash] [--instance=NAME] [FILE.cla]\n";

void PrintHelp()
{
    std::printf("%s\n"
                "Tarvik's window: a game-server browser and clan manager for Quake,\n"
                "QuakeWorld and Hexen II.\n\n"
                "options:\n"
                "  FILE.cla         open this clan file (a file:// URL is taken too); when\n"
                "                   Tarvik already runs, that window opens it instead\n"
                "  --demo           the demo: simulated servers on this machine and a demo\n"
                "                   clan, with settings and files in a temporary folder\n"
                "  --no-splash      start without the splash window\n"
                "  --instance=NAME  one window per NAME (default \"tarvik\"): a second start\n"
                "                   with the same NAME brings the first window forward\n"
                "  -h, --help       print this help\n"
                "  --version        print the version\n\n"
                "Exit status: 0 success, 1 failure to start, 2 usage error.\n",
                kUsageLine);
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before QApplication exists, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        // The first match wins: "--version --help" prints the version. Other arguments are passed
        // over here, so a wrong option before --help doesn't stop the help.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintHelp();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tarvik %s\n", TARVIK_VERSION);
            return 0;
        }
    }
    // Must exist before the arguments are parsed, as they are read back from it. mid(1) below
    // drops the program name.
    QApplication app(argc, argv);
    // The names are set before InitInstance, because Qt classes such as QSettings fall back on
    // them when given none of their own.
    QApplication::setApplicationName(QStringLiteral("Tarvik"));
    QApplication::setApplicationVersion(QStringLiteral(TARVIK_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
    QApplication::setDesktopFileName(QStringLiteral("tarvik"));
    const tarvik::ui::StartOptions options = tarvik::ui::ParseStartOptions(app.arguments().mid(1));
    if (options.error) {
        std::fprintf(stderr, "tarvik: %s\n%s", qPrintable(options.errorText), kUsageLine);
        // Leaves before TarvikApp is made, so a usage error opens no window.
        return 2;
    }
    // Declared after app and therefore destroyed before it, while Qt is still up.
    tarvik::ui::TarvikApp tarvikApp;
    if (!tarvikApp.InitInstance(options))
        return 1;
    const int code = app.exec();
    // Runs once the event loop has ended and before the destructors. A failed InitInstance returns
    // 1 without coming here.
    tarvikApp.ExitInstance();
    return code;
}
