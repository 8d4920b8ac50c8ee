// The command line: what it asks of the window, and the program's answer to a bad one, run as
// a launcher or a script runs it.

#include "workshop/commandline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Builds an argument list the way the program receives one, with the program's name in argv[0]'s
// slot ahead of the options and each C string decoded as UTF-8; for example args({"--port", "3"})
// gives three entries, and args({}) gives only the name.
QStringList args(std::initializer_list<const char *> list)
{
    QStringList result{QStringLiteral("orvane")};
    for (const char *a : list)
        result << QString::fromUtf8(a);
    return result;
}

} // namespace

// Recording file names are kept exactly as typed, whether the value follows as its own argument or
// is attached with '=', and even when it holds a space; with no options given, both stay unset
// rather than becoming empty strings.
TEST(CommandLine, RecordingFilesAreTakenAsGiven)
{
    const CommandLine line =
        readCommandLine(args({"--datalog", "logs/run 1.csv", "--capture=/tmp/line.txt"}));
    // ASSERT and not EXPECT, because the lines after it dereference options and would crash on an
    // empty optional.
    ASSERT_TRUE(line.options);
    EXPECT_EQ(line.options->datalog, QStringLiteral("logs/run 1.csv"));
    EXPECT_EQ(line.options->capture, QStringLiteral("/tmp/line.txt"));
    const CommandLine none = readCommandLine(args({}));
    ASSERT_TRUE(none.options);
    EXPECT_FALSE(none.options->datalog);
    EXPECT_FALSE(none.options->capture);
}

// Each row either runs, with options present, the expected port and connect flag, and no text
// written, or ends at once with options absent, the given status, and the expected words in the
// output for status 0 or in the error text for any other status.
TEST(CommandLine, OptionsAndUsageErrors)
{
    struct Case
    {
        QStringList arguments;
        std::optional<int> port; // when the program runs
        bool connect;
        int exitCode; // when it ends at once; -1: it runs
        const char *says;
    };
    // Rows worth noting: " 1" is accepted as port 1 despite its leading space; 0 and 9 fall
    // outside 1 to 8; "-h --port 9" still ends with status 0 and help, so help is answered even
    // when a later value is bad; a port given twice is refused even when both values are valid; a
    // bare device path is an unexpected argument.
    const Case cases[] = {
        {args({}), std::nullopt, false, -1, ""},
        {args({"--port", "3"}), 3, false, -1, ""},
        {args({"--port=8", "--connect"}), 8, true, -1, ""},
        {args({"--connect"}), std::nullopt, true, -1, ""},
        {args({"--port", " 1"}), 1, false, -1, ""},
        {args({"--port", "0"}), std::nullopt, false, 2, "--port takes a port number from 1 to 8"},
        {args({"--port", "9"}), std::nullopt, false, 2, "not \"9\""},
        {args({"--port", "COM1"}), std::nullopt, false, 2, "not \"COM1\""},
        {args({"--port", ""}), std::nullopt, false, 2, "not \"\""},
        {args({"--port"}), std::nullopt, false, 2, "Missing value after '--port'"},
        {args({"--port", "1", "--port", "2"}), std::nullopt, false, 2, "more than once"},
        {args({"--bogus"}), std::nullopt, false, 2, "Unknown option 'bogus'"},
        {args({"--datalog", "run.csv"}), std::nullopt, false, -1, ""},
        {args({"--capture", "line.txt", "--port", "2"}), 2, false, -1, ""},
        {args({"--datalog"}), std::nullopt, false, 2, "Missing value after '--datalog'"},
        {args({"--datalog", ""}), std::nullopt, false, 2, "--datalog takes a file name"},
        {args({"--capture"}), std::nullopt, false, 2, "Missing value after '--capture'"},
        {args({"/dev/ttyUSB0"}), std::nullopt, false, 2, "unexpected argument \"/dev/ttyUSB0\""},
        {args({"--version"}), std::nullopt, false, 0, "orvane 1.0.0"},
        {args({"-v"}), std::nullopt, false, 0, "orvane 1.0.0"},
        {args({"--help"}), std::nullopt, false, 0, "--port <N>"},
        {args({"-h", "--port", "9"}), std::nullopt, false, 0, "--connect"},
        {args({"--help"}), std::nullopt, false, 0, "--overwrite"},
        {args({"--overwrite"}), std::nullopt, false, -1, ""},
        {args({"--view"}), std::nullopt, false, 2, "Missing value after '--view'"},
        {args({"--help"}), std::nullopt, false, 0, "--view <FILE>"},
    };
    // As the program names itself; the test program's own name comes back afterwards.
    const QString name = QCoreApplication::applicationName();
    // The expected texts contain the name and version set below, so both are swapped in for the
    // loop; the guard puts the test program's own values back on every way out, including an
    // ASSERT failing inside the loop.
    const QString version = QCoreApplication::applicationVersion();
    const auto restore = qScopeGuard([&] {
        QCoreApplication::setApplicationName(name);
        QCoreApplication::setApplicationVersion(version);
    });
    QCoreApplication::setApplicationName(QStringLiteral("orvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    for (const Case &c : cases) {
        // Each failure is tagged with the row's arguments joined by spaces, so a failing row can
        // be found in a table of over twenty.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLine line = readCommandLine(c.arguments);
        if (c.exitCode < 0) {
            ASSERT_TRUE(line.options);
            EXPECT_EQ(line.options->port, c.port);
            EXPECT_EQ(line.options->connect, c.connect);
            // A run that goes on writes nothing at all, to either stream.
            EXPECT_TRUE(line.output.isEmpty());
            EXPECT_TRUE(line.error.isEmpty());
            continue;
        }
        EXPECT_FALSE(line.options);
        EXPECT_EQ(line.exitCode, c.exitCode);
        // Help and version answer on the output text; a refusal answers on the error text, so the
        // expected words are looked for only in the stream that fits the status.
        const QString &said = c.exitCode == 0 ? line.output : line.error;
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
        // Only rows whose status equals kUsageExitStatus get the stricter checks: no output text,
        // the program's name and a colon first, and a pointer to --help.
        if (c.exitCode == kUsageExitStatus) {
            EXPECT_TRUE(line.output.isEmpty());
            EXPECT_TRUE(said.startsWith(QStringLiteral("orvane: ")));
            EXPECT_TRUE(said.contains(QStringLiteral("Try 'orvane --help'")));
        }
    }
}

// The modes that run without a window, and the rules on which options may go with them.
TEST(CommandLine, SaveAndRestoreRunWithoutAWindowAndTheirUsageErrors)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;     // when it ends at once; -1: it runs
        const char *save; // what runs: the file saved or restored, empty when neither
        const char *restore;
        bool write, quiet;
        const char *says;
    };
    // Rows worth noting: --write only goes with --restore, even alongside --save; --quiet needs
    // --save, --restore or --report; --report needs --job; a plate with surrounding spaces such as
    // " VR 1 " is accepted, but a plate of spaces only is refused; --connect, --datalog and
    // --capture are refused beside the windowless modes; the help text lists exit statuses 3 and
    // 6.
    const Case cases[] = {
        {args({"--save", "unit.orvcal"}), -1, "unit.orvcal", "", false, false, ""},
        {args({"--restore", "unit.orvcal"}), -1, "", "unit.orvcal", false, false, ""},
        {args({"--restore=unit.orvcal", "--write", "--quiet", "--port", "2"}), -1, "",
         "unit.orvcal", true, true, ""},
        {args({"--save", "unit.orvcal", "--quiet"}), -1, "unit.orvcal", "", false, true, ""},
        {args({"--save", "a.orvcal", "--restore", "b.orvcal"}), 2, "", "", false, false,
         "--save and --restore do not go together"},
        {args({"--write"}), 2, "", "", false, false, "--write goes only with --restore"},
        {args({"--save", "unit.orvcal", "--write"}), 2, "", "", false, false,
         "--write goes only with --restore"},
        {args({"--quiet"}), 2, "", "", false, false,
         "--quiet goes only with --save, --restore or --report"},
        {args({"--report", "r.pdf"}), 2, "", "", false, false, "--report needs --job PLATE"},
        {args({"--report", "r.pdf", "--job", "VR1", "--quiet"}), -1, "", "", false, true, ""},
        {args({"--save", "u.orvcal", "--job", " VR 1 ", "--jobs-db", "jobs.sqlite"}), -1,
         "u.orvcal", "", false, false, ""},
        {args({"--jobs-db", "jobs.sqlite"}), 2, "", "", false, false,
         "--jobs-db goes only with --job"},
        {args({"--save", "u.orvcal", "--job", "  "}), 2, "", "", false, false,
         "--job takes the vehicle's plate"},
        {args({"--report", "r.pdf", "--job", "VR1", "--connect"}), 2, "", "", false, false,
         "--connect goes only with the window, not with --report"},
        {args({"--restore", "unit.orvcal", "--connect"}), 2, "", "", false, false,
         "--connect goes only with the window, not with --restore"},
        {args({"--save", "unit.orvcal", "--datalog", "run.csv"}), 2, "", "", false, false,
         "--datalog goes only with the window, not with --save"},
        {args({"--restore", "unit.orvcal", "--capture", "line.txt"}), 2, "", "", false, false,
         "--capture goes only with the window"},
        {args({"--save"}), 2, "", "", false, false, "Missing value after '--save'"},
        {args({"--restore", ""}), 2, "", "", false, false, "--restore takes a file name"},
        {args({"--restore", "a", "--restore", "b"}), 2, "", "", false, false, "more than once"},
        {args({"--help"}), 0, "", "", false, false, "--restore <FILE>"},
        {args({"--help"}), 0, "", "", false, false,
         "  3  the port cannot be opened, or the ECU does not answer within 5 s"},
        {args({"--help"}), 0, "", "", false, false, "  6  the link was lost during the job"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLine line = readCommandLine(c.arguments);
        // Refusals here check only the status and the words; the stricter prefix checks are
        // covered in the test above.
        if (c.exitCode >= 0) {
            EXPECT_FALSE(line.options);
            EXPECT_EQ(line.exitCode, c.exitCode);
            const QString &said = c.exitCode == 0 ? line.output : line.error;
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
            continue;
        }
        // The error is streamed so that a row that was wrongly refused shows the program's reason.
        ASSERT_TRUE(line.options) << line.error.toStdString();
        const StartOptions &o = *line.options;
        // Every running row here is windowless, including the report row that names neither --save
        // nor --restore.
        EXPECT_TRUE(o.windowless());
        // An unset file becomes an empty string, so it compares with the table's "". Unset and
        // empty cannot be told apart this way, but an empty name is refused anyway, as the
        // --restore "" row shows.
        EXPECT_EQ(o.save.value_or(QString()), QString::fromUtf8(c.save));
        EXPECT_EQ(o.restore.value_or(QString()), QString::fromUtf8(c.restore));
        EXPECT_EQ(o.write, c.write);
        EXPECT_EQ(o.quiet, c.quiet);
    }
    // The window's own options leave it with its window.
    const CommandLine window = readCommandLine(args({"--connect", "--port", "3"}));
    ASSERT_TRUE(window.options);
    EXPECT_FALSE(window.options->windowless());
}

namespace {

// The recording files as a script may hand them over: an earlier run's file, a folder, one
// file named twice in different spellings. Paths are relative to a folder of their own; "@"
// stands for it.
struct RecordingCase
{
    std::vector<const char *> arguments;
    int exitCode; // -1: the program runs
    const char *says;
};

// Rows worth noting: a link to nothing counts as an existing file and needs --overwrite; a folder
// is refused even with --overwrite; a pipe passes for --capture but is refused for --save. Paths
// through "..", through "./", through a hard link, through a symbolic link, or through a link to
// nothing that points at another argument all count as the same file, even with --overwrite.
// --view needs a file that exists, so a link to nothing fails; a pipe passes; and --view refuses
// every other option.
const RecordingCase kRecordingCases[] = {
    {{"--datalog", "@/new.csv", "--capture", "@/new.txt"}, -1, ""},
    {{"--datalog", "@/old.csv"}, 2, "--datalog: @/old.csv already exists; give --overwrite"},
    {{"--capture", "@/old.csv"}, 2, "--capture: @/old.csv already exists; give --overwrite"},
    {{"--datalog", "@/old.csv", "--overwrite"}, -1, ""},
    {{"--overwrite", "--capture", "@/old.csv"}, -1, ""},
    {{"--datalog", "@/dangling.csv"}, 2, "@/dangling.csv already exists"},
    {{"--datalog", "@/dangling.csv", "--overwrite"}, -1, ""},
    {{"--datalog", "@/sub"}, 2, "--datalog: @/sub is a folder"},
    {{"--capture", "@/sub", "--overwrite"}, 2, "--capture: @/sub is a folder"},
    {{"--capture", "@/pipe"}, -1, ""},
    {{"--datalog", "@/x.csv", "--capture", "@/x.csv"}, 2, "name the same file (@/x.csv)"},
    {{"--datalog", "@/x.csv", "--capture", "@/sub/../x.csv"}, 2, "name the same file"},
    {{"--datalog", "@/x.csv", "--capture", "@/./sub/../x.csv"}, 2, "name the same file"},
    {{"--datalog", "@/dangling.csv", "--capture", "@/target.csv", "--overwrite"},
     2,
     "name the same file"},
    {{"--datalog", "@/old.csv", "--capture", "@/hard.csv", "--overwrite"}, 2, "name the same file"},
    {{"--datalog", "@/old.csv", "--capture", "@/soft.csv", "--overwrite"}, 2, "name the same file"},
    {{"--datalog", "@/old.csv", "--capture", "@/old.csv", "--overwrite"}, 2, "name the same file"},
    {{"--datalog", "@/x.csv", "--capture", "@/x.txt"}, -1, ""},
    // A calibration saved replaces an earlier one only when asked to, and only a regular file.
    {{"--save", "@/new.orvcal"}, -1, ""},
    {{"--save", "@/old.csv"}, 2, "--save: @/old.csv already exists; give --overwrite"},
    {{"--save", "@/old.csv", "--overwrite"}, -1, ""},
    {{"--save", "@/dangling.csv"}, 2, "--save: @/dangling.csv already exists"},
    {{"--save", "@/sub", "--overwrite"}, 2, "--save: @/sub is a folder"},
    {{"--save", "@/pipe", "--overwrite"}, 2, "--save: @/pipe is not a regular file"},
    // So is a report, which is never written over the calibration it comes with.
    {{"--report", "@/old.csv", "--job", "VR1"}, 2, "--report: @/old.csv already exists"},
    {{"--report", "@/sub", "--job", "VR1", "--overwrite"}, 2, "--report: @/sub is a folder"},
    {{"--report", "@/x.pdf", "--job", "VR1", "--save", "@/./x.pdf"}, 2, "name the same file"},
    {{"--report", "@/x.pdf", "--job", "VR1", "--save", "@/y.orvcal"}, -1, ""},
    // A file to look at must be there; what it holds is judged once it is read, in its window.
    {{"--view", "@/old.csv"}, -1, ""},
    {{"--view=@/soft.csv"}, -1, ""},
    {{"--view", "@/pipe"}, -1, ""},
    {{"--view", "@/missing.csv"}, 2, "--view: @/missing.csv: No such file or directory."},
    {{"--view", "@/dangling.csv"}, 2, "--view: @/dangling.csv: No such file or directory."},
    {{"--view", "@/sub"}, 2, "--view: @/sub is a folder, not a file."},
    {{"--view", ""}, 2, "--view takes a file name."},
    {{"--view", "@/old.csv", "--view", "@/soft.csv"}, 2, "--view is given more than once."},
    {{"--view", "@/old.csv", "--port", "2"}, 2, "--view goes with no other option"},
    {{"--connect", "--view", "@/old.csv"}, 2, "--view goes with no other option"},
    {{"--view", "@/old.csv", "--datalog", "@/new.csv"}, 2, "--view goes with no other option"},
    {{"--view", "@/old.csv", "--capture", "@/new.txt"}, 2, "--view goes with no other option"},
    {{"--view", "@/old.csv", "--overwrite"}, 2, "--view goes with no other option"},
    {{"--view", "@/old.csv", "--save", "@/new.orvcal"}, 2, "--view goes with no other option"},
    {{"--view", "@/old.csv", "--restore", "@/old.csv"}, 2, "--view goes with no other option"},
    {{"--view", "@/old.csv", "--job", "VR1"}, 2, "--view goes with no other option"},
};

// The folder the cases name: an earlier run's file with a hard and a symbolic link to it, a
// link to nothing yet, a folder and a named pipe.
void makeRecordingFolder(const QString &root)
{
    // old.csv is the earlier run's file; its content is checked again after the tests to prove
    // nothing wrote to it.
    QFile old(root + QStringLiteral("/old.csv"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The text is 14 characters plus a newline, so 15 bytes; a short write would make the later
    // comparison meaningless.
    ASSERT_EQ(old.write("an earlier run\n"), 15);
    old.close();
    // QFile::link makes only symbolic links, so the POSIX call makes the hard link: hard.csv
    // shares old.csv's file without being a link the path can reveal. QFile::encodeName gives the
    // path in the file system's byte encoding.
    ASSERT_EQ(::link(QFile::encodeName(root + QStringLiteral("/old.csv")).constData(),
                     QFile::encodeName(root + QStringLiteral("/hard.csv")).constData()),
              0);
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/old.csv"), root + QStringLiteral("/soft.csv")));
    // target.csv is never created, so dangling.csv points at nothing; the tests later check that
    // no check created it.
    ASSERT_TRUE(
        QFile::link(root + QStringLiteral("/target.csv"), root + QStringLiteral("/dangling.csv")));
    // These ASSERTs return only from this helper, not from the test, so each caller checks
    // HasFatalFailure right after calling it.
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("sub")));
    // The named pipe is neither a regular file nor a folder, which is the case the "is not a
    // regular file" refusal is about; 0600 gives read and write to the owner only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe")).constData(), 0600), 0);
}

// Every '@' in the row's arguments becomes the temporary folder's path; for example,
// "@/sub/../x.csv" under root /tmp/q becomes "/tmp/q/sub/../x.csv".
QStringList recordingArguments(const RecordingCase &c, const QString &root)
{
    QStringList list;
    for (const char *a : c.arguments)
        list << QString::fromUtf8(a).replace(QLatin1Char('@'), root);
    return list;
}

} // namespace

TEST(CommandLine, RecordingFilesThatExistOrCoincideAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    makeRecordingFolder(dir.path());
    // A fatal failure inside makeRecordingFolder leaves the folder half made, so the test stops
    // here instead of judging rows against it.
    ASSERT_FALSE(HasFatalFailure());
    for (const RecordingCase &c : kRecordingCases) {
        const QStringList arguments = recordingArguments(c, dir.path());
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        // The program's name goes first, as args() does, since these rows carry only their
        // options.
        const CommandLine line = readCommandLine(QStringList{QStringLiteral("orvane")} + arguments);
        if (c.exitCode < 0) {
            ASSERT_TRUE(line.options) << line.error.toStdString();
            EXPECT_TRUE(line.error.isEmpty());
            continue;
        }
        EXPECT_FALSE(line.options);
        EXPECT_EQ(line.exitCode, c.exitCode);
        // The expected words get the same '@' replacement, so they name the full paths the program
        // was given.
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(c.says).replace('@', dir.path())))
            << line.error.toStdString();
    }
    // --view hands its file to the viewer as given, with no window of the link's.
    const QString viewed = dir.filePath(QStringLiteral("old.csv"));
    const CommandLine view =
        readCommandLine({QStringLiteral("orvane"), QStringLiteral("--view"), viewed});
    ASSERT_TRUE(view.options);
    // The viewed path comes back exactly as given, not resolved, and --view keeps the window.
    EXPECT_EQ(view.options->view, viewed);
    EXPECT_FALSE(view.options->windowless());
    // The optional is dereferenced without a check; this relies on an empty list always giving
    // options, which the first test shows.
    EXPECT_FALSE(readCommandLine(args({})).options->view);
    // Nothing was touched on the way.
    QFile old(dir.filePath(QStringLiteral("old.csv")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("an earlier run\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("new.csv"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("target.csv"))));
}

namespace {

// ORVANE_BIN_DIR, when set and not empty, says where the built program lives; otherwise the
// program is looked for beside the test binary.
QString programPath()
{
    QString dir = qEnvironmentVariable("ORVANE_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    return QDir(dir).filePath(QStringLiteral("orvane"));
}

struct ProgramRun
{
    // -1 stays when the program timed out or did not end normally, so it matches neither 0 nor 2.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program to its end, without any display: what it answers must need none.
ProgramRun runProgram(const QStringList &arguments)
{
    // The display variables are removed and no platform is forced, so a program that tried to show
    // a window would find no display; the answers tested here must come before any window.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(programPath(), arguments);
    ProgramRun run;
    // After 60 s the program is killed and waited for, and the run comes back with -1 and empty
    // texts.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash gives -1 instead of a meaningless exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

TEST(CommandLineProgram, BadUsageEndsWithStatus2AndSaysWhy)
{
    // Checked first, so a missing build fails once with its path instead of failing every row.
    ASSERT_TRUE(QFileInfo(programPath()).isExecutable()) << programPath().toStdString();
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *onStdout;
        const char *onStderr;
    };
    // The same refusals as the in-process tests, now checked against the real status and the two
    // real streams.
    const Case cases[] = {
        {{QStringLiteral("--bogus")}, 2, "", "orvane: Unknown option 'bogus'."},
        {{QStringLiteral("--datalog")}, 2, "", "Missing value after '--datalog'"},
        {{QStringLiteral("--port"), QStringLiteral("9")}, 2, "", "from 1 to 8"},
        {{QStringLiteral("--port")}, 2, "", "Missing value"},
        {{QStringLiteral("--version")}, 0, "orvane 1.0.0", ""},
        {{QStringLiteral("--help")}, 0, "--connect", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramRun run = runProgram(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.onStdout))) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.onStderr))) << run.err.toStdString();
        // A usage refusal must leave standard output empty, so scripts that capture it get
        // nothing.
        if (c.exitCode == 2) {
            EXPECT_TRUE(run.out.isEmpty());
        }
    }
}

TEST(CommandLineProgram, ExistingOrCoincidingRecordingFilesEndWithStatus2)
{
    ASSERT_TRUE(QFileInfo(programPath()).isExecutable()) << programPath().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    makeRecordingFolder(dir.path());
    ASSERT_FALSE(HasFatalFailure());
    // Only refusals are run as real processes; the other rows were already checked in process.
    for (const RecordingCase &c : kRecordingCases) {
        // Those that run would open a window; the refusals need no display.
        if (c.exitCode < 0)
            continue;
        const QStringList arguments = recordingArguments(c, dir.path());
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramRun run = runProgram(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        // The real error text also starts with the program's name and a colon.
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("orvane: "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says).replace('@', dir.path())))
            << run.err.toStdString();
    }
    // The real runs did not write to the earlier run's file either.
    QFile old(dir.filePath(QStringLiteral("old.csv")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("an earlier run\n"));
}

TEST(CommandLineProgram, PortAndConnectStartTheLinkWithNoManualStep)
{
    // A pseudo-terminal plays the ECU on port 4 of a private configuration folder.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    // The master end is closed on every way out, including a failed ASSERT below.
    const auto closeMaster = qScopeGuard([master] { ::close(master); });
    // grantpt and unlockpt must succeed before the other end can be opened; ptsname then gives
    // that end's path.
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    QTemporaryDir config;
    // The link com4 under this folder leads to the pseudo-terminal's other end, and the program is
    // started with --port 4.
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("orvane/ports")));
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(::ptsname(master)),
                            config.filePath(QStringLiteral("orvane/ports/com4"))));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    // The offscreen platform lets the program make its window with no display present.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(programPath(),
                  {QStringLiteral("--port"), QStringLiteral("4"), QStringLiteral("--connect")});
    // --connect keeps the program running, so the guard kills it and waits for it whatever the
    // outcome.
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished();
    });
    ASSERT_TRUE(program.waitForStarted(30000));

    // The connect command arrives on the line.
    std::vector<std::uint8_t> got;
    // The condition is polled for up to 60 s while events are processed. Each pass reads whatever
    // has arrived, which the non-blocking master allows without waiting, and adds it to got;
    // polling stops once six bytes are in or the program has ended, so a crash does not cost the
    // full minute.
    const bool arrived = QTest::qWaitFor(
        [&] {
            std::uint8_t buf[64];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                got.insert(got.end(), buf, buf + n);
            return got.size() >= 6 || program.state() == QProcess::NotRunning;
        },
        60000);
    // False only when 60 s passed with fewer than six bytes while the program was still running.
    ASSERT_TRUE(arrived) << "nothing on the line";
    // Fewer than six bytes here means the program ended early; its error text is shown to say why.
    ASSERT_GE(got.size(), 6u)
        << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
    // Only the first six bytes are compared; anything the program sends after them is not checked.
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + 6),
              (std::vector<std::uint8_t>{0xAA, 0x55, 0x48, 0x07, 0x16, 0x64}));
}
