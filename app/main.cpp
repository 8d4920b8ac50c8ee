#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "workshop/commandline.h"
#include "workshop/help.h"
#include "workshop/mainwindow.h"
#include "workshop/messageboxsink.h"
#include "workshop/signalwatcher.h"
#include "workshop/workshoptools.h"

#include <QApplication>
#include <QMessageBox>

#include <csignal>
#include <cstdio>

namespace {

// The window's run, to its end. `endedBy` tells the signal that ended it (0: none).
int runWindow(int &argc, char *argv[], const StartOptions &options, int *endedBy)
{
    QApplication app(argc, argv);

    ControlLoader controls;
    QString error;
    if (!controls.load(&error)) {
        makeMessageBox(QMessageBox::Critical, QStringLiteral("Orvane"), error, QMessageBox::Ok,
                       nullptr)
            ->exec();
        return 1;
    }
    MainWindow window(controls);
    if (!window.isReady()) {
        makeMessageBox(QMessageBox::Critical, QStringLiteral("Orvane"), window.loadError(),
                       QMessageBox::Ok, nullptr)
            ->exec();
        return 1;
    }
    WorkshopTools tools(window);
    if (!tools.applyStartOptions(options, &error)) {
        std::fprintf(stderr, "orvane: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // From here on a port may be open: an ending signal closes it as the window's close does.
    // Before, the signal's own action ends the program, with nothing to close.
    SignalWatcher endingSignals;
    endWindowOnSignal(endingSignals, window, [](const QString &line) {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    });
    window.applyStartOptions(options);
    window.show();
    const int status = QApplication::exec();
    *endedBy = endingSignals.caught();
    return status;
}

} // namespace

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

    int endedBy = 0;
    const int status = runWindow(argc, argv, *commandLine.options, &endedBy);
    if (endedBy != 0) {
        // Everything is closed and written: the program ends as the signal ends it, so that
        // whoever sent it (a shell, a service manager) learns so.
        std::fflush(nullptr);
        std::signal(endedBy, SIG_DFL);
        std::raise(endedBy);
    }
    return status;
}
