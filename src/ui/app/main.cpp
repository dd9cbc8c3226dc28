// tarvik: the desktop program.
#include "ui/app/tarvik_app.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik"));
    QApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
    QApplication::setDesktopFileName(QStringLiteral("tarvik"));
    const tarvik::ui::StartOptions options = tarvik::ui::ParseStartOptions(app.arguments().mid(1));
    if (options.error) {
        std::fprintf(stderr, "tarvik: %s\nusage: tarvik [--demo] [--no-splash] [FILE.cla]\n",
                     qPrintable(options.errorText));
        return 2;
    }
    tarvik::ui::CTarvikApp tarvikApp;
    if (!tarvikApp.InitInstance(options))
        return 1;
    const int code = app.exec();
    tarvikApp.ExitInstance();
    return code;
}
