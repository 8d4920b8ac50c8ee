// The program without a window, run as a script runs it: --save and --restore against the
// simulated ECU on a pseudo-terminal, with no display, judged by the exit status, the lines on
// standard error and what the simulator logged of the line.

#include "programrun.h"
#include "simulatedecu.h"

#include "calibration/calibrationfile.h"
#include "model/ecu.h"
#include "model/flashfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>
#include <vector>

namespace {

// A shorter name for the shared program deadline, used for each wait on the simulator's log and on
// a started process.
constexpr int kDeadlineMs = kProgramDeadlineMs;

// A setting changed in the unit's flash: `size` bytes at `position`, high byte first.
struct Change
{
    // Offset into the flash image of the setting's first byte; it is written as an index into
    // ecusim::Image.
    int position;
    // Number of bytes the setting spans; the value is split into this many bytes, most significant
    // first.
    int size;
    // The value the unit holds after the change; it must fit in `size` bytes, since higher bytes
    // are dropped.
    int value;
};

struct Unit
{
    // Passed as the simulator's --model option, and used as the test name through the
    // instantiation's name generator.
    const char *model; // ecusim --model
    // Used for the default flash image, the model byte the saved file must carry, and whether the
    // unit is air/fuel.
    ecusim::Unit unit;
    // The unit's line on standard error; each expected stderr text of a save or restore begins
    // with it.
    const char *connected; // the first line
    // Settings a restore outside service mode gives back: no Dwell or Base Curve of an
    // ignition unit, no lot date.
    std::vector<Change> changes;
};

// Lets googletest print a parameter as its model name in failure messages instead of as raw bytes.
void PrintTo(const Unit &u, std::ostream *out)
{
    *out << u.model;
}

// The change counts matter: the restore must report "restoring N settings" with N =
// changes.size(), 4 for ign6 and 8 for af606; the lost-link test relies on af606 having 8.
const Unit kUnits[] = {
    {"ign6",
     ecusim::Unit::Ign6,
     "connected: VR-606 (Ignition), lot 2024-03-21",
     {{3, 2, 700}, {9, 2, 900}, {11, 1, 12}, {12, 1, 0x7F}}},
    {"af606",
     ecusim::Unit::Af606,
     "connected: VR-606 (A/F), lot 2024-03-21",
     {{1, 1, 100},
      {2, 1, 60},
      {4, 1, 15},
      {5, 1, 150},
      {6, 1, 80},
      {9, 2, 2400},
      {11, 1, 200},
      {13, 1, 60}}},
};

// Each test gets a fresh temporary directory and a simulator whose files live inside it, so runs
// leave nothing behind and share nothing.
class CommandLineJob : public ::testing::TestWithParam<Unit>
{
protected:
    // If the temporary directory could not be made, every path from file() and the simulator's
    // paths would be invalid, so the test stops here.
    void SetUp() override { ASSERT_TRUE(config.isValid()); }

    // Returns the result instead of asserting, because ASSERT_* cannot be used in a function that
    // returns a value; callers wrap it in ASSERT_TRUE so a failed start stops the test.
    bool startSim(const QStringList &options)
    {
        QString error;
        const bool started = sim.start(options, &error);
        EXPECT_TRUE(started) << error.toStdString();
        return started;
    }
    // A path inside the test's temporary directory, e.g. file("unit.orvcal") is
    // <config>/unit.orvcal.
    QString file(const char *name) const { return config.filePath(QString::fromLatin1(name)); }

    // Must stay declared before sim: members are built in declaration order, and sim's initializer
    // reads config.path().
    QTemporaryDir config;
    SimulatedEcu sim{config.path()};
};

} // namespace

TEST_P(CommandLineJob, SavesThenRestoresAndWritesWhatChangedBehindItsBack)
{
    const Unit &u = GetParam();
    // The same options serve both starts, so the second start reads the flash file rewritten below
    // rather than a fresh default image.
    const QStringList unitOptions{QStringLiteral("--model"), QString::fromLatin1(u.model),
                                  QStringLiteral("--flash"), sim.flashPath()};
    ASSERT_TRUE(startSim(unitOptions));
    const QString saved = file("unit.orvcal");

    // A first --save must succeed; its stderr is printed on failure to show why.
    const ProgramRun save = runOrvane(config.path(), {QStringLiteral("--save"), saved});
    ASSERT_EQ(save.exitCode, 0) << save.err.toStdString();
    // An air/fuel unit's save also reports the unread turbo table; an ignition unit's ends right
    // after the file name.
    EXPECT_EQ(save.err,
              QString::fromLatin1(u.connected) + QStringLiteral("\nsaved ") + saved +
                  (ecusim::isAirFuel(u.unit) ? QStringLiteral(" (the turbo table was not read)\n")
                                             : QStringLiteral("\n")));
    // Reading the file back checks that the program wrote a calibration the library can load, not
    // just that it exited with 0.
    const CalibrationRead read = CalibrationFile::load(saved);
    ASSERT_TRUE(read.file) << read.error.toStdString();
    // The file records which unit it came from, so a restore onto another model can be refused.
    EXPECT_EQ(read.file->calibration.unit.modelByte, ecusim::modelByteOf(u.unit));
    ecusim::UnitConfig unitConfig;
    unitConfig.unit = u.unit;
    // The saved file holds this default image, so the restore must send these values back, not the
    // changed ones.
    const ecusim::Image original = ecusim::Ecu::defaultImage(unitConfig);
    // A second save does not replace the first unless asked to.
    EXPECT_EQ(runOrvane(config.path(), {QStringLiteral("--save"), saved}).exitCode, 2);

    // The unit's flash changes behind the tool's back: the simulator starts again from it.
    sim.stop();
    // The changed flash starts as a copy, so bytes outside the listed changes stay as saved.
    ecusim::Image changed = original;
    // Each value is split into bytes from the last position backwards, taking v % 256 and then
    // dividing by 256; e.g. {3, 2, 700} sets byte 4 to 188 and byte 3 to 2, while {12, 1, 0x7F}
    // sets byte 12 to 127.
    for (const Change &c : u.changes)
        for (int i = c.size - 1, v = c.value; i >= 0; --i, v /= 256)
            changed[static_cast<std::size_t>(c.position + i)] = static_cast<std::uint8_t>(v % 256);
    {
        // The stream lives in its own block so the file is flushed and closed before the simulator
        // starts from it.
        std::ofstream flash(sim.flashPath().toStdString());
        flash << ecusim::flashText({u.unit, changed});
    }
    ASSERT_TRUE(startSim(unitOptions));
    // Only log lines after this point belong to the restore; earlier lines come from the save and
    // the simulator's start.
    const qsizetype logBefore = sim.log().size();

    // --write asks for a Write after the settings, so the restore changes the unit's stored flash
    // as well as its live settings.
    const ProgramRun restore =
        runOrvane(config.path(), {QStringLiteral("--restore"), saved, QStringLiteral("--write")});
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    // "verified" comes before "write sent", so the settings are checked before the Write is sent.
    EXPECT_EQ(restore.err, QStringLiteral("%1\nrestoring %2 settings\nverified\nwrite sent\n")
                               .arg(QString::fromLatin1(u.connected))
                               .arg(u.changes.size()));

    // Exactly the frames that give back each changed setting, and one Write.
    QString log;
    // The simulator logs on its own schedule, so the test waits for the write line before reading
    // the log; it stops at a line of optional spaces, a timestamp of digits and dots, then "write
    // ".
    ASSERT_TRUE(sim.waitForLogLine(QRegularExpression(QStringLiteral("^ *[0-9.]+ write ")),
                                   kDeadlineMs, &log))
        << log.toStdString();
    // Drops the lines logged before the restore, so the save's traffic is not counted.
    log = sim.log().mid(logBefore);
    // A multiset compares frames regardless of order and still counts repeats, so a setting sent
    // twice fails the check.
    std::multiset<QString> expected;
    for (const Change &c : u.changes)
        expected.insert(storedParameterFrame(c.position, c.size, original));
    EXPECT_EQ(parameterFrames(log), expected) << log.toStdString();
    // Exactly one Write: none would leave the flash unchanged, two would mean a repeated command.
    EXPECT_EQ(writeCommands(log), 1) << log.toStdString();

    // The unit now holds the file's values: nothing more to restore, and nothing sent.
    const qsizetype logAfter = sim.log().size();
    // With the unit now matching the file, a restore finds nothing to send; --quiet leaves stderr
    // empty when it succeeds.
    const ProgramRun again =
        runOrvane(config.path(), {QStringLiteral("--restore"), saved, QStringLiteral("--quiet")});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.err, QString());
    // Both the frame and Write counts read only the log after logAfter, so the first restore's
    // traffic is excluded.
    EXPECT_TRUE(parameterFrames(sim.log().mid(logAfter)).empty());
    EXPECT_EQ(writeCommands(sim.log().mid(logAfter)), 0);
}

// The generator names each instance after its model, e.g. EachUnit/CommandLineJob.SavesThen…/ign6.
INSTANTIATE_TEST_SUITE_P(EachUnit, CommandLineJob, ::testing::ValuesIn(kUnits),
                         [](const ::testing::TestParamInfo<Unit> &info) {
                             return std::string(info.param.model);
                         });

TEST(CommandLineJobRefusal, AFileThatCannotBeRestoredSendsNothingAndEndsWith4)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    SimulatedEcu sim(config.path());
    QString error;
    const QString ign6File = config.filePath(QStringLiteral("ign6.orvcal"));
    // No --flash option, so the file saved below holds the simulator's default ign6 image.
    ASSERT_TRUE(sim.start({QStringLiteral("--model"), QStringLiteral("ign6")}, &error))
        << error.toStdString();
    const ProgramRun save = runOrvane(config.path(), {QStringLiteral("--save"), ign6File});
    ASSERT_EQ(save.exitCode, 0) << save.err.toStdString();
    sim.stop();
    QFile original(ign6File);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Every case edits its own copy of this text, so the cases cannot affect each other.
    const QByteArray json = original.readAll();

    // Each case is a text edit of the saved file plus the model the simulator runs, and a phrase
    // stderr must contain.
    struct Case
    {
        const char *name;
        QByteArray from, to; // the file's text changed so
        const char *model;   // the simulator's unit
        const char *says;
    };
    // "another model" leaves the text as saved but runs an af606 unit, so the refusal comes from
    // the model check, not from parsing.
    const Case cases[] = {
        {"another model", {}, {}, "af606", "it was saved from a VR-606 (Ignition) (model code 6)"},
        {"damaged", "}", "", "ign6", "is not restored"},
        {"another format", "orvane-calibration", "other-calibration", "ign6", "is not restored"},
        {"a newer version", "\"version\": 1", "\"version\": 99", "ign6", "is not restored"},
        {"bytes that disagree", "\"shown\": \"100\"", "\"shown\": \"101\"", "ign6",
         "is not restored"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = config.filePath(QString::fromLatin1(c.name) + ".orvcal");
        QByteArray text = json;
        // An empty `from` marks a case that keeps the file's text unchanged.
        if (!c.from.isEmpty()) {
            // Requires the text to be present, so a changed save format cannot turn a case into a
            // restore of an unchanged file.
            ASSERT_TRUE(text.contains(c.from));
            // Only the last occurrence is replaced; for "damaged" that removes the file's final
            // "}".
            text.replace(text.lastIndexOf(c.from), c.from.size(), c.to);
        }
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        out.close();
        // A fresh simulator per case, stopped at the end of the loop, so each case reads only its
        // own log.
        ASSERT_TRUE(sim.start({QStringLiteral("--model"), QString::fromLatin1(c.model)}, &error))
            << error.toStdString();
        const qsizetype logBefore = sim.log().size();
        const ProgramRun run = runOrvane(
            config.path(), {QStringLiteral("--restore"), path, QStringLiteral("--write")});
        // Exit status 4 is what every refused file must give, whatever the reason.
        EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("orvane: "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.says))) << run.err.toStdString();
        // Each refusal must also tell the user that nothing reached the unit; the log checks below
        // confirm it.
        EXPECT_TRUE(run.err.contains(QStringLiteral("Nothing was sent."))) << run.err.toStdString();
        const QString log = sim.log().mid(logBefore);
        EXPECT_TRUE(parameterFrames(log).empty()) << log.toStdString();
        EXPECT_EQ(writeCommands(log), 0) << log.toStdString();
        sim.stop();
    }
}

TEST(CommandLineJobPort, NoAnswerOrNoPortEndsWith3)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QString saved = config.filePath(QStringLiteral("unit.orvcal"));

    // A unit that holds still: the port opens, nothing comes.
    {
        SimulatedEcu sim(config.path());
        QString error;
        ASSERT_TRUE(sim.start({}, &error)) << error.toStdString();
        // Paused, the simulator keeps the port open but answers nothing, so the program must give
        // up on its own deadline.
        ASSERT_TRUE(sim.setPaused(true));
        const ProgramRun run = runOrvane(config.path(), {QStringLiteral("--save"), saved});
        // Unpaused at once, before any check, so the simulator is not left paused while the test
        // goes on.
        ASSERT_TRUE(sim.setPaused(false));
        EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("orvane: no answer from the ECU on port 1")))
            << run.err.toStdString();
        // A save that got no answer must not leave a file behind.
        EXPECT_FALSE(QFile::exists(saved));
    }

    // A port link that leads nowhere.
    const QString link = config.filePath(QStringLiteral("orvane/ports/com2"));
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("orvane/ports")));
    // The link points at a path that does not exist, so opening the port fails rather than timing
    // out.
    ASSERT_TRUE(QFile::link(config.filePath(QStringLiteral("no-such-device")), link));
    const ProgramRun run =
        runOrvane(config.path(), {QStringLiteral("--save"), saved, QStringLiteral("--port=2")});
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("orvane: port 2 cannot be used")))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(saved));
}

TEST(CommandLineJobLink, ALinkLostDuringTheRestoreEndsWith6AndWritesNothing)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    SimulatedEcu sim(config.path());
    const QString saved = config.filePath(QStringLiteral("unit.orvcal"));
    const Unit &u = kUnits[1];
    ecusim::UnitConfig unitConfig;
    unitConfig.unit = u.unit;
    ecusim::Image changed = ecusim::Ecu::defaultImage(unitConfig);
    for (const Change &c : u.changes)
        for (int i = c.size - 1, v = c.value; i >= 0; --i, v /= 256)
            changed[static_cast<std::size_t>(c.position + i)] = static_cast<std::uint8_t>(v % 256);
    {
        std::ofstream flash(sim.flashPath().toStdString());
        flash << ecusim::flashText({u.unit, changed});
    }
    QString error;
    // The file holds the unit as it comes; the unit streams its changed flash.
    ASSERT_TRUE(sim.start({QStringLiteral("--model"), QString::fromLatin1(u.model)}, &error))
        << error.toStdString();
    const ProgramRun save = runOrvane(config.path(), {QStringLiteral("--save"), saved});
    ASSERT_EQ(save.exitCode, 0) << save.err.toStdString();
    sim.stop();
    // Each write waits for a frame: the line goes down before half of them went out.
    ASSERT_TRUE(sim.start({QStringLiteral("--model"), QString::fromLatin1(u.model),
                           QStringLiteral("--flash"), sim.flashPath(),
                           QStringLiteral("--silent-after"), QStringLiteral("3")},
                          &error))
        << error.toStdString();

    const ProgramRun run =
        runOrvane(config.path(), {QStringLiteral("--restore"), saved, QStringLiteral("--write")});
    EXPECT_EQ(run.exitCode, 6) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("restoring 8 settings\norvane: the link was lost")))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("verified"))) << run.err.toStdString();
    EXPECT_EQ(writeCommands(sim.log()), 0) << sim.log().toStdString();
}

TEST(CommandLineJobSignal, AnEndingSignalClosesThePortAndSaysSo)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    SimulatedEcu sim(config.path());
    QString error;
    ASSERT_TRUE(sim.start({}, &error)) << error.toStdString();
    ASSERT_TRUE(sim.setPaused(true));
    const QString saved = config.filePath(QStringLiteral("unit.orvcal"));
    // The device the simulator's link points to; the program's open descriptors are compared
    // against it.
    const QString device = QFileInfo(sim.linkPath()).symLinkTarget();
    ASSERT_FALSE(device.isEmpty());

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    process.setProcessEnvironment(env);
    // The same config directory as the simulator's, so the program finds the simulator's port.
    process.start(QStringLiteral(ORVANE_PATH), {QStringLiteral("--save"), saved});
    ASSERT_TRUE(process.waitForStarted(kDeadlineMs));
    // Once it holds the port it waits for the unit, which holds still.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(process.processId());
    // Polls until one of the program's descriptors is the port, or the program has ended; the
    // state check after it tells the two apart.
    const bool holdsPort = waitFor(
        [&] {
            for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::System | QDir::NoDotAndDotDot))
                if (fd.symLinkTarget() == device)
                    return true;
            return process.state() == QProcess::NotRunning;
        },
        kDeadlineMs);
    // Without the port held, the signal would arrive at another stage of the program and the test
    // would check something else.
    ASSERT_TRUE(holdsPort);
    ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    // SIGTERM must end the program within the deadline even though it is waiting on a silent port.
    ASSERT_TRUE(process.waitForFinished(kDeadlineMs));
    // The simulator is unpaused only after the program has ended, so the program never gets an
    // answer before the signal.
    ASSERT_TRUE(sim.setPaused(false));
    // It ends as the signal ends it, so that whoever sent it learns so.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    // The message is the whole of stderr: nothing else is printed between taking the port and the
    // signal.
    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardError()),
              QStringLiteral("orvane: ended by SIGTERM.\n"));
    // An interrupted save leaves no file behind.
    EXPECT_FALSE(QFile::exists(saved));
}

TEST(CommandLineJobRefusal, ANameFromOutsideIsShownAsItIsOnOneLine)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // No unit is needed: the file is read before the port opens.
    const QString path = config.filePath(QStringLiteral("\x1b]0;title\x07\x1b[2J\nok.orvcal"));
    // No --write and no simulator: the program refuses the file before it reaches the port.
    const ProgramRun run = runOrvane(config.path(), {QStringLiteral("--restore"), path});
    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QChar(0x1b))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QChar(0x07))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("\\u001b[2J ok.orvcal"))) << run.err.toStdString();
    // One newline only, the one that ends the message, so the name cannot split it.
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("orvane: "))) << run.err.toStdString();
}

TEST(CommandLineJobSkip, SettingsLeftAsTheUnitHoldsThemAreListedAndEndWith5)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    SimulatedEcu sim(config.path());
    const QString saved = config.filePath(QStringLiteral("unit.orvcal"));
    // The file: a unit whose Dwell (locked outside service mode) and Ad/RPM were changed.
    ecusim::UnitConfig unitConfig;
    // The image is built for Ign6, the model whose Dwell is locked outside service mode.
    unitConfig.unit = ecusim::Unit::Ign6;
    ecusim::Image changed = ecusim::Ecu::defaultImage(unitConfig);
    // {1, 2, 400} puts 1 at byte 1 and 144 at byte 2; {3, 2, 700} puts 2 at byte 3 and 188 at byte
    // 4.
    for (const Change &c : {Change{1, 2, 400}, Change{3, 2, 700}})
        for (int i = c.size - 1, v = c.value; i >= 0; --i, v /= 256)
            changed[static_cast<std::size_t>(c.position + i)] = static_cast<std::uint8_t>(v % 256);
    {
        std::ofstream flash(sim.flashPath().toStdString());
        flash << ecusim::flashText({unitConfig.unit, changed});
    }
    QString error;
    // The changed flash is loaded only for the save, so the file records the changed values.
    ASSERT_TRUE(sim.start({QStringLiteral("--flash"), sim.flashPath()}, &error))
        << error.toStdString();
    const ProgramRun save = runOrvane(config.path(), {QStringLiteral("--save"), saved});
    ASSERT_EQ(save.exitCode, 0) << save.err.toStdString();
    sim.stop();
    // The unit as it comes.
    ASSERT_TRUE(sim.start({}, &error)) << error.toStdString();

    // Without --write, so the settings are sent but no Write should follow.
    const ProgramRun run = runOrvane(config.path(), {QStringLiteral("--restore"), saved});
    // Exit status 5 means the restore ran but left a setting as the unit holds it.
    EXPECT_EQ(run.exitCode, 5) << run.err.toStdString();
    // The locked setting is named with the file's value and the reason, before any frame is sent.
    EXPECT_TRUE(run.err.contains(QStringLiteral("orvane: left as the ECU holds it: Dwell (200 in "
                                                "the file): locked outside service mode\n")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("restoring 1 setting\nverified\n")))
        << run.err.toStdString();
    // The end names both values of what still differs.
    EXPECT_TRUE(run.err.endsWith(
        QStringLiteral("verified\norvane: still differs: Dwell: ECU 150, file 200\n"
                       "orvane: 1 setting of %1 differs and was left as the ECU holds it.\n")
            .arg(saved)))
        << run.err.toStdString();
    // Only one setting can be sent: the other of the two is locked.
    const std::multiset<QString> frames = parameterFrames(sim.log());
    ASSERT_EQ(frames.size(), 1u) << sim.log().toStdString();
    // The one frame sent must start with these bytes.
    EXPECT_TRUE(frames.begin()->startsWith(QStringLiteral("AA 02 03 "))) << sim.log().toStdString();
    // The message explains the failure: a Write only follows --write.
    EXPECT_EQ(writeCommands(sim.log()), 0) << "Write only with --write";
}

TEST(CommandLineJobRefusal, ASaveThatCannotBeWrittenEndsWith4AndLeavesNothing)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    SimulatedEcu sim(config.path());
    QString error;
    ASSERT_TRUE(sim.start({}, &error)) << error.toStdString();
    // The folder does not exist, so writing the file must fail.
    const QString path = config.filePath(QStringLiteral("no-such-folder/unit.orvcal"));
    const ProgramRun run = runOrvane(config.path(), {QStringLiteral("--save"), path});
    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("orvane: the calibration could not be saved to %1: ").arg(path)))
        << run.err.toStdString();
    // A failed save must not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(config.filePath(QStringLiteral("no-such-folder"))));
}
