// The signals that end the program (SIGTERM, SIGINT, SIGHUP) and the one that must not
// (SIGPIPE): in the test process, on the window with a fake line; and the program itself,
// against the simulator, ended as a desktop or a service manager ends it.

#include "windowfixture.h"

#include "workshop/datalog.h"
#include "workshop/signalwatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Generous: a deadline for a busy machine, never a measure.
constexpr int kWaitMs = 30000;

using Handler = void (*)(int);

Handler disposition(int signal)
{
    struct sigaction now = {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

TEST(SignalWatcher, EachEndingSignalIsReportedInTheEventLoop)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(SignalWatcher::signalName(signal).toStdString());
        SignalWatcher watcher;
        ASSERT_TRUE(watcher.isWatching());
        QSignalSpy reported(&watcher, &SignalWatcher::signalled);
        ASSERT_EQ(::raise(signal), 0);
        // Still alive: the handler only noted it. The report comes with the event loop.
        EXPECT_EQ(reported.count(), 0);
        ASSERT_TRUE(reported.wait(kWaitMs));
        EXPECT_EQ(reported.at(0).at(0).toInt(), signal);
        EXPECT_EQ(watcher.caught(), signal);

        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_TRUE(reported.wait(kWaitMs));
        EXPECT_EQ(watcher.caught(), signal) << "the first signal is the one that ended it";
    }
}

TEST(SignalWatcher, EarlierHandlingComesBackAndIgnoredSignalsStayIgnored)
{
    // As under nohup: SIGHUP ignored before the program starts.
    const Handler hupBefore = ::signal(SIGHUP, SIG_IGN);
    const auto restore = qScopeGuard([hupBefore] { ::signal(SIGHUP, hupBefore); });
    ASSERT_EQ(disposition(SIGTERM), SIG_DFL);
    ASSERT_EQ(disposition(SIGPIPE), SIG_DFL);
    {
        SignalWatcher watcher;
        ASSERT_TRUE(watcher.isWatching());
        EXPECT_NE(disposition(SIGTERM), SIG_DFL);
        EXPECT_NE(disposition(SIGINT), SIG_DFL);
        EXPECT_EQ(disposition(SIGHUP), SIG_IGN);
        EXPECT_EQ(disposition(SIGPIPE), SIG_IGN);

        // The handler has one pipe to write to: a second watcher watches nothing and leaves
        // the first alone.
        {
            SignalWatcher second;
            EXPECT_FALSE(second.isWatching());
        }
        QSignalSpy reported(&watcher, &SignalWatcher::signalled);
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_TRUE(reported.wait(kWaitMs));
    }
    EXPECT_EQ(disposition(SIGTERM), SIG_DFL);
    EXPECT_EQ(disposition(SIGINT), SIG_DFL);
    EXPECT_EQ(disposition(SIGHUP), SIG_IGN);
    EXPECT_EQ(disposition(SIGPIPE), SIG_DFL);
}

TEST(SignalWatcher, LineSaysWhichSignalAndWhatIsNotStored)
{
    EXPECT_EQ(endedBySignalLine(SIGTERM, QString()), QStringLiteral("orvane: ended by SIGTERM"));
    EXPECT_EQ(endedBySignalLine(SIGHUP, QStringLiteral("the ECU has changes")),
              QStringLiteral("orvane: ended by SIGHUP: the ECU has changes"));
}

class SignalWindowTest : public WindowTest
{
};

TEST_F(SignalWindowTest, SignalClosesThePortAndEndsWithOneLineWithoutAQuestion)
{
    const struct
    {
        int signal;
        bool unstored;
        const char *line;
    } cases[] = {
        {SIGTERM, false, "orvane: ended by SIGTERM"},
        {SIGINT, true,
         "orvane: ended by SIGINT: the ECU has changes that were not stored with Write"},
        {SIGHUP, false, "orvane: ended by SIGHUP"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        programEnds = 0;
        connectLink();
        ASSERT_TRUE(window->serial().portOpen());
        const int closesBefore = fake->closeCount();
        state().unstoredChanges = c.unstored;
        EXPECT_EQ(window->unstoredChangesSummary().isEmpty(), !c.unstored);

        SignalWatcher watcher;
        ASSERT_TRUE(watcher.isWatching());
        QStringList lines;
        endWindowOnSignal(watcher, *window, [&](const QString &line) { lines << line; });
        ASSERT_EQ(::raise(c.signal), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return programEnds > 0; }, kWaitMs));

        EXPECT_EQ(lines, QStringList{QString::fromUtf8(c.line)});
        EXPECT_FALSE(window->serial().portOpen());
        EXPECT_EQ(fake->closeCount(), closesBefore + 1);
        EXPECT_FALSE(state().serviceMode);
        EXPECT_TRUE(boxes.questions.empty()) << "nobody is there to answer";
        EXPECT_TRUE(boxes.boxes.empty());

        // A second signal (Ctrl+C pressed again) changes nothing.
        ASSERT_EQ(::raise(SIGTERM), 0);
        QSignalSpy reported(&watcher, &SignalWatcher::signalled);
        ASSERT_TRUE(reported.wait(kWaitMs));
        EXPECT_EQ(lines.size(), 1);
        EXPECT_EQ(programEnds, 1);
    }
}

// A named pipe in the test's folder, with a reader to take the writer's open; the reader goes
// away when told.
class Fifo
{
public:
    explicit Fifo(const QString &path) : m_path(path)
    {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
            m_reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    }
    ~Fifo() { readerGoes(); }
    bool ok() const { return m_reader >= 0; }
    void readerGoes()
    {
        if (m_reader >= 0)
            ::close(m_reader);
        m_reader = -1;
    }

private:
    QString m_path;
    int m_reader = -1;
};

TEST_F(SignalWindowTest, DatalogOnAPipeWhoseReaderWentAwayStopsWithItsMessage)
{
    // As in the program, which ignores SIGPIPE through its watcher.
    SignalWatcher watcher;
    ASSERT_TRUE(watcher.isWatching());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("datalog.csv"));
    Fifo fifo(path);
    ASSERT_TRUE(fifo.ok());
    Datalog datalog(*window);
    QString error;
    ASSERT_TRUE(datalog.start(path, &error)) << error.toStdString();
    QSignalSpy failed(&datalog, &Datalog::failed);

    fifo.readerGoes();
    connectLink(); // a row to write
    ASSERT_TRUE(failed.wait(kWaitMs));
    const QString message = failed.at(0).at(0).toString();
    EXPECT_TRUE(message.startsWith(QStringLiteral("The datalog stopped: "))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(path))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("Broken pipe"))) << qPrintable(message);
    EXPECT_FALSE(datalog.isRunning());
    // The program goes on: the link too.
    EXPECT_TRUE(window->serial().portOpen());
}

QString binDir()
{
    const QString dir = qEnvironmentVariable("ORVANE_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

TEST(OrvaneProgram, SigtermClosesThePortAndEndsWithOneLine)
{
    const QString orvane = QDir(binDir()).filePath(QStringLiteral("orvane"));
    const QString ecusim = QDir(binDir()).filePath(QStringLiteral("ecusim"));
    ASSERT_TRUE(QFileInfo(orvane).isExecutable()) << orvane.toStdString();
    ASSERT_TRUE(QFileInfo(ecusim).isExecutable()) << ecusim.toStdString();
    QTemporaryDir config;
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("orvane/ports")));
    const QString link = config.filePath(QStringLiteral("orvane/ports/com1"));
    const QString log = config.filePath(QStringLiteral("ecusim.log"));

    QProcess sim;
    sim.start(ecusim, {QStringLiteral("--link"), link, QStringLiteral("--log"), log,
                       QStringLiteral("--period"), QStringLiteral("20")});
    ASSERT_TRUE(sim.waitForStarted(kWaitMs));
    const auto stopSim = qScopeGuard([&sim] {
        sim.terminate();
        if (!sim.waitForFinished(kWaitMs))
            sim.kill();
        sim.waitForFinished();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(link); }, kWaitMs));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(orvane,
                  {QStringLiteral("--port"), QStringLiteral("1"), QStringLiteral("--connect")});
    ASSERT_TRUE(program.waitForStarted(kWaitMs));
    const auto stopProgram = qScopeGuard([&program] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    });

    // Connected: the simulator heard the connect command, sent once the window was shown,
    // after the program started watching its signals.
    const QRegularExpression connected(QStringLiteral("connect\\s+AA 55 48 07 16 64"));
    const auto simLog = [&] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return connected.match(simLog()).hasMatch() || program.state() == QProcess::NotRunning;
        },
        kWaitMs))
        << simLog().toStdString();
    ASSERT_EQ(program.state(), QProcess::Running)
        << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(kWaitMs)) << "the program did not end";
    // Ended as the signal ends a program, once its port was closed.
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(program.exitCode(), SIGTERM);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(err.count(QStringLiteral("orvane: ended by")), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("orvane: ended by SIGTERM\n"))) << err.toStdString();
    // The simulator is still there, its line intact: the port was closed, not lost.
    EXPECT_EQ(sim.state(), QProcess::Running);
}

} // namespace
