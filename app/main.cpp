#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "window/commandline.h"
#include "window/help.h"
#include "window/mainwindow.h"
#include "window/workshoptools.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("orvane"));
    QCoreApplication::setApplicationVersion(orvaneVersion());

    // Read before the application starts: --help, --version and a usage error need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = readCommandLine(arguments);
    if (!commandLine.options) {
        std::fputs(commandLine.output.toLocal8Bit().constData(), stdout);
        std::fputs(commandLine.error.toLocal8Bit().constData(), stderr);
        return commandLine.exitCode;
    }

    QApplication app(argc, argv);

    ControlLoader controls;
    QString error;
    if (!controls.load(&error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Orvane"), error);
        return 1;
    }
    MainWindow window(controls);
    if (!window.isReady()) {
        QMessageBox::critical(nullptr, QStringLiteral("Orvane"), window.loadError());
        return 1;
    }
    WorkshopTools tools(window);
    if (!tools.applyStartOptions(*commandLine.options, &error)) {
        std::fprintf(stderr, "orvane: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    window.applyStartOptions(*commandLine.options);
    window.show();
    return QApplication::exec();
}
