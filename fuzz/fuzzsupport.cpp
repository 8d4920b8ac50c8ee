#include "fuzzsupport.h"

#include "host/controlloader.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

int g_programWarnings = 0;

// Qt's own chatter (fonts, the offscreen platform) would drown the fuzzer's output; only the
// program's warnings are counted and shown.
void messageFilter(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (text.startsWith(QLatin1String("orvane:"))) {
        ++g_programWarnings;
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt fatal: %s\n", qPrintable(text));
        std::abort();
    }
}

} // namespace

namespace fuzz {

void startApplication(int *argc, char ***argv)
{
    // The application lives as long as the process and is never torn down: libFuzzer ends the
    // process with exit(), when the control library's widgets may already be gone.
    static QApplication *app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(messageFilter);
    static int qtArgc = 1;
    static char *qtArgv[] = {argc && *argc > 0 ? (*argv)[0] : const_cast<char *>("fuzz"), nullptr};
    app = new QApplication(qtArgc, qtArgv);
}

void settle(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "FUZZ FAILURE: %s %s\n", what, qPrintable(detail));
    std::abort();
}

int takeProgramWarnings()
{
    const int n = g_programWarnings;
    g_programWarnings = 0;
    return n;
}

ControlLoader &controls()
{
    // Kept to the end of the process, like the application.
    static auto *loader = new ControlLoader(QStringLiteral(TARVIL_LIBRARY_PATH));
    QString error;
    if (!loader->load(&error))
        fail("the control library does not load", error);
    return *loader;
}

} // namespace fuzz
