// Writes the installation report of the fixture job (an A/F unit with its table, a Write that
// changed two settings, a workshop with its logo) to the PDF named on the command line, for the
// user guide's picture.
#include "workshop/reportfixture.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_report_fixture OUTPUT.pdf\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    if (!dir.isValid() || !fixtures::logoImage().save(logo)) {
        std::fprintf(stderr, "make_report_fixture: the logo could not be written\n");
        return 1;
    }
    QString error;
    if (!writeInstallationReport(fixtures::airFuelReport(logo), QString::fromLocal8Bit(argv[1]),
                                 &error)) {
        std::fprintf(stderr, "make_report_fixture: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
