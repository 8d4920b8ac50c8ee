/*
 * Reads the program's arguments into a CommandLine: text to print for help or version, a usage
 * error with kUsageExitStatus, or the start options. Help, version and a table of the program's
 * options go to a QCommandLineParser. Each table entry pairs an option with a function that checks
 * its value and writes it into StartOptions. The checks run in this order: parse errors, help,
 * version, positional arguments, then each table entry, and the first fault ends the reading.
 */
#include "window/commandline.h"

#include "link/mscom.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("CommandLine", text);
}

// One option of the program and how it sets the start options: the returned text is a usage
// error (empty when all is well). A flag is given an empty value.
struct OptionEntry
{
    QCommandLineOption option;
    std::function<QString(const QString &value, StartOptions &options)> take;
};

QString takePort(const QString &value, StartOptions &options)
{
    bool ok = false;
    // The value is trimmed and read in base 10: " 3 " gives 3, while "0x3" or "three" fails.
    const int port = value.trimmed().toInt(&ok, 10);
    // The message quotes the value as typed, untrimmed.
    if (!ok || port < MSCom::kFirstPort || port > MSCom::kLastPort)
        return translated("--port takes a port number from %1 to %2, not \"%3\".")
            .arg(MSCom::kFirstPort)
            .arg(MSCom::kLastPort)
            .arg(value);
    options.port = port;
    return {};
}

std::vector<OptionEntry> optionTable()
{
    // The order here is both the order of the help listing after -h and -v and the order in which
    // values are checked, so the first faulty option in this order is the one reported.
    std::vector<OptionEntry> table;
    table.push_back({QCommandLineOption(QStringLiteral("port"),
                                        translated("Choose port N (1 to 8) in the port list."),
                                        QStringLiteral("N")),
                     takePort});
    // This option has no value name, so it is a flag; it takes no value and its function is handed
    // an empty string.
    table.push_back({QCommandLineOption(QStringLiteral("connect"),
                                        translated("Press Connect once the window is shown.")),
                     [](const QString &, StartOptions &options) {
                         options.connect = true;
                         return QString();
                     }});
    table.push_back({QCommandLineOption(QStringLiteral("datalog"),
                                        translated("Log the live values to FILE (CSV) from the "
                                                   "first frame the window accepts."),
                                        QStringLiteral("FILE")),
                     [](const QString &value, StartOptions &options) {
                         // An empty value is refused as a usage error rather than taken as a file
                         // name.
                         if (value.isEmpty())
                             return translated("--datalog takes a file name.");
                         options.datalog = value;
                         return QString();
                     }});
    table.push_back({QCommandLineOption(QStringLiteral("capture"),
                                        translated("Record every block received and every frame "
                                                   "sent to FILE, with their times."),
                                        QStringLiteral("FILE")),
                     [](const QString &value, StartOptions &options) {
                         if (value.isEmpty())
                             return translated("--capture takes a file name.");
                         options.capture = value;
                         return QString();
                     }});
    return table;
}

// "-h, --help", "--port <N>".
QString optionNames(const QCommandLineOption &option)
{
    QStringList names;
    for (const QString &name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        text += QStringLiteral(" <%1>").arg(option.valueName());
    return text;
}

QString helpText(const QString &program, const QString &description,
                 const std::vector<QCommandLineOption> &options)
{
    // The widest names column sets the padding: "--capture <FILE>" has 16 characters, so "-h,
    // --help" gets 6 spaces and every description starts in one column.
    qsizetype width = 0;
    for (const QCommandLineOption &option : options)
        width = std::max(width, optionNames(option).size());
    QString text = translated("Usage: %1 [options]\n%2\n\nOptions:\n").arg(program, description);
    for (const QCommandLineOption &option : options)
        text += QStringLiteral("  %1  %2\n")
                    .arg(optionNames(option).leftJustified(width), option.description());
    return text;
}

QString usageError(const QString &program, const QString &what)
{
    // %1 appears twice and both places take the program name; %2 takes the reason.
    return translated("%1: %2\nTry '%1 --help' for more information.\n").arg(program, what);
}

} // namespace

CommandLine readCommandLine(const QStringList &arguments)
{
    const QString program = QCoreApplication::applicationName();
    const QString description = translated(
        "Orvane, the calibration tool for the engine control unit of a gas-fuel conversion kit.");
    // Qt's own help options would offer Qt's options too, which the program does not take.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  translated("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     translated("Show the version and end."));
    const std::vector<OptionEntry> table = optionTable();
    // Help and version head the list, so they come first in the help text.
    std::vector<QCommandLineOption> known{help, version};
    for (const OptionEntry &entry : table)
        known.push_back(entry.option);
    QCommandLineParser parser;
    for (const QCommandLineOption &option : known)
        parser.addOption(option);

    CommandLine result;
    // parse() reports unknown options and missing values as false instead of ending the program,
    // so they become usage errors here.
    if (!parser.parse(arguments)) {
        result.exitCode = kUsageExitStatus;
        result.error = usageError(program, parser.errorText());
        return result;
    }
    // Help is checked before version, positional arguments and option values: "--help --port 99"
    // still prints the help.
    if (parser.isSet(help)) {
        result.output = helpText(program, description, known);
        return result;
    }
    if (parser.isSet(version)) {
        result.output =
            QStringLiteral("%1 %2\n").arg(program, QCoreApplication::applicationVersion());
        return result;
    }
    // Only the first extra argument is named.
    if (!parser.positionalArguments().isEmpty()) {
        result.exitCode = kUsageExitStatus;
        result.error = usageError(program, translated("unexpected argument \"%1\".")
                                               .arg(parser.positionalArguments().constFirst()));
        return result;
    }
    StartOptions options;
    for (const OptionEntry &entry : table) {
        if (!parser.isSet(entry.option))
            continue;
        // Each table entry has one name, so this is the name typed after "--".
        const QString name = entry.option.names().constFirst();
        const QStringList values = parser.values(entry.option);
        // A repeated option such as "--port 1 --port 2" is an error; the last one does not win.
        if (values.size() > 1) {
            result.exitCode = kUsageExitStatus;
            result.error =
                usageError(program, translated("--%1 is given more than once.").arg(name));
            return result;
        }
        const QString why = entry.take(values.isEmpty() ? QString() : values.constFirst(), options);
        if (!why.isEmpty()) {
            result.exitCode = kUsageExitStatus;
            result.error = usageError(program, why);
            return result;
        }
    }
    // The options are filled in only when every entry was accepted; any error returns before this.
    result.options = options;
    return result;
}
