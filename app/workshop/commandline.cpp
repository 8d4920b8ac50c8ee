/*
 * Turns the program's arguments into a CommandLine. readCommandLine registers help, version and
 * every entry of optionTable with a QCommandLineParser, then passes each given option's value to
 * that entry's take function, which checks the value and fills StartOptions. Options that pass one
 * by one are then checked against each other by combinationProblem, and the files they name are
 * checked on disk by recordingFilesProblem, all before any window opens. The first problem found
 * becomes a usage error with kUsageExitStatus, while help and version fill output and leave the
 * exit code at zero. The help text is built from the same option list, so an option added to the
 * table also shows up in it.
 */
#include "workshop/commandline.h"

#include "headless/jobstatus.h"
#include "link/mscom.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

// The texts of this file, in a translation context lupdate can tell: it tells one only from
// a class.
struct Phrase
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

// One option of the program and how it sets the start options: the returned text is a usage
// error (empty when all is well). A flag is given an empty value.
struct OptionEntry
{
    QCommandLineOption option;
    // Called once for each option that was given, with its single value, or with an empty string
    // for a flag; a non-empty return stops reading, and that text becomes the usage error.
    std::function<QString(const QString &value, StartOptions &options)> take;
};

// Takes only a decimal integer, after trimming spaces, within MSCom's port range: " 3 " gives 3,
// while "3a" or "0x3" fail toInt and are reported with the text exactly as given.
QString takePort(const QString &value, StartOptions &options)
{
    bool ok = false;
    const int port = value.trimmed().toInt(&ok, 10);
    if (!ok || port < MSCom::kFirstPort || port > MSCom::kLastPort)
        return Phrase::tr("--port takes a port number from %1 to %2, not \"%3\".")
            .arg(MSCom::kFirstPort)
            .arg(MSCom::kLastPort)
            .arg(value);
    // Stored only after the range check, so options.port is either unset or inside the range.
    options.port = port;
    return {};
}

// The order of this table is the order of the help lines and the order in which readCommandLine
// takes the options, so when two values are bad, the one earlier here is reported.
std::vector<OptionEntry> optionTable()
{
    std::vector<OptionEntry> table;
    table.push_back({QCommandLineOption(QStringLiteral("port"),
                                        Phrase::tr("Choose port N (1 to 8) in the port list."),
                                        QStringLiteral("N")),
                     takePort});
    table.push_back({QCommandLineOption(QStringLiteral("connect"),
                                        Phrase::tr("Press Connect once the window is shown.")),
                     [](const QString &, StartOptions &options) {
                         options.connect = true;
                         return QString();
                     }});
    table.push_back({QCommandLineOption(QStringLiteral("datalog"),
                                        Phrase::tr("Log the live values to FILE (CSV) from the "
                                                   "first frame the window accepts."),
                                        QStringLiteral("FILE")),
                     [](const QString &value, StartOptions &options) {
                         // Only an empty value is refused here; whether the file can be written is
                         // judged later by recordingFilesProblem.
                         if (value.isEmpty())
                             return Phrase::tr("--datalog takes a file name.");
                         options.datalog = value;
                         return QString();
                     }});
    table.push_back({QCommandLineOption(QStringLiteral("capture"),
                                        Phrase::tr("Record every block received and every frame "
                                                   "sent to FILE, with their times."),
                                        QStringLiteral("FILE")),
                     [](const QString &value, StartOptions &options) {
                         if (value.isEmpty())
                             return Phrase::tr("--capture takes a file name.");
                         options.capture = value;
                         return QString();
                     }});
    table.push_back({QCommandLineOption(QStringLiteral("overwrite"),
                                        Phrase::tr("Replace the files of --datalog, --capture "
                                                   "and --save when they exist; without it an "
                                                   "existing file stops the program.")),
                     [](const QString &, StartOptions &options) {
                         options.overwrite = true;
                         return QString();
                     }});
    table.push_back({QCommandLineOption(QStringLiteral("save"),
                                        Phrase::tr("Without a window: connect, save the ECU's "
                                                   "calibration as it reports it to FILE, and "
                                                   "end."),
                                        QStringLiteral("FILE")),
                     [](const QString &value, StartOptions &options) {
                         if (value.isEmpty())
                             return Phrase::tr("--save takes a file name.");
                         options.save = value;
                         return QString();
                     }});
    table.push_back({QCommandLineOption(QStringLiteral("restore"),
                                        Phrase::tr("Without a window: connect, give the ECU the "
                                                   "values of the calibration FILE as the "
                                                   "window's restore does, check that it reports "
                                                   "each of them, and end."),
                                        QStringLiteral("FILE")),
                     [](const QString &value, StartOptions &options) {
                         if (value.isEmpty())
                             return Phrase::tr("--restore takes a file name.");
                         options.restore = value;
                         return QString();
                     }});
    table.push_back({QCommandLineOption(QStringLiteral("write"),
                                        Phrase::tr("With --restore: once every value is "
                                                   "verified, send Write so that the ECU stores "
                                                   "them.")),
                     [](const QString &, StartOptions &options) {
                         options.write = true;
                         return QString();
                     }});
    table.push_back({QCommandLineOption(QStringLiteral("job"),
                                        Phrase::tr("Record the work in the job of the vehicle "
                                                   "with this plate, opened if none is open "
                                                   "today."),
                                        QStringLiteral("PLATE")),
                     [](const QString &value, StartOptions &options) {
                         // Only the plate and the jobs store are trimmed before they are stored;
                         // file names keep any spaces exactly as given.
                         if (value.trimmed().isEmpty())
                             return Phrase::tr("--job takes the vehicle's plate.");
                         options.job = value.trimmed();
                         return QString();
                     }});
    table.push_back({QCommandLineOption(QStringLiteral("jobs-db"),
                                        Phrase::tr("Keep the jobs in this store instead of the "
                                                   "settings' one: a SQLite file, or "
                                                   "postgresql://user@host:port/database (the "
                                                   "password from ~/.pgpass or PGPASSWORD)."),
                                        QStringLiteral("URL")),
                     [](const QString &value, StartOptions &options) {
                         // A value of spaces alone is refused, and what remains after trimming is
                         // stored, with no check of the file or address itself.
                         if (value.trimmed().isEmpty())
                             return Phrase::tr("--jobs-db takes a file name or a "
                                               "postgresql:// address.");
                         options.jobsDatabase = value.trimmed();
                         return QString();
                     }});
    table.push_back({QCommandLineOption(QStringLiteral("report"),
                                        Phrase::tr("With --job, without a window: connect, "
                                                   "identify the ECU, do what --save or "
                                                   "--restore ask, and write the job's "
                                                   "installation report (PDF) to FILE."),
                                        QStringLiteral("FILE")),
                     [](const QString &value, StartOptions &options) {
                         if (value.isEmpty())
                             return Phrase::tr("--report takes a file name.");
                         options.report = value;
                         return QString();
                     }});
    table.push_back({QCommandLineOption(QStringLiteral("view"),
                                        Phrase::tr("Show FILE without connecting: a datalog "
                                                   "(CSV) in the chart window, a calibration "
                                                   "file (.orvcal) in a comparison with no ECU. "
                                                   "Goes with no other option."),
                                        QStringLiteral("FILE")),
                     [](const QString &value, StartOptions &options) {
                         // That --view excludes every other option is checked in
                         // combinationProblem, and that the file exists in recordingFilesProblem,
                         // not here.
                         if (value.isEmpty())
                             return Phrase::tr("--view takes a file name.");
                         options.view = value;
                         return QString();
                     }});
    table.push_back({QCommandLineOption(QStringLiteral("quiet"),
                                        Phrase::tr("With --save, --restore or --report: print "
                                                   "only the errors, not a line per step.")),
                     [](const QString &, StartOptions &options) {
                         options.quiet = true;
                         return QString();
                     }});
    return table;
}

// Where a name leads: through its symbolic links (dangling ones too, as writing would create
// their target), in its folder's canonical form, so that every spelling of a file is one text.
QString resolvedPath(const QString &path)
{
    // Made absolute first, so a relative name and its absolute spelling resolve to the same text.
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    // A loop of links ends somewhere; the kernel gives up after as many.
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops)
        info = QFileInfo(info.symLinkTarget());
    // Only the folder is made canonical, because canonicalFilePath is empty for a file that does
    // not exist yet; when even the folder is missing, cleanPath still folds "." and "..", so
    // "/tmp/x/../a.csv" becomes "/tmp/a.csv".
    QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(info.absolutePath());
    return QDir(folder).filePath(info.fileName());
}

// True when both names reach one existing file, matched by device and inode; when either name
// cannot be stat-ed, as with a file still to be created, it falls back to comparing their resolved
// texts.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa
    {
    };
    struct stat sb
    {
    };
    // Hard links too: the same inode.
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Reached when at least one name is missing, so two different spellings of one file that does
    // not exist yet still count as the same file.
    return resolvedPath(a) == resolvedPath(b);
}

// Why the file of --`option` cannot be written as asked, or empty.
QString recordingFileProblem(const QString &option, const QString &path, bool overwrite)
{
    const QString shown = QDir::toNativeSeparators(path);
    struct stat st
    {
    };
    // stat follows links, so a link to a folder is refused as a folder, and a link to a pipe is
    // accepted like the pipe itself.
    const bool found = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (found && S_ISDIR(st.st_mode))
        return Phrase::tr("--%1: %2 is a folder, not a file.").arg(option, shown);
    // A pipe or a terminal is written to; nothing in it is lost.
    if (found && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))
        return {};
    // A link that leads nowhere counts too: writing would make what it names.
    if ((found || QFileInfo(path).isSymLink()) && !overwrite)
        return Phrase::tr("--%1: %2 already exists; give --overwrite to replace it.")
            .arg(option, shown);
    // A name that is missing is accepted, and so is an existing file when --overwrite is given.
    return {};
}

// Why the file of --save or --report cannot be written as asked, or empty. It is written beside
// and renamed over the name: only a regular file is replaced, and an earlier one only when asked.
QString saveFileProblem(const QString &option, const QString &path, bool overwrite)
{
    const QString shown = QDir::toNativeSeparators(path);
    struct stat st
    {
    };
    const bool found = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (found && S_ISDIR(st.st_mode))
        return Phrase::tr("--%1: %2 is a folder, not a file.").arg(option, shown);
    // Unlike recordingFileProblem, this refuses a pipe or a device even with --overwrite.
    if (found && !S_ISREG(st.st_mode))
        return Phrase::tr("--%1: %2 is not a regular file; it is written to one only.")
            .arg(option, shown);
    // A dangling link is refused here as well, unless --overwrite is given.
    if ((found || QFileInfo(path).isSymLink()) && !overwrite)
        return Phrase::tr("--%1: %2 already exists; give --overwrite to replace it.")
            .arg(option, shown);
    return {};
}

// "-h, --help", "--port <N>".
QString optionNames(const QCommandLineOption &option)
{
    // One-letter names get a single dash and longer names two; the value name, when the option
    // takes one, follows in angle brackets.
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
    // Width of the widest names column, so the descriptions line up: "--restore <FILE>" is 16
    // characters, so "-h, --help" (10) is padded with six spaces.
    qsizetype width = 0;
    for (const QCommandLineOption &option : options)
        width = std::max(width, optionNames(option).size());
    QString text = Phrase::tr("Usage: %1 [options]\n%2\n\nOptions:\n").arg(program, description);
    for (const QCommandLineOption &option : options)
        text += QStringLiteral("  %1  %2\n")
                    .arg(optionNames(option).leftJustified(width), option.description());
    text += Phrase::tr("\nExit status (with --save, --restore or --report):\n");
    // The numbers come from JobStatus and kUsageExitStatus themselves, so the listed codes follow
    // those constants; the timeout uses integer division, so 2500 ms would read as 2 s.
    const std::pair<int, QString> statuses[] = {
        {static_cast<int>(JobStatus::Done), Phrase::tr("done")},
        {kUsageExitStatus, Phrase::tr("the command line is wrong")},
        {static_cast<int>(JobStatus::NoAnswer),
         Phrase::tr("the port cannot be opened, or the ECU does not answer within %1 s")
             .arg(kAnswerTimeMs / 1000)},
        {static_cast<int>(JobStatus::FileRefused),
         Phrase::tr("the file is refused (damaged, another format or version, another model), "
                    "or cannot be written")},
        {static_cast<int>(JobStatus::NotVerified),
         Phrase::tr("verification failed: the ECU does not report every value, or some "
                    "settings were left as it holds them")},
        {static_cast<int>(JobStatus::LinkLost), Phrase::tr("the link was lost during the job")},
    };
    for (const auto &[status, meaning] : statuses)
        text += QStringLiteral("  %1  %2\n").arg(status).arg(meaning);
    return text;
}

// Why the options given do not go together, or empty.
QString combinationProblem(const StartOptions &options)
{
    // The rules are tried in order and the first one that fails is the only one reported.
    if (options.view) {
        // A file is looked at without a link: nothing else of a run applies to it.
        if (options.port || options.connect || options.datalog || options.capture ||
            options.overwrite || options.save || options.restore || options.write ||
            options.quiet || options.job || options.jobsDatabase || options.report)
            return Phrase::tr("--view goes with no other option: it shows a file without "
                              "connecting.");
    }
    if (options.save && options.restore)
        return Phrase::tr("--save and --restore do not go together; run the program once for "
                          "each.");
    if (options.write && !options.restore)
        return Phrase::tr("--write goes only with --restore.");
    // windowless() is true for --save, --restore or --report, so --quiet with --report alone is
    // accepted.
    if (options.quiet && !options.windowless())
        return Phrase::tr("--quiet goes only with --save, --restore or --report.");
    if (options.report && !options.job)
        return Phrase::tr("--report needs --job PLATE: the report is the job's.");
    // Without --job, --jobs-db is still accepted in a windowless run; with --job, it is always
    // accepted.
    if (options.jobsDatabase && !options.job && !options.windowless())
        return Phrase::tr("--jobs-db goes only with --job.");
    if (options.windowless()) {
        // Names the windowless option in the message, preferring --save, then --restore, then
        // --report: --report with --connect gives "--connect goes only with the window, not with
        // --report."
        const QString job = options.save      ? QStringLiteral("--save")
                            : options.restore ? QStringLiteral("--restore")
                                              : QStringLiteral("--report");
        // Checked in this order, so when both --datalog and --capture are given, only --datalog is
        // named.
        for (const auto &[given, name] :
             {std::pair{options.connect, QStringLiteral("--connect")},
              std::pair{options.datalog.has_value(), QStringLiteral("--datalog")},
              std::pair{options.capture.has_value(), QStringLiteral("--capture")}})
            if (given)
                return Phrase::tr("%1 goes only with the window, not with %2.").arg(name, job);
    }
    return {};
}

// The program name fills both %1 places: for a program "x" and the text "bad", this gives "x: bad"
// and then "Try 'x --help' for more information.", each line ending in a newline.
QString usageError(const QString &program, const QString &what)
{
    return Phrase::tr("%1: %2\nTry '%1 --help' for more information.\n").arg(program, what);
}

} // namespace

QString recordingFilesProblem(const StartOptions &options)
{
    // The file to view must exist and must not be a folder; its content is not looked at here.
    if (options.view) {
        const QString shown = QDir::toNativeSeparators(*options.view);
        struct stat st
        {
        };
        // The reason comes from errno after the failed stat, turned into the system's message in
        // the local encoding.
        if (::stat(QFile::encodeName(*options.view).constData(), &st) != 0)
            return Phrase::tr("--view: %1: %2.")
                .arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
        if (S_ISDIR(st.st_mode))
            return Phrase::tr("--view: %1 is a folder, not a file.").arg(shown);
    }
    // The report file is checked before the save file, so an existing report file is reported even
    // when the save file has a problem too.
    if (options.report) {
        if (QString why =
                saveFileProblem(QStringLiteral("report"), *options.report, options.overwrite);
            !why.isEmpty())
            return why;
        if (options.save && sameFile(*options.save, *options.report))
            return Phrase::tr("--save and --report name the same file (%1); each needs its own.")
                .arg(QDir::toNativeSeparators(*options.report));
    }
    // When --save is given, its check ends the function, and --datalog and --capture are not
    // looked at; within readCommandLine, combinationProblem has already refused them in a
    // windowless run.
    if (options.save)
        return saveFileProblem(QStringLiteral("save"), *options.save, options.overwrite);
    // The same-file check comes before the existence checks, so two names for one file are
    // reported as such rather than as an existing file.
    if (options.datalog && options.capture && sameFile(*options.datalog, *options.capture))
        return Phrase::tr("--datalog and --capture name the same file (%1); each needs its own.")
            .arg(QDir::toNativeSeparators(*options.capture));
    // --datalog is checked before --capture, and only options that were given are looked at.
    for (const auto &[option, path] : {std::pair{QStringLiteral("datalog"), options.datalog},
                                       std::pair{QStringLiteral("capture"), options.capture}}) {
        if (!path)
            continue;
        if (QString why = recordingFileProblem(option, *path, options.overwrite); !why.isEmpty())
            return why;
    }
    return {};
}

CommandLine readCommandLine(const QStringList &arguments)
{
    // The name shown in messages is the application's name, not the first argument.
    const QString program = QCoreApplication::applicationName();
    const QString description = Phrase::tr(
        "Orvane, the calibration tool for the engine control unit of a gas-fuel conversion kit.");
    // Qt's own help options would offer Qt's options too, which the program does not take.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  Phrase::tr("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     Phrase::tr("Show the version and end."));
    // Built once, so the options given to the parser are the same objects that are later looked up
    // with isSet and values.
    const std::vector<OptionEntry> table = optionTable();
    // Help and version come first, so they head the help text.
    std::vector<QCommandLineOption> known{help, version};
    for (const OptionEntry &entry : table)
        known.push_back(entry.option);
    QCommandLineParser parser;
    for (const QCommandLineOption &option : known)
        parser.addOption(option);

    CommandLine result;
    // Fails on an unknown option or a missing value, before any help or version request is looked
    // at.
    if (!parser.parse(arguments)) {
        result.exitCode = kUsageExitStatus;
        result.error = usageError(program, parser.errorText());
        return result;
    }
    // Help wins over every later check: "--help --port 99" prints help, while "--help --bogus"
    // already failed to parse above.
    if (parser.isSet(help)) {
        result.output = helpText(program, description, known);
        return result;
    }
    if (parser.isSet(version)) {
        result.output =
            QStringLiteral("%1 %2\n").arg(program, QCoreApplication::applicationVersion());
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.exitCode = kUsageExitStatus;
        result.error = usageError(program, Phrase::tr("unexpected argument \"%1\".")
                                               .arg(parser.positionalArguments().constFirst()));
        return result;
    }
    StartOptions options;
    for (const OptionEntry &entry : table) {
        if (!parser.isSet(entry.option))
            continue;
        // Each table option has a single name, so this is the name written after "--".
        const QString name = entry.option.names().constFirst();
        const QStringList values = parser.values(entry.option);
        // "--port 1 --port 2" gives two values and is refused, since take keeps only one; a flag
        // has no value, so it reaches take with an empty string.
        if (values.size() > 1) {
            result.exitCode = kUsageExitStatus;
            result.error =
                usageError(program, Phrase::tr("--%1 is given more than once.").arg(name));
            return result;
        }
        const QString why = entry.take(values.isEmpty() ? QString() : values.constFirst(), options);
        if (!why.isEmpty()) {
            result.exitCode = kUsageExitStatus;
            result.error = usageError(program, why);
            return result;
        }
    }
    // Runs only after every value has been taken, because the rules read several options at once.
    if (const QString why = combinationProblem(options); !why.isEmpty()) {
        result.exitCode = kUsageExitStatus;
        result.error = usageError(program, why);
        return result;
    }
    // Checked before the window opens, so that a script learns at once, with no display.
    if (const QString why = recordingFilesProblem(options); !why.isEmpty()) {
        result.exitCode = kUsageExitStatus;
        result.error = usageError(program, why);
        return result;
    }
    // options is set only on success, so a caller can tell a run from an immediate end by whether
    // it holds a value.
    result.options = options;
    return result;
}
