// tarvilreg: registers a control library for the current user, or unregisters it, by calling
// its own DllRegisterServer / DllUnregisterServer.
//
//     tarvilreg [-u] [-s] [LIBRARY]
//
// LIBRARY defaults to libtarvil.so beside this program (the build tree), else the installed one.

#include "binding/binding.h"
#include "binding/location.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>

namespace {

enum Exit { Ok = 0, CallFailed = 1, LoadFailed = 2, NotAServer = 3, Usage = 64 };

void say(const QString &text, FILE *to)
{
    // Appends the newline and converts with qPrintable, so the text goes out in the local 8-bit
    // encoding.
    std::fputs(qPrintable(text + QLatin1Char('\n')), to);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvilreg"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Registers a control library for the current user, or unregisters it."));
    parser.addHelpOption();
    const QCommandLineOption unregisterOption(
        QStringList{QStringLiteral("u"), QStringLiteral("unregister")},
        QStringLiteral("Unregister instead."));
    const QCommandLineOption silentOption(
        QStringList{QStringLiteral("s"), QStringLiteral("silent")},
        QStringLiteral("No message on success."));
    parser.addOption(unregisterOption);
    parser.addOption(silentOption);
    parser.addPositionalArgument(QStringLiteral("library"),
                                 QStringLiteral("The library (default: libtarvil.so beside this "
                                                "program, else the installed one)."),
                                 QStringLiteral("[library]"));
    // parse, unlike process, leaves errors and help to this code, so they get their own exit codes
    // instead of Qt exiting the program.
    if (!parser.parse(QCoreApplication::arguments())) {
        say(parser.errorText(), stderr);
        return Usage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        say(parser.helpText(), stdout);
        return Ok;
    }
    const QStringList args = parser.positionalArguments();
    // Several libraries on the command line are refused as a usage error rather than handling only
    // the first.
    if (args.size() > 1) {
        say(QStringLiteral("tarvilreg: one library at a time"), stderr);
        return Usage;
    }
    const bool unregister = parser.isSet(unregisterOption);
    const bool silent = parser.isSet(silentOption);

    QString path;
    if (args.isEmpty()) {
        const QStringList defaults =
            tarvil::defaultLibraryPaths(QCoreApplication::applicationDirPath());
        const auto found = std::find_if(defaults.begin(), defaults.end(),
                                        [](const QString &p) { return QFileInfo::exists(p); });
        // Neither there: the load below names the first place looked at.
        path = found != defaults.end() ? *found : defaults.first();
    } else {
        // Made absolute because dlopen searches the loader's path for a name without a slash
        // instead of the current directory.
        path = QFileInfo(args.first()).absoluteFilePath();
    }

    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here, with
    // dlerror's text, instead of during the call.
    void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        say(QStringLiteral("tarvilreg: cannot load %1: %2")
                .arg(path, QString::fromLocal8Bit(dlerror())),
            stderr);
        return LoadFailed;
    }
    const char *entry = unregister ? tarvil::kDllUnregisterServer : tarvil::kDllRegisterServer;
    // One function type serves both entry points, since each takes no arguments and returns an
    // HResult.
    const auto call = reinterpret_cast<tarvil::DllRegisterServerFn>(dlsym(library, entry));
    if (!call) {
        say(QStringLiteral("tarvilreg: %1 has no entry point %2")
                .arg(path, QString::fromLatin1(entry)),
            stderr);
        dlclose(library);
        return NotAServer;
    }
    const tarvil::HResult h = call();
    dlclose(library);
    if (tarvil::failed(h)) {
        // The code prints as eight zero-padded hex digits, e.g. 0x1 as 0x00000001, after its
        // description.
        say(QStringLiteral("tarvilreg: %1 in %2 failed: %3 (0x%4)")
                .arg(QString::fromLatin1(entry), path, tarvil::describe(h))
                .arg(static_cast<quint32>(h), 8, 16, QLatin1Char('0')),
            stderr);
        return CallFailed;
    }
    // Silent hides only the success message; failures still go to stderr with their exit codes.
    if (!silent)
        say(QStringLiteral("%1 in %2 succeeded.").arg(QString::fromLatin1(entry), path), stdout);
    return Ok;
}
