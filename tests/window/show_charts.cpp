// The calibration window as the program shows it, with the chart window beside it, for the
// README's screenshot (scripts/screenshot.sh --charts) and the CPU figure of the charts
// (scripts/measure-live.sh --charts) until the program's View menu opens the charts. A tool of
// the test suite.
//
//   show_charts                  both windows; the charts follow the live values
//   show_charts --datalog FILE   the charts show a datalog instead
//
// Ends when the calibration window is closed.

#include "host/controlloader.h"
#include "workshop/chartwindow.h"
#include "workshop/mainwindow.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane"));
    const QStringList args = QApplication::arguments();
    QString datalog;
    if (args.size() == 3 && args[1] == QStringLiteral("--datalog")) {
        datalog = args[2];
    } else if (args.size() != 1) {
        std::fprintf(stderr, "usage: show_charts [--datalog FILE]\n");
        return 2;
    }

    ControlLoader controls;
    QString error;
    if (!controls.load(&error)) {
        std::fprintf(stderr, "show_charts: %s\n", qPrintable(error));
        return 1;
    }
    MainWindow window(controls);
    if (!window.isReady()) {
        std::fprintf(stderr, "show_charts: %s\n", qPrintable(window.loadError()));
        return 1;
    }
    window.show();
    ChartWindow charts(window);
    if (!datalog.isEmpty() && !charts.openDatalog(datalog, &error)) {
        std::fprintf(stderr, "show_charts: %s\n", qPrintable(error));
        return 1;
    }
    charts.showAndRaise();
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    return QApplication::exec();
}
