// The datalog beside the window: a row for every live frame the window shows, with the values
// its gauges and bars show, the link's events between the rows, across link losses, and a
// target that fails without the link noticing.

#include "windowfixture.h"

#include "calibration/calibrationfile.h"
#include "logic/datalogcolumns.h"
#include "protocol/temperature.h"
#include "record/datalogcsv.h"
#include "support/unwritable.h"
#include "workshop/datalog.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// Only the full-disk test waits with this bound, for the failed signal; its size only tells a hang
// from a slow machine.
constexpr int kPatienceMs = 20000;

// The datalog is given this clock in SetUp, so every row's time cell is the same text, kTime, with
// milliseconds and the offset written out.
const QDateTime kWallClock(QDate(2024, 5, 17), QTime(14, 3, 9, 120), QTimeZone(3600));
const QString kTime = QStringLiteral("2024-05-17T14:03:09.120+01:00");

// Formats a raw temperature word through the same conversion and formatter the log is expected to
// use, so the expected rows need no converted number written by hand.
QString temperature(int raw)
{
    return QString::fromStdString(logic::formatValue(
        logic::UnitKind::Temperature, protocol::TemperatureFromRaw(static_cast<float>(raw))));
}

// A frame with a value of its own in every live field: period 4096, O2 1 V, MAP 24.73 kPa,
// TPS 0.5 V, coolant and air from different raw values.
FrameBuilder liveFrame(int modelByte)
{
    // The model byte decides which unit the window identifies; the words below fill the live
    // fields with values that appear in the expected rows.
    FrameBuilder f(static_cast<std::uint8_t>(modelByte));
    // The words at 5/4 and 9/8 both hold 13107, yet the rows show 1.000 for O2 and 24.73 for MAP,
    // so the two fields are scaled differently; half of 13107 at 13/12 shows as 0.500 for TPS.
    f.word(15, 14, 4096)
        .word(5, 4, 13107)
        .word(9, 8, 13107)
        .word(13, 12, 13107 / 2)
        .word(11, 10, 12000)
        .word(7, 6, 30000);
    return f;
}

// Window fixture with a Datalog attached; its wall clock is frozen and its monotonic clock reads
// monotonicMs, which each test advances by hand to place rows in time.
class DatalogTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        datalog = std::make_unique<Datalog>(*window);
        // The second clock captures this, so a change to monotonicMs shows in the elapsed cell of
        // the next row the log writes.
        datalog->setClocks({[] { return kWallClock; }, [this] { return monotonicMs; }});
    }

    void TearDown() override
    {
        // The datalog was built on *window, so it is destroyed before the base teardown runs
        // rather than after.
        datalog.reset();
        WindowTest::TearDown();
    }

    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    void start(const QString &file, Datalog::StartAt when = Datalog::StartAt::Now)
    {
        QString error;
        // On refusal the error text the datalog gives is printed with the failure.
        ASSERT_TRUE(datalog->start(file, &error, when)) << error.toStdString();
    }

    // Ends the datalog, waiting until its file is written, and reads the file.
    static QString finish(std::unique_ptr<Datalog> &log, const QString &file)
    {
        // Destroying the datalog is what ends it; afterwards the pointer is null, so a test calls
        // this last and touches the datalog no more.
        log.reset();
        QFile f(file);
        // A file that cannot be opened reads as empty text, which fails the caller's comparison
        // instead of stopping the test.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The event column of every row; empty for the live-frame rows.
    static std::vector<std::string> events(const QString &text)
    {
        QString error;
        // A text that does not parse fails the check and gives an empty list, so the comparison
        // that follows fails too.
        const auto table = parseDatalog(text.toUtf8(), &error);
        EXPECT_TRUE(table) << error.toStdString();
        std::vector<std::string> out;
        if (table)
            for (const QString &event : table->event)
                out.push_back(event.toStdString());
        return out;
    }

    // The event rows that open every log: the program and the port.
    static std::vector<std::string> opening(bool connected)
    {
        // The first event names the program, the second the port, with connected telling whether
        // the link was already up when logging began.
        return {logic::datalogevent::program(CalibrationFile::programName().toStdString()),
                logic::datalogevent::port(1, connected)};
    }

    // The lot date as the window shows it now.
    std::string lotShown() { return form().LabLot->text().toStdString(); }

    std::unique_ptr<Datalog> datalog;
    qint64 monotonicMs = 0;

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(DatalogTest, EachUnitsRowsHoldWhatItsWindowShows)
{
    struct Unit
    {
        int modelByte;
        // Byte changes that give each unit its own mask or stepper cells.
        std::function<void(FrameBuilder &)> adjust;
        const char *modelLine;
        QString values; // speed, TPS, O2, MAP, then the temperatures, steppers and mask
    };
    const QString temperatures = temperature(12000) + QLatin1Char(',') + temperature(30000);
    // Ignition speeds are 30000000 / cylinders / period: 30000000/6/4096 = 1220.7 and
    // 30000000/4/4096 = 1831.1, while both A/F units show 3662.1. The ignition mask byte is logged
    // as is, 0xF3 as 243 and 0x7F as 127. A/F units hold 255 minus each stepper in bytes 2 and 3,
    // so 255 - 120 is logged as 120 and 255 as 0, and their mask cell stays empty.
    const Unit units[] = {
        {6, [](FrameBuilder &f) { f.byte(19, 0xF3); }, "Model: VR-606 (Ignition)",
         QStringLiteral("1220.7,0.500,1.000,24.73,%1,,,243").arg(temperatures)},
        {4, [](FrameBuilder &f) { f.byte(19, 0x7F); }, "Model: VR-404 (Ignition)",
         QStringLiteral("1831.1,0.500,1.000,24.73,%1,,,127").arg(temperatures)},
        {16, [](FrameBuilder &f) { f.byte(2, 255 - 120).byte(3, 255 - 60).byte(19, 255); },
         "Model: VR-606 (A/F)",
         QStringLiteral("3662.1,0.500,1.000,24.73,%1,120,60,").arg(temperatures)},
        {14, [](FrameBuilder &f) { f.byte(2, 255 - 7).byte(3, 255).byte(19, 251); },
         "Model: VR-404 (A/F)",
         QStringLiteral("3662.1,0.500,1.000,24.73,%1,7,0,").arg(temperatures)},
    };
    const QString file = path("units.csv");
    start(file);
    QString expected = QString::fromUtf8(datalogHeaderRecord());
    // Each expected row takes monotonicMs when it is added, so it must be called where the datalog
    // writes the matching row: at 1040 ms the elapsed cell is 1.04 seconds as the log formats
    // seconds.
    const auto row = [&](const QString &cells) {
        expected += kTime + QLatin1Char(',') +
                    QString::fromStdString(
                        logic::formatValue(logic::UnitKind::Seconds, monotonicMs / 1000.0)) +
                    QLatin1Char(',') + cells + QStringLiteral("\r\n");
    };
    // Nine empty value cells come before the event column in an event row; the opening events
    // carry elapsed 0, since no time has passed yet.
    for (const std::string &event : opening(false))
        row(QStringLiteral(",,,,,,,,,") + QString::fromStdString(event));
    for (const Unit &unit : units) {
        // A second between units keeps each unit's rows apart in elapsed time.
        monotonicMs += 1000;
        connectLink();
        row(QStringLiteral(",,,,,,,,,connect port 1"));
        // The frame comes 40 ms after the connect; its model line, lot and values row all carry
        // that time.
        monotonicMs += 40;
        FrameBuilder f = liveFrame(unit.modelByte);
        unit.adjust(f);
        receive(f.bytes());
        // Pic1 is shown only once the window has identified the unit; the model line names the
        // unit that failed.
        ASSERT_TRUE(form().Pic1->isVisible()) << unit.modelLine;
        // The identification events come before the frame's own values row: the model line first,
        // then the lot caption the window shows.
        row(QStringLiteral(",,,,,,,,,%1").arg(QString::fromLatin1(unit.modelLine)));
        row(QStringLiteral(",,,,,,,,,%1").arg(QString::fromStdString(lotShown())));
        // The values row ends with an empty event cell.
        row(unit.values + QLatin1Char(','));
        monotonicMs += 200;
        // Firing the reply time-out 200 ms later ends this link, so the next unit starts from a
        // fresh connect.
        timers.fire(form().TimOut);
        row(QStringLiteral(",,,,,,,,,link lost: reply time-out"));
    }
    // Only frame rows count, one per unit; event rows do not.
    EXPECT_EQ(datalog->rowCount(), 4);
    // Read before finish, which destroys the datalog; the size must equal the bytes the file ends
    // up holding.
    const qint64 size = datalog->size();
    const QString text = finish(datalog, file);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(size, text.toUtf8().size());
}

TEST_F(DatalogTest, TheLinksEventsComeBetweenTheRows)
{
    const QString file = path("events.csv");
    start(file);
    connectLink();
    FrameBuilder six = liveFrame(6);
    six.byte(2, 3); // offers the switch to 4 cylinders
    receive(six.bytes());
    // Clicking Cmd_46 and firing Tim is expected to log "switch", then the unit anew as VR-404
    // from the next frame.
    harness::quickClick(form().Cmd_46);
    timers.fire(form().Tim);
    receive(liveFrame(4).bytes());
    // A staged edit at position 3 that the next frame sends; the expected list puts "Ad/RPM = 100"
    // after that frame's row and before the Write button's "write".
    state().ParamImage[3] = 0x02;
    state().ParamImage[4] = 0x64;
    state().PendingWrite[3] = true;
    receive(liveFrame(4).bytes());
    harness::quickClick(form().Cmd_Write);

    // Every way the link is lost, each after a connect.
    const std::vector<std::pair<const char *, std::function<void()>>> losses = {
        {"reply time-out", [&] { timers.fire(form().TimOut); }},
        {"framing error", [&] { fake->injectEvent(CommEvent::Framing); }},
        {"input overflow", [&] { fake->deliver(std::vector<std::uint8_t>(1100, 0x55)); }},
        {"device lost", [&] { fake->loseDevice(); }},
        {"reopen failed",
         [&] {
             receive(FrameBuilder(6).byte(31, 0).bytes()); // a bad block: the port closes
             // The reopen on the next Tim then fails; the failure is cleared at once so the
             // following connectLink succeeds.
             fake->setOpenFailure(QStringLiteral("the adapter is gone"));
             timers.fire(form().Tim);
             fake->setOpenFailure(std::nullopt);
         }},
    };
    // Each loss follows its own connect, and settle lets its events land before the next connect.
    for (const auto &[cause, lose] : losses) {
        connectLink();
        lose();
        settle();
    }
    // A failed Start is logged as "connect failed" with the reason, and across this whole test it
    // is the only step that shows a box.
    fake->setOpenFailure(QStringLiteral("no such device, or it is busy"));
    form().Cmd_Start->click();
    settle();
    fake->setOpenFailure(std::nullopt);
    ASSERT_EQ(boxes.boxes.size(), 1u);

    // It goes on after all that, with the unit identified anew.
    connectLink();
    // Model byte 16 with byte 19 at 255 is identified as the VR-606 A/F unit and logged with a
    // fresh model line and lot.
    receive(liveFrame(16).byte(19, 255).bytes());

    // Each lot event in the expected list is taken as the caption shown at the end.
    const std::string lot = lotShown();
    const QString text = finish(datalog, file);
    std::vector<std::string> expected = opening(false);
    const std::vector<std::string> after = {
        "connect port 1",
        "Model: VR-606 (Ignition)",
        lot,
        "",
        "switch",
        "Model: VR-404 (Ignition)",
        lot,
        "",
        "",
        "Ad/RPM = 100",
        "write",
        "connect port 1",
        "link lost: reply time-out",
        "connect port 1",
        "link lost: framing error",
        "connect port 1",
        "link lost: input overflow",
        "connect port 1",
        "link lost: device lost",
        "connect port 1",
        "link lost: reopen failed",
        "connect failed: no such device, or it is busy",
        "connect port 1",
        "Model: VR-606 (A/F)",
        lot,
        "",
    };
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(events(text), expected) << text.toStdString();
}

TEST_F(DatalogTest, StartedForTheFirstFrameItLogsFromThatFrameOn)
{
    const QString file = path("first-frame.csv");
    QSignalSpy running(datalog.get(), &Datalog::runningChanged);
    // StartAt::FirstFrame counts as running at once, with one runningChanged(true), yet writes
    // nothing until a frame is shown.
    start(file, Datalog::StartAt::FirstFrame);
    EXPECT_TRUE(datalog->isRunning());
    ASSERT_EQ(running.size(), 1);
    EXPECT_TRUE(running.at(0).at(0).toBool());

    monotonicMs = 5000;
    // The connect and a frame with an unknown model byte come before any shown frame, so neither
    // is logged, and the opening events report the port as connected.
    connectLink();                    // no frame yet: not logged
    receive(FrameBuilder(5).bytes()); // an unknown unit shows nothing
    monotonicMs = 7000;
    receive(liveFrame(6).bytes());
    monotonicMs = 7040;
    receive(liveFrame(6).bytes());

    const std::string lot = lotShown();
    const QString text = finish(datalog, file);
    std::vector<std::string> expected = opening(true);
    for (const char *event : {"Model: VR-606 (Ignition)", lot.c_str(), "", ""})
        expected.emplace_back(event);
    EXPECT_EQ(events(text), expected);
    QString error;
    const auto table = parseDatalog(text.toUtf8(), &error);
    ASSERT_TRUE(table) << error.toStdString();
    // Elapsed counts from the first logged frame at 7000 ms: the two opening events, model, lot
    // and first row are all 0.0, and the frame at 7040 ms is 0.04.
    EXPECT_EQ(table->elapsed, (std::vector<double>{0.0, 0.0, 0.0, 0.0, 0.0, 0.04}));
}

TEST_F(DatalogTest, AFullDiskStopsTheLogAndTheLinkGoesOn)
{
    QSignalSpy failures(datalog.get(), &Datalog::failed);
    QSignalSpy running(datalog.get(), &Datalog::runningChanged);
    // The open succeeds and the failure comes later through the failed signal, hence the wait.
    start(harness::kFullDisk);
    connectLink();
    receive(liveFrame(6).bytes());
    ASSERT_TRUE(failures.wait(kPatienceMs));
    EXPECT_EQ(failures.at(0).at(0).toString(),
              QStringLiteral("The datalog stopped: /dev/full cannot be written: No space left on "
                             "device."));
    EXPECT_FALSE(datalog->isRunning());
    // runningChanged fired true at start and false on the failure.
    ASSERT_EQ(running.size(), 2);
    EXPECT_FALSE(running.at(1).at(0).toBool());

    // The window follows the unit as before, without a box.
    receive(liveFrame(6).word(15, 14, 8192).bytes());
    EXPECT_TRUE(form().Pic1->isVisible());
    EXPECT_NEAR(gaugeValue(form().MgRpm), 30000000.0 / 6 / 8192, 0.01);
    EXPECT_TRUE(fake->portOpen());
    EXPECT_TRUE(boxes.boxes.empty());
    // The later frame brings no second failure and no second running change.
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(running.size(), 2);
}

TEST_F(DatalogTest, AnUnwritableTargetIsRefusedAndNothingElseChanges)
{
    QTemporaryDir dir;
    QSignalSpy running(datalog.get(), &Datalog::runningChanged);
    // Each target's refusal must name its reason, and the log stays stopped.
    for (const auto &target : harness::unwritableTargets(dir)) {
        SCOPED_TRACE(target.what);
        QString error;
        EXPECT_FALSE(datalog->start(target.path, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(target.reason))) << error.toStdString();
        EXPECT_FALSE(datalog->isRunning());
    }
    // A refused start emits no runningChanged at all.
    EXPECT_TRUE(running.isEmpty());
    connectLink();
    receive(liveFrame(4).bytes());
    EXPECT_TRUE(form().Pic1->isVisible());
    // No log runs, so the frame adds no row.
    EXPECT_EQ(datalog->rowCount(), 0);
}

TEST_F(DatalogTest, StartedAgainEachFileHasItsOwnRows)
{
    const QString first = path("first.csv");
    const QString second = path("second.csv");
    QSignalSpy running(datalog.get(), &Datalog::runningChanged);
    // The link is up before the first start, so both files open with the port connected.
    connectLink();
    start(first);
    receive(liveFrame(6).bytes());
    // Starting again stops the running log before the new one runs, giving the false between the
    // two trues.
    start(second); // the first stops
    receive(liveFrame(6).bytes());
    receive(liveFrame(6).bytes());
    datalog->stop();
    EXPECT_FALSE(datalog->isRunning());
    receive(liveFrame(6).bytes()); // not logged
    // rowCount covers the second file only: its two frames, not the one in the first file nor the
    // one after stop.
    EXPECT_EQ(datalog->rowCount(), 2);
    std::vector<bool> states;
    for (const auto &args : running)
        states.push_back(args.at(0).toBool());
    EXPECT_EQ(states, (std::vector<bool>{true, false, true, false}));

    const std::string lot = lotShown();
    // finish reads the first file; the second, already stopped, is read directly.
    const QString one = finish(datalog, first);
    QFile f(second);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString two = QString::fromUtf8(f.readAll());
    std::vector<std::string> expected = opening(true);
    for (const char *event : {"Model: VR-606 (Ignition)", lot.c_str(), ""})
        expected.emplace_back(event);
    EXPECT_EQ(events(one), expected);
    // Started while the unit streams, the second log names it before its first row.
    expected.emplace_back("");
    // The second file's two frames give two empty-event rows, one more than the first.
    EXPECT_EQ(events(two), expected);
}

// An edit is logged by the setting's name and the value the window shows once the unit holds
// it, for settings of one byte and of two, of both kinds of unit and the calendar's lot date.
TEST_F(DatalogTest, AnEditIsLoggedAsTheWindowShowsTheSetting)
{
    struct Edit
    {
        int modelByte;
        int position;
        std::vector<std::uint8_t> bytes;
        std::function<QString()> shown; // the window's caption once the unit reports the bytes
    };
    // The caption is read through the member pointer when the inner lambda runs, after the
    // reported frame, not when the table is built.
    const auto caption = [this](QLabel *Form::*label) {
        return [this, label] { return (form().*label)->text(); };
    };
    // Positions 3, 9, 7 and 14 take two bytes and 11 and 1 take one; model byte 6 is an ignition
    // unit, 16 an A/F unit.
    const Edit edits[] = {
        {6, 3, {0x02, 0x65}, caption(&Form::Lab_AdRPM)},
        {6, 9, {0x03, 0x84}, caption(&Form::Lab_MaxRPM)},
        {6, 11, {9}, caption(&Form::Lab_AdLoad)},
        {16, 1, {140}, caption(&Form::Lab_AfSet)},
        {16, 7, {0x0A, 0xF0}, caption(&Form::Lab_RatedRPM)},
        {6, 14, {0x30, 0x76}, [this] { return form().LabLot->text(); }},
    };
    const QString file = path("edits.csv");
    start(file);
    std::vector<std::string> expected;
    for (const Edit &e : edits) {
        connectLink();
        receive(liveFrame(e.modelByte).bytes());
        for (std::size_t i = 0; i < e.bytes.size(); ++i)
            state().ParamImage[static_cast<std::size_t>(e.position) + i] = e.bytes[i];
        // Only the first byte's position is flagged pending, even for a two-byte setting.
        state().PendingWrite[static_cast<std::size_t>(e.position)] = true;
        const auto sentBefore = parameterFramesSent().size();
        receive(liveFrame(e.modelByte).bytes());
        // The staged edit goes out as exactly one parameter frame with the next frame.
        ASSERT_EQ(parameterFramesSent().size(), sentBefore + 1) << e.position;
        FrameBuilder reported = liveFrame(e.modelByte);
        // The unit reports the new bytes at the live offsets of the setting's positions, which
        // updates the caption the logged event is compared with.
        for (std::size_t i = 0; i < e.bytes.size(); ++i)
            reported.byte(
                static_cast<std::size_t>(protocol::liveOffset(e.position + static_cast<int>(i))),
                e.bytes[i]);
        receive(reported.bytes());
        // "Max RPM: 6500.0 (r/min)" is logged as "Max RPM = 6500.0 (r/min)"; the lot date by its
        // calendar's name.
        QString shown = e.shown();
        if (e.position == 14)
            shown = QStringLiteral("Lot date = ") + shown.section(QLatin1Char(' '), -1);
        else
            shown.replace(QRegularExpression(QStringLiteral(" *: ")), QStringLiteral(" = "));
        expected.push_back(shown.toStdString());
        // The time-out ends the link, so each edit starts from a connect, possibly to the other
        // kind of unit.
        timers.fire(form().TimOut);
    }
    const QString text = finish(datalog, file);
    std::vector<std::string> logged;
    // Only edit events contain " = ", so model lines, lots, rows and link events drop out.
    for (const std::string &event : events(text))
        if (event.find(" = ") != std::string::npos)
            logged.push_back(event);
    EXPECT_EQ(logged, expected) << text.toStdString();
}
