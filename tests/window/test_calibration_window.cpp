// Save calibration, Compare with file and Restore from file on the real window and a fake line:
// what is saved, what a restore sends frame by frame, how it ends, and what it refuses.

#include "windowfixture.h"

#include "calibration/calibrationfile.h"
#include "workshop/calibrationtools.h"
#include "workshop/comparedialog.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

namespace {

// A value of `size` bytes at image position `position`, as a live frame reports it.
FrameBuilder &at(FrameBuilder &f, int position, int value, int size = 1)
{
    // Writes the value most significant byte first: the loop starts at the last of the size
    // positions and moves back, taking value % 256 each time. For 350 at position 1 with size 2,
    // position 2 gets 94 and position 1 gets 1. protocol::liveOffset maps each image position to
    // its place in the live frame.
    for (int i = size - 1; i >= 0; --i, value /= 256)
        f.byte(static_cast<std::size_t>(protocol::liveOffset(position + i)), value % 256);
    // Returns the same builder, so several values can be set on one frame in turn.
    return f;
}

// Packs the lot date as year-in-century times 512, plus month times 32, plus day: 12288 + 96 + 21
// = 12405. kLot + 1 is therefore the next day, 2024-03-22, as the tests below expect.
constexpr int kLot = 24 * 512 + 3 * 32 + 21; // 2024-03-21

// A 6-cylinder unit as it comes: Dwell 150, Ad/RPM 100, Base Curve 2000, Rated and Max RPM
// words 1000 and 862, Ad/Load 8, every cylinder, lot 2024-03-21.
FrameBuilder sixCylinders()
{
    // Starts from the fixture's ignition frame for 6 cylinders and overwrites each setting at its
    // image position. Positions 1, 3, 5, 7 and 9 are two-byte words, 11 is one byte and 14 is the
    // two-byte lot.
    FrameBuilder f = ignitionFrame(6);
    at(f, 1, 350, 2);
    at(f, 3, 612, 2);
    at(f, 5, 40400, 2);
    at(f, 7, 1000, 2);
    at(f, 9, 862, 2);
    at(f, 11, 8);
    at(f, 14, kLot, 2);
    return f;
}

FrameBuilder turboUnit()
{
    // The air/fuel unit behind the turbo-table restore. A byte at position 4, a word at 9 and the
    // lot at 14 are set over the fixture's frame.
    FrameBuilder f = airFuelFrame(16, 252);
    at(f, 4, 10);
    at(f, 9, 2308, 2);
    at(f, 14, kLot, 2);
    return f;
}

// The table: periods 7500 down to 2727 r/min, steps 20 to 160, blow-off 2500 and step 200.
FrameBuilder turboTable()
{
    // Built as a table-kind frame, so it is the second input reportedCalibration takes, not a live
    // frame.
    FrameBuilder t(protocol::kTableKind);
    const int periods[] = {7500, 6000, 5000, 4286, 3750, 3333, 3000, 2727};
    // Eight cells: the periods go in as words at table positions 33, 35 … 47. The step bytes go in
    // at positions 49 to 56, falling by 20 from 235 to 95.
    for (int c = 0; c < 8; ++c) {
        const auto high = static_cast<std::size_t>(protocol::tableOffset(33 + 2 * c));
        // The offset of position 33 + 2c is passed first and the offset just below it second.
        t.word(high, high - 1, periods[c]);
        t.byte(static_cast<std::size_t>(protocol::tableOffset(49 + c)), 255 - 20 * (c + 1));
    }
    // Raw offsets 6 and 5 take the blow-off word 2500 and offset 4 the byte 55, written directly
    // rather than through tableOffset.
    t.word(6, 5, 2500).byte(4, 55);
    return t;
}

// Derives the calibration the window would take from a live frame and, when given, a table frame.
// With no table an empty table buffer is passed.
logic::Calibration calibrationOf(const FrameBuilder &live, const FrameBuilder *table = nullptr)
{
    std::vector<std::uint8_t> t;
    if (table)
        t.assign(table->bytes().begin(), table->bytes().end());
    auto c = logic::reportedCalibration(live.frame(), t);
    // A failure here is recorded but not fatal, so the test goes on with a default Calibration.
    EXPECT_TRUE(c);
    return c.value_or(logic::Calibration{});
}

class CalibrationWindow : public WindowTest
{
protected:
    // Every dialog and the clock the tools use are replaced by lambdas that record what they get
    // and return the fixture's chosen answer, so nothing waits on a person.
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        // path lies in the temporary directory, so a test starts without the file unless it writes
        // one.
        path = m_files.filePath(QStringLiteral("unit.orvcal"));
        CalibrationTools::Services s;
        // Records the suggested name, then runs duringDialog so a test can act while the dialog
        // would be open, and returns answerPath.
        s.saveFileName = [this](QWidget *, const QString &suggested) {
            suggestions << suggested;
            if (duringDialog)
                duringDialog();
            return answerPath;
        };
        s.openFileName = [this](QWidget *, const QString &title, const QString &) {
            openTitles << title;
            // Queued answers in openAnswers are used one per dialog, in order; once they run out
            // every dialog gets answerPath. An empty string stands for Cancel below.
            return openAnswers.isEmpty() ? answerPath : openAnswers.takeFirst();
        };
        s.ask = [this](QWidget *, const QString &, const QString &text) {
            asked << text;
            return answerYes;
        };
        // Keeps the summary the restore would show, so tests can read the plan and comparison even
        // when the answer is no.
        s.confirmRestore = [this](QWidget *, const RestoreSummary &summary) {
            confirmed = summary;
            if (duringDialog)
                duringDialog();
            return answerYes;
        };
        s.inform = [this](QWidget *, const QString &, const QString &text) { informed << text; };
        s.warn = [this](QWidget *, const QString &, const QString &text) { warned << text; };
        // The tools read the time only through this, so the saved time and the suggested file name
        // are fixed.
        s.now = [this] { return now; };
        // The services are handed over here, so every lambda must be assigned before this line.
        tools = std::make_unique<CalibrationTools>(*window, s);
        // The lambdas read answerPath only when called, so setting it after construction still
        // reaches them.
        answerPath = path;
    }

    void TearDown() override
    {
        // The tools were built on *window, so they are released before the base class tears its
        // fixture down.
        tools.reset();
        WindowTest::TearDown();
    }

    // Writes a calibration file as Save would, stamped with the fixture's now. An ASSERT failure
    // here ends only this helper, not the calling test.
    void writeFile(const logic::Calibration &c, const QString &to)
    {
        CalibrationFile f;
        f.calibration = c;
        f.saved = now;
        f.program = QStringLiteral("Orvane test");
        QString error;
        ASSERT_TRUE(f.save(to, &error)) << error.toStdString();
    }

    // Writes raw bytes, so tests can place a file that is not a valid calibration file or is a
    // changed copy of one.
    void writeBytes(const QByteArray &bytes, const QString &to)
    {
        QFile f(to);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QString path;
    QString answerPath;
    // The answer every yes/no question and confirmation gets until a test changes it.
    bool answerYes = true;
    // Runs inside the save dialog and the restore confirmation when set. Tests use it to fire the
    // link timeout or feed frames at that moment.
    std::function<void()> duringDialog;
    QStringList suggestions, asked, informed, warned;
    QStringList openAnswers, openTitles; // the files the open dialogs choose, in turn
    // Empty until a restore confirmation is shown, so tests can tell a refusal before asking from
    // a cancel.
    std::optional<RestoreSummary> confirmed;
    std::unique_ptr<CalibrationTools> tools;

private:
    // Deleted with the fixture, together with every file written into it. SetUp called again
    // inside a test reuses the same directory.
    QTemporaryDir m_files;
};

} // namespace

TEST_F(CalibrationWindow, SaveWritesWhatTheUnitReports)
{
    // Save needs a unit, so it is off before any frame.
    EXPECT_FALSE(tools->saveAction()->isEnabled()) << "no unit yet";
    EXPECT_EQ(tools->saveAction()->shortcut(), QKeySequence(QKeySequence::Save));
    connectLink();
    // One live frame is enough for the unit to be known and Save to turn on.
    receive(sixCylinders().bytes());
    ASSERT_TRUE(tools->saveAction()->isEnabled());
    QSignalSpy status(tools.get(), &CalibrationTools::statusMessage);

    tools->saveAction()->trigger();
    ASSERT_EQ(suggestions.size(), 1);
    // The suggestion names the model, the lot date and the save time from now, and it ends in
    // .orvcal.
    EXPECT_TRUE(suggestions[0].endsWith("/VR-606-Ignition-lot-2024-03-21-20240517-1403.orvcal"))
        << suggestions[0].toStdString();
    // A fresh name in an empty directory asks nothing.
    EXPECT_TRUE(asked.isEmpty());
    const CalibrationRead read = CalibrationFile::load(path);
    ASSERT_TRUE(read.file) << read.error.toStdString();
    // The file must hold exactly the calibration derived from the same frame.
    EXPECT_EQ(read.file->calibration, calibrationOf(sixCylinders()));
    EXPECT_EQ(read.file->saved, now);
    // One status message comes per save, naming the file without its directory.
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(), "Calibration saved to unit.orvcal at 14:03:09");

    // A file name without its extension gets it.
    answerPath = QFileInfo(path).absolutePath() + "/plain";
    tools->saveAction()->trigger();
    // The extension is appended to the chosen name before writing.
    EXPECT_TRUE(QFileInfo::exists(answerPath + ".orvcal"));
}

TEST_F(CalibrationWindow, ABareNameIsNeverSavedOverAnExistingFileWithoutAsking)
{
    connectLink();
    receive(sixCylinders().bytes());
    // The name is chosen without its extension while base.orvcal already exists.
    const QString bare = QFileInfo(path).absolutePath() + "/base";
    const QString full = bare + ".orvcal";
    writeBytes("the workshop's file", full);
    answerPath = bare;

    // A no must leave the existing bytes untouched.
    answerYes = false;
    tools->saveAction()->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("base.orvcal already exists")) << asked[0].toStdString();
    QFile kept(full);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the workshop's file"));
    kept.close();

    answerYes = true;
    tools->saveAction()->trigger();
    // The question comes on every save, including when the answer is yes.
    EXPECT_EQ(asked.size(), 2);
    const CalibrationRead read = CalibrationFile::load(full);
    ASSERT_TRUE(read.file) << read.error.toStdString();
    // Yes replaces base.orvcal with a loadable file, and no file named without the extension
    // appears.
    EXPECT_FALSE(QFileInfo::exists(bare));
}

TEST_F(CalibrationWindow, SavingWithEditsNotStoredAsksFirst)
{
    struct Case
    {
        const char *what;
        std::function<void()> edit;
        bool asks;
    };
    // Moves the VSc slider to 120, then moves focus to Text1 so the window takes the edit. Each
    // settle lets pending events run.
    const auto sendEdit = [this] {
        harness::focusControl(form().VSc);
        ASSERT_TRUE(form().VSc->put(dispid::SliderValue, tarvil::Variant(120)));
        settle();
        form().Text1->setFocus();
        settle();
    };
    // The cases follow one edit through its stages: waiting, carried out by the next frame, then
    // stored by Write.
    const Case cases[] = {
        {"nothing edited", [] {}, false},
        {"an edit waiting to be sent", sendEdit, true},
        {"an edit sent, not written",
         [&] {
             sendEdit();
             // The next frame carries the staged edit out, yet the unit has not stored it.
             receive(sixCylinders().bytes());
         },
         true},
        {"an edit sent and written",
         [&] {
             sendEdit();
             receive(sixCylinders().bytes());
             // Write stores what was sent, after which nothing is left unstored.
             form().Cmd_Write->click();
             settle();
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no file, no questions and no known unit, then reconnects and
        // presses Write once, so nothing carries over from the case before.
        QFile::remove(path);
        asked.clear();
        state().forgetUnit();
        form().Pic1->hide();
        connectLink();
        receive(sixCylinders().bytes());
        form().Cmd_Write->click(); // a clean start for each case
        settle();
        c.edit();
        // Answers no, then yes. Where Save asks, the no leaves no file and the yes writes it;
        // where it does not ask, both saves write.
        for (bool yes : {false, true}) {
            answerYes = yes;
            tools->saveAction()->trigger();
            EXPECT_EQ(QFileInfo::exists(path), yes || !c.asks);
        }
        // Two saves make one question each when the case asks.
        EXPECT_EQ(asked.size(), c.asks ? 2 : 0);
        EXPECT_TRUE(!c.asks || asked.value(0).contains("not stored"));
    }
}

TEST_F(CalibrationWindow, SaveAfterTheLinkWentAwaySavesNothing)
{
    connectLink();
    receive(sixCylinders().bytes());
    // The link goes while the technician picks the file.
    duringDialog = [this] { timers.fire(form().TimOut); };
    tools->saveAction()->trigger();
    // A name was chosen, yet with the unit gone nothing is written and both actions turn off.
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned[0].contains("Nothing was saved"));
    EXPECT_FALSE(tools->saveAction()->isEnabled());
    EXPECT_FALSE(tools->restoreAction()->isEnabled());
}

TEST_F(CalibrationWindow, RestoreSendsOneSettingPerFrameThenChecks)
{
    connectLink();
    FrameBuilder unit = sixCylinders();
    receive(unit.bytes());
    // The file: Ad/RPM 288 (word 800), Ad/Load 20, Max RPM word 1024.
    FrameBuilder wanted = sixCylinders();
    at(wanted, 3, 800, 2);
    at(wanted, 11, 20);
    at(wanted, 9, 1024, 2);
    writeFile(calibrationOf(wanted), path);
    QSignalSpy progress(tools.get(), &CalibrationTools::restoreProgress);
    QSignalSpy finished(tools.get(), &CalibrationTools::restoreFinished);

    tools->restoreAction()->trigger();
    ASSERT_TRUE(confirmed);
    // plan.writes counts what will be sent; comparison.differences counts the settings that
    // differ.
    EXPECT_EQ(confirmed->plan.writes.size(), 3u);
    EXPECT_EQ(confirmed->comparison.differences, 3);
    // Restore is off while a restore runs, so a second cannot start.
    EXPECT_FALSE(tools->restoreAction()->isEnabled());
    // Writes go out only with incoming frames, so triggering sends nothing at once.
    EXPECT_TRUE(parameterFramesSent().empty()) << "nothing before the next frame";

    // One parameter frame per accepted frame, as the editors would stage them.
    const protocol::HostFrame expected[] = {
        hostFrame({0xAA, 0x02, 0x03, 0x03, 0x20, 0xD2}),
        hostFrame({0xAA, 0x01, 0x0B, 0x14, 0x00, 0xCA}),
        hostFrame({0xAA, 0x02, 0x09, 0x04, 0x00, 0xB9}),
    };
    // Each expected frame carries a byte count, the image position and the value most significant
    // byte first. That is 0x03 0x20 = 800 at position 3, byte 20 at position 11, and 0x04 0x00 =
    // 1024 at position 9. Each received frame releases exactly one.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        receive(unit.bytes());
        const auto sent = parameterFramesSent();
        ASSERT_EQ(sent.size(), i + 1);
        EXPECT_EQ(sent.back(), expected[i]) << "frame " << i;
    }
    // Four progress signals arrive, and the fourth reports 3 of 3.
    ASSERT_EQ(progress.count(), 4);
    EXPECT_EQ(progress.at(3), (QVariantList{3, 3}));

    // Frames on their way still report the old values; then the unit reports the new ones.
    receive(unit.bytes());
    EXPECT_EQ(finished.count(), 0);
    // The restore finishes only when the unit reports the file's values, and it signals true for
    // success.
    receive(wanted.bytes());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    ASSERT_EQ(informed.size(), 1);
    EXPECT_TRUE(informed[0].contains("press Write")) << informed[0].toStdString();
    // The restore leaves storing to Write, which stays enabled, and the message says so.
    EXPECT_TRUE(form().Cmd_Write->isEnabled());
    EXPECT_TRUE(tools->restoreAction()->isEnabled());
    // A finished restore sends nothing more on later frames.
    receive(wanted.bytes());
    EXPECT_EQ(parameterFramesSent().size(), 3u) << "nothing more";
}

TEST_F(CalibrationWindow, ValuesTheUnitDoesNotTakeAreListed)
{
    connectLink();
    FrameBuilder unit = sixCylinders();
    receive(unit.bytes());
    FrameBuilder wanted = sixCylinders();
    // Only Ad/Load differs, so the plan holds one write.
    at(wanted, 11, 20);
    writeFile(calibrationOf(wanted), path);
    tools->restoreAction()->trigger();
    receive(unit.bytes());
    ASSERT_EQ(parameterFramesSent().size(), 1u);
    // The unit keeps reporting Ad/Load 8 through all kVerifyFrames frames. The restore then ends
    // with a warning that names both values.
    for (int i = 0; i < logic::RestoreRun::kVerifyFrames; ++i)
        receive(unit.bytes());
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned[0].contains("1 of the values sent did not take")) << warned[0].toStdString();
    EXPECT_TRUE(warned[0].contains("Ad/Load: ECU 8, file 20")) << warned[0].toStdString();
}

// The end of a restore names both values of every setting that still differs from the file:
// those left alone and those the unit did not take.
TEST_F(CalibrationWindow, TheRestoresEndNamesEveryValueThatStillDiffers)
{
    // adLoad20 differs in Ad/Load only. dwellToo also carries a Dwell the restore must leave
    // alone. slowMax is a unit whose Max RPM differs from the stock frame.
    FrameBuilder adLoad20 = sixCylinders();
    at(adLoad20, 11, 20);
    FrameBuilder dwellToo = adLoad20;
    at(dwellToo, 1, 300, 2); // Dwell 100: locked outside service mode
    FrameBuilder slowMax = sixCylinders();
    at(slowMax, 9, 900, 2); // Max RPM 5555.6 (r/min)
    struct Case
    {
        const char *what;
        FrameBuilder unit;   // before, and while the writes go out
        FrameBuilder wanted; // the file
        FrameBuilder after;  // what the unit reports then
        bool taken;
        QString still; // after "Still different from unit.orvcal:", or nothing
    };
    // In "one not taken", the unit keeps the slowMax value while the file wants the stock one, so
    // the restore ends with a warning. The listed settings come in the order Dwell, Ad/Load, Max
    // RPM.
    const Case cases[] = {
        {"every value taken", sixCylinders(), adLoad20, adLoad20, true, {}},
        {"one left alone", sixCylinders(), dwellToo, adLoad20, true, "Dwell: ECU 150, file 100"},
        {"one not taken", slowMax, sixCylinders(), slowMax, false,
         "Max RPM: ECU 5555.6 (r/min), file 5800.5 (r/min)"},
        {"one not taken, one left alone", slowMax, dwellToo, slowMax, false,
         "Dwell: ECU 150, file 100\nAd/Load: ECU 8, file 20\n"
         "Max RPM: ECU 5555.6 (r/min), file 5800.5 (r/min)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is rebuilt for each case, so signals, answers and the unit start fresh.
        TearDown();
        SetUp();
        informed.clear();
        warned.clear();
        connectLink();
        receive(c.unit.bytes());
        writeFile(calibrationOf(c.wanted), path);
        QSignalSpy ended(tools.get(), &CalibrationTools::restoreEnded);
        tools->restoreAction()->trigger();
        ASSERT_TRUE(tools->restoring());
        // Feeds the unit's own frame until every planned write is out, then the after frame. The
        // bound of kVerifyFrames + 2 stops the loop if the restore never ends.
        for (int i = 0; i <= logic::RestoreRun::kVerifyFrames + 2 && tools->restoring(); ++i)
            receive(
                (parameterFramesSent().size() < confirmed->plan.writes.size() ? c.unit : c.after)
                    .bytes());
        ASSERT_FALSE(tools->restoring());
        ASSERT_EQ(ended.count(), 1);
        // A restore whose writes all took ends with an information box, otherwise with a warning;
        // exactly one of the two appears.
        const QStringList &boxes = c.taken ? informed : warned;
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ((c.taken ? warned : informed).size(), 0);
        const QString heading = QStringLiteral("\n\nStill different from unit.orvcal:\n");
        if (c.still.isEmpty()) {
            EXPECT_FALSE(boxes[0].contains("Still different")) << boxes[0].toStdString();
            EXPECT_FALSE(ended.at(0).at(1).toString().contains("Still different"));
        } else {
            // The box lists the differing settings under the heading, one per line. The text
            // carried by restoreEnded holds the same list on one line, joined by "; ".
            EXPECT_TRUE(boxes[0].endsWith(heading + c.still)) << boxes[0].toStdString();
            EXPECT_TRUE(ended.at(0).at(1).toString().endsWith("Still different: " +
                                                              QString(c.still).replace("\n", "; ")))
                << ended.at(0).at(1).toString().toStdString();
        }
    }
}

TEST_F(CalibrationWindow, LinkLossStopsTheRestoreAndSaysHowFarItGot)
{
    connectLink();
    receive(turboUnit().bytes());
    // With Cmd_TB clicked and a table frame received, the window holds table values the comparison
    // can use.
    form().Cmd_TB->click();
    receive(turboUnit().bytes());
    receive(turboTable().bytes());
    // Forgets the output so far, so only frames sent by the restore are counted.
    fake->clearOutputs();

    // Three table cells differ.
    FrameBuilder table = turboTable();
    // Three cells get byte 100, which the warning below reads as 155 against the unit's 20, 40 and
    // 200.
    table.byte(static_cast<std::size_t>(protocol::tableOffset(49)), 100);
    table.byte(static_cast<std::size_t>(protocol::tableOffset(50)), 100);
    table.byte(static_cast<std::size_t>(protocol::tableOffset(59)), 100);
    writeFile(calibrationOf(turboUnit(), &table), path);
    tools->restoreAction()->trigger();
    ASSERT_TRUE(confirmed);
    ASSERT_EQ(confirmed->plan.writes.size(), 3u);
    // The first planned write goes out with this frame.
    receive(turboUnit().bytes());
    ASSERT_EQ(parameterFramesSent().size(), 1u);

    // The technician's own edit waits at a lower position: the restore's next write, staged
    // with the next frame, waits behind it when the link goes.
    harness::focusControl(form().Hsc_AfMin);
    ASSERT_TRUE(form().Hsc_AfMin->put(dispid::SliderValue, tarvil::Variant(100)));
    settle();
    form().Text1->setFocus();
    settle();
    receive(turboTable().bytes());
    ASSERT_EQ(parameterFramesSent().size(), 2u);
    // Byte 2 is the image position, as in the frames above, so the edit at position 3 goes out
    // before the restore's next write.
    EXPECT_EQ(parameterFramesSent().back()[2], 3) << "the edit goes first";
    // The restore's next write still waits, flagged at position 50 of PendingWrite.
    ASSERT_TRUE(state().PendingWrite[50]);
    // The link is lost in the middle of the restore.
    timers.fire(form().TimOut);
    settle();

    ASSERT_EQ(warned.size(), 1);
    // Only the one frame actually sent is counted.
    EXPECT_TRUE(warned[0].contains("after 1 of 3 settings were sent")) << warned[0].toStdString();
    EXPECT_TRUE(warned[0].contains("the link was lost (no frame came from the ECU)"))
        << warned[0].toStdString();
    // The listed values are the ones the unit last reported, so even the setting already sent
    // keeps its old value in the list.
    EXPECT_TRUE(warned[0].endsWith("Still different from unit.orvcal:\n"
                                   "Turbo Control 1 Step: ECU 20, file 155\n"
                                   "Turbo Control 2 Step: ECU 40, file 155\n"
                                   "Blow off Step: ECU 200, file 155"))
        << "as the unit last reported it: " << warned[0].toStdString();
    // Link loss clears the waiting flag, so the write does not go out once frames return.
    EXPECT_FALSE(state().PendingWrite[50]) << "nothing goes out on its own later";

    // Connected again, nothing of the restore is sent.
    fake->clearOutputs();
    // After reconnecting and receiving frames, nothing of the abandoned restore is sent, and
    // Restore is enabled again.
    connectLink();
    receive(turboUnit().bytes());
    receive(turboTable().bytes());
    receive(turboUnit().bytes());
    EXPECT_TRUE(parameterFramesSent().empty());
    EXPECT_TRUE(tools->restoreAction()->isEnabled());
}

TEST_F(CalibrationWindow, BadFilesAreRefusedAndNothingIsSent)
{
    connectLink();
    receive(sixCylinders().bytes());
    // changed differs only in Ad/Load, 20 against the unit's 8.
    FrameBuilder changed = sixCylinders();
    at(changed, 11, 20);
    writeFile(calibrationOf(changed), path);
    QFile good(path);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = good.readAll();
    // Parses the good file's JSON, changes one thing and serializes it again, so each bad file
    // differs from a valid one in a single point.
    const auto edited = [&](const std::function<void(QJsonObject &)> &edit) {
        QJsonObject o = QJsonDocument::fromJson(goodBytes).object();
        edit(o);
        return QJsonDocument(o).toJson();
    };
    // Sets one field of one setting object, such as the bytes array beside its shown value.
    const auto setting = [&](const char *key, const char *name, const QJsonValue &v) {
        return edited([=](QJsonObject &o) {
            QJsonObject settings = o.value("settings").toObject();
            QJsonObject s = settings.value(key).toObject();
            s.insert(name, v);
            settings.insert(key, s);
            o.insert("settings", settings);
        });
    };
    FrameBuilder fourCylinders = sixCylinders();
    // Raw byte 1 set to 4 gives a file from model code 4; the Base Curve word is changed as well.
    fourCylinders.byte(1, 4);
    at(fourCylinders, 5, 26832, 2);
    QTemporaryDir dir;
    const QString other = dir.filePath("four.orvcal");
    writeFile(calibrationOf(fourCylinders), other);
    QFile otherFile(other);
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));

    struct Case
    {
        const char *what;
        QByteArray bytes; // empty: 100 MB of junk
        const char *message;
    };
    // Each bad file must be refused with a message naming its fault and its file name.
    const Case cases[] = {
        {"truncated", goodBytes.left(goodBytes.size() * 2 / 3), "ends too early"},
        {"another format", edited([](QJsonObject &o) { o.insert("format", "other"); }),
         "not an Orvane calibration file"},
        {"newer version", edited([](QJsonObject &o) { o.insert("version", 7); }),
         "newer Orvane (file version 7)"},
        {"other model", otherFile.readAll(), "saved from a VR-404 (Ignition) (model code 4)"},
        {"value out of range", setting("adLoad", "bytes", QJsonArray{256}),
         "out of the range of a byte"},
        {"bytes disagreeing with the value", setting("adLoad", "bytes", QJsonArray{19}),
         "\"adLoad\" shows \"20\", but its bytes show \"19\""},
        {"100 MB of junk", QByteArray(), "too large"},
    };
    // Snapshots the image and the pending flags; a refused file must leave both as they were.
    const auto image = state().ParamImage;
    const auto pending = state().PendingWrite;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        warned.clear();
        confirmed.reset();
        const QString bad = dir.filePath("bad.orvcal");
        // The 100 MB case is made with resize rather than by writing bytes.
        if (c.bytes.isEmpty()) {
            QFile f(bad);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(f.resize(100 * 1024 * 1024));
        } else {
            writeBytes(c.bytes, bad);
        }
        answerPath = bad;
        tools->restoreAction()->trigger();
        // Two frames after the refusal show that nothing is sent later either.
        receive(sixCylinders().bytes());
        receive(sixCylinders().bytes());
        ASSERT_EQ(warned.size(), 1);
        EXPECT_TRUE(warned[0].contains(QString::fromUtf8(c.message))) << warned[0].toStdString();
        EXPECT_TRUE(warned[0].contains("bad.orvcal")) << warned[0].toStdString();
        EXPECT_FALSE(confirmed) << "refused before anything is asked";
        EXPECT_TRUE(parameterFramesSent().empty());
        EXPECT_EQ(state().ParamImage, image);
        EXPECT_EQ(state().PendingWrite, pending);
        EXPECT_TRUE(tools->restoreAction()->isEnabled());
        // Write stays off, since nothing was staged.
        EXPECT_FALSE(form().Cmd_Write->isEnabled());
    }
}

TEST_F(CalibrationWindow, ConfirmationListsWhatIsLeftAloneAndCancelSendsNothing)
{
    connectLink();
    receive(sixCylinders().bytes());
    FrameBuilder wanted = sixCylinders();
    at(wanted, 1, 300, 2);       // Dwell 100: locked outside service mode
    at(wanted, 14, kLot + 1, 2); // the lot date: service mode only
    at(wanted, 3, 700, 2);       // Ad/RPM 188
    at(wanted, 11, 21);          // Ad/Load 21: above its editor's bound 20
    writeFile(calibrationOf(wanted), path);
    // The confirmation is cancelled.
    answerYes = false;
    tools->restoreAction()->trigger();
    ASSERT_TRUE(confirmed);

    // Built from the summary that reached confirmRestore, the dialog gives the texts the
    // technician would see.
    const RestoreDialog dialog(*confirmed, window.get());
    EXPECT_TRUE(dialog.planText().startsWith("1 setting will be written, one with each frame"))
        << dialog.planText().toStdString();
    // Each setting with both its values: what will be written, what is left and why.
    EXPECT_TRUE(dialog.planText().endsWith("press Write.\nAd/RPM: ECU 100, file 188"))
        << dialog.planText().toStdString();
    // Each skipped setting carries its reason, which leaves Ad/RPM as the only write.
    EXPECT_EQ(dialog.skipText(),
              "Left as the ECU holds it:\n"
              "Dwell: ECU 150, file 100, locked outside service mode\n"
              "Ad/Load: ECU 8, file 21, its editor cannot set this value\n"
              "Lot date: ECU 2024-03-21, file 2024-03-22, the lot date is changed only in "
              "service mode");
    const int row = dialog.table()->rowOf("adRpm");
    ASSERT_GE(row, 0);
    // Ad/RPM is marked as differing and shows both values, while Max RPM matches.
    EXPECT_TRUE(dialog.table()->rowDiffers(row));
    EXPECT_EQ(dialog.table()->item(row, CompareTable::Unit)->text(), "100");
    EXPECT_EQ(dialog.table()->item(row, CompareTable::File)->text(), "188");
    EXPECT_FALSE(dialog.table()->rowDiffers(dialog.table()->rowOf("maxRpm")));

    // After Cancel, frames arrive and nothing is sent, and no restore runs.
    receive(sixCylinders().bytes());
    receive(sixCylinders().bytes());
    EXPECT_TRUE(parameterFramesSent().empty());
    EXPECT_FALSE(tools->restoring());

    // Confirmed, but the link goes while the confirmation is open: nothing is sent.
    answerYes = true;
    // The link is lost while the confirmation is open, and the unit reconnects afterwards.
    duringDialog = [this] { timers.fire(form().TimOut); };
    tools->restoreAction()->trigger();
    connectLink();
    receive(sixCylinders().bytes());
    // Even with a yes and the unit back, the plan is dropped and a warning says nothing was sent.
    EXPECT_TRUE(parameterFramesSent().empty());
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned[0].contains("Nothing was sent")) << warned[0].toStdString();
}

TEST_F(CalibrationWindow, NothingToRestoreSaysSo)
{
    connectLink();
    receive(sixCylinders().bytes());
    writeFile(calibrationOf(sixCylinders()), path);
    tools->restoreAction()->trigger();
    // With no difference there is no confirmation, only a message, and the next frame sends
    // nothing.
    EXPECT_FALSE(confirmed);
    ASSERT_EQ(informed.size(), 1);
    EXPECT_TRUE(informed[0].contains("already holds the values")) << informed[0].toStdString();
    receive(sixCylinders().bytes());
    EXPECT_TRUE(parameterFramesSent().empty());
}

TEST_F(CalibrationWindow, ComparisonFollowsTheStream)
{
    connectLink();
    receive(sixCylinders().bytes());
    writeFile(calibrationOf(sixCylinders()), path);
    // The file is the unit's own, so no setting differs at first.
    tools->compareAction()->trigger();
    CompareDialog *dialog = tools->compareDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->summaryText(), "The ECU holds the file's values.");
    EXPECT_EQ(dialog->headerText(), "ECU: VR-606 (Ignition), lot 2024-03-21\n"
                                    "File: VR-606 (Ignition), lot 2024-03-21 (unit.orvcal)");

    struct Case
    {
        const char *what;
        FrameBuilder frame;
        std::vector<QString> differing;
        const char *maxRpmOnUnit;
    };
    FrameBuilder maxChanged = sixCylinders();
    at(maxChanged, 9, 1000, 2);
    FrameBuilder twoChanged = maxChanged;
    at(twoChanged, 12, 0x3F);
    // Each frame replaces the one before: Max RPM word 1000, then position 12 set to 0x3F as well,
    // which shows as cylinderMask, then the unit as it was at first.
    const Case cases[] = {
        {"Max RPM changed", maxChanged, {"maxRpm"}, "5000.0 (r/min)"},
        {"and the cylinders", twoChanged, {"maxRpm", "cylinderMask"}, "5000.0 (r/min)"},
        {"back as it was", sixCylinders(), {}, "5800.5 (r/min)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        receive(c.frame.bytes());
        std::vector<QString> differing;
        // Collects, in table order, the setting keys stored under UserRole in the rows marked as
        // differing.
        for (int r = 0; r < dialog->table()->rowCount(); ++r)
            if (dialog->table()->rowDiffers(r))
                differing.push_back(
                    dialog->table()->item(r, CompareTable::Setting)->data(Qt::UserRole).toString());
        EXPECT_EQ(differing, c.differing);
        const int row = dialog->table()->rowOf("maxRpm");
        EXPECT_EQ(dialog->table()->item(row, CompareTable::Unit)->text(), c.maxRpmOnUnit);
        // The file column never changes; only the unit column follows the stream.
        EXPECT_EQ(dialog->table()->item(row, CompareTable::File)->text(), "5800.5 (r/min)");
    }

    // Another model is shown, not refused; without a unit its column empties.
    FrameBuilder fourCylinders = sixCylinders();
    fourCylinders.byte(1, 4);
    // Forgets the unit and hides Pic1, as the save test does before each case, so the next frame
    // can bring another model.
    state().forgetUnit();
    form().Pic1->hide();
    receive(fourCylinders.bytes());
    // The comparison stays open with a note about the other model instead of being refused.
    EXPECT_TRUE(dialog->headerText().contains("The file was saved from another model."))
        << dialog->headerText().toStdString();
    // Link loss empties the unit column to a dash, and the summary says there is nothing to
    // compare.
    timers.fire(form().TimOut);
    settle();
    EXPECT_EQ(dialog->summaryText(), "No ECU is connected: nothing to compare with.");
    EXPECT_EQ(dialog->table()->item(0, CompareTable::Unit)->text(), "—");
    EXPECT_TRUE(dialog->headerText().startsWith("ECU: not connected"));
}

// With no unit, Compare with file asks for two files and shows them side by side, each column
// named by its file; nothing the unit reports later streams into it. With a unit it compares
// one file with the unit, as ever.
TEST_F(CalibrationWindow, CompareWithNoUnitShowsTwoFilesSideBySide)
{
    FrameBuilder changed = sixCylinders();
    // changed differs at Max RPM and Ad/Load, the 2 settings the summary counts.
    at(changed, 9, 900, 2);
    at(changed, 11, 20);
    const QString first = QFileInfo(path).absolutePath() + "/first.orvcal";
    const QString second = QFileInfo(path).absolutePath() + "/second.orvcal";
    writeFile(calibrationOf(sixCylinders()), first);
    writeFile(calibrationOf(changed), second);

    ASSERT_TRUE(tools->compareAction()->isEnabled()) << "no unit is needed";
    struct Case
    {
        const char *what;
        QStringList answers;
        int dialogsAsked;
        bool shown;
    };
    // With no unit, the first open dialog picks one file and the second picks the other; ""
    // cancels. path is never written in this test, so choosing it makes the second file fail to
    // load and no comparison is shown.
    const Case cases[] = {
        {"the first file cancelled", {""}, 1, false},
        {"the second file cancelled", {first, ""}, 2, false},
        {"the second file refused", {first, path}, 2, false},
        {"two files", {first, second}, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        openTitles.clear();
        openAnswers = c.answers;
        tools->compareAction()->trigger();
        // Cancelling the first file means the second is never asked for.
        EXPECT_EQ(openTitles.size(), c.dialogsAsked);
        EXPECT_EQ(tools->compareDialog() != nullptr, c.shown);
    }
    // After the loop, openTitles holds the last case's titles, and the second one names the first
    // file chosen.
    EXPECT_TRUE(openTitles.value(1).contains("first.orvcal")) << openTitles.value(1).toStdString();
    const QPointer<CompareDialog> dialog = tools->compareDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    const auto columnTitle = [&](int column) {
        return dialog->table()->horizontalHeaderItem(column)->text();
    };
    // The columns take the file names in place of the ECU and File titles.
    EXPECT_EQ(columnTitle(CompareTable::Unit), "first.orvcal");
    EXPECT_EQ(columnTitle(CompareTable::File), "second.orvcal");
    EXPECT_EQ(dialog->summaryText(), "2 settings differ.");
    EXPECT_EQ(dialog->headerText(), "first.orvcal: VR-606 (Ignition), lot 2024-03-21\n"
                                    "second.orvcal: VR-606 (Ignition), lot 2024-03-21");
    const int row = dialog->table()->rowOf("maxRpm");
    ASSERT_GE(row, 0);
    EXPECT_TRUE(dialog->table()->rowDiffers(row));
    EXPECT_EQ(dialog->table()->item(row, CompareTable::Unit)->text(), "5800.5 (r/min)");
    EXPECT_EQ(dialog->table()->item(row, CompareTable::File)->text(), "5555.6 (r/min)");

    // A unit that comes and goes changes nothing in it.
    connectLink();
    receive(changed.bytes());
    EXPECT_EQ(dialog->table()->item(row, CompareTable::Unit)->text(), "5800.5 (r/min)");
    EXPECT_EQ(dialog->summaryText(), "2 settings differ.");
    timers.fire(form().TimOut);
    settle();
    EXPECT_EQ(dialog->table()->item(row, CompareTable::Unit)->text(), "5800.5 (r/min)");

    // With a unit: one file, beside the unit.
    connectLink();
    receive(changed.bytes());
    openTitles.clear();
    // With a unit connected, only one file is asked for, under the plain title.
    openAnswers = {first};
    tools->compareAction()->trigger();
    EXPECT_EQ(openTitles, QStringList{"Compare with file"});
    ASSERT_TRUE(tools->compareDialog());
    // The QPointer is null once the new comparison replaces the old dialog.
    EXPECT_FALSE(dialog) << "one comparison at a time";
    EXPECT_EQ(tools->compareDialog()->table()->horizontalHeaderItem(CompareTable::Unit)->text(),
              "ECU");
    EXPECT_EQ(tools->compareDialog()->summaryText(), "2 settings differ.");
}

// What a restore sends is what the technician agreed to: when the unit's values or the unit
// itself changed while the confirmation was open, the restore as it stands now is asked again.
TEST_F(CalibrationWindow, RestoreAsksAgainWhenWhatItWouldSendChanged)
{
    // wanted differs at Ad/RPM and Ad/Load, so there are two writes when nothing changes.
    FrameBuilder wanted = sixCylinders();
    at(wanted, 3, 800, 2);
    at(wanted, 11, 20);
    struct Case
    {
        const char *what;
        std::function<void()> meanwhile; // while the first confirmation is open
        int confirmations;
        const char *note; // in the second one
        std::size_t writes;
    };
    // In "the unit's values changed", Ad/Load reaches the file's value while the first
    // confirmation is open, leaving one write. In "another unit answered", a unit with a different
    // lot reconnects, so there are still two writes but the change is noted.
    const Case cases[] = {
        {"nothing changed", [] {}, 1, "", 2},
        {"the unit's values changed",
         [&] {
             FrameBuilder moved = sixCylinders();
             at(moved, 11, 20); // Ad/Load is already what the file holds
             receive(moved.bytes());
         },
         2, "values changed", 1},
        {"another unit answered",
         [&] {
             timers.fire(form().TimOut);
             connectLink();
             FrameBuilder other = sixCylinders();
             at(other, 14, kLot + 1, 2);
             receive(other.bytes());
         },
         2, "Another unit answered", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        connectLink();
        receive(sixCylinders().bytes());
        writeFile(calibrationOf(wanted), path);
        std::vector<RestoreSummary> summaries;
        // Records every summary shown and runs the case's change only during the first one, so the
        // second confirmation sees the new state.
        duringDialog = [&] {
            summaries.push_back(*confirmed);
            if (summaries.size() == 1)
                c.meanwhile();
        };
        tools->restoreAction()->trigger();
        // A change while asking brings a second confirmation; no change means just one.
        ASSERT_EQ(static_cast<int>(summaries.size()), c.confirmations);
        // The first summary never has a note. The last note must name what changed, and for
        // nothing changed the empty note always matches.
        EXPECT_TRUE(summaries[0].changedNote.isEmpty());
        EXPECT_TRUE(summaries.back().changedNote.contains(QLatin1String(c.note)))
            << summaries.back().changedNote.toStdString();
        ASSERT_TRUE(tools->restoring());
        // unfinishedRestore returns a non-empty text while a restore runs.
        EXPECT_FALSE(tools->unfinishedRestore().isEmpty());
        // Two frames more than the planned writes are fed, so any extra write would show in the
        // count.
        for (std::size_t i = 0; i < c.writes + 2; ++i)
            receive(sixCylinders().bytes());
        EXPECT_EQ(parameterFramesSent().size(), c.writes)
            << "what was sent is the plan last agreed to";
    }
}

// Store and close while a restore runs says it is not finished and offers to stay.
TEST_F(CalibrationWindow, StoreAndCloseDuringARestoreSaysItIsUnfinished)
{
    // Runs once answering Cancel and once answering Store and close.
    for (const bool stay : {true, false}) {
        SCOPED_TRACE(stay ? "Cancel" : "Store and close");
        TearDown();
        SetUp();
        // The fixture's boxes and programEnds are cleared, so only this close is counted.
        boxes.questions.clear();
        programEnds = 0;
        connectLink();
        FrameBuilder wanted = sixCylinders();
        at(wanted, 3, 800, 2);
        at(wanted, 11, 20);
        at(wanted, 9, 1024, 2);
        receive(sixCylinders().bytes());
        writeFile(calibrationOf(wanted), path);
        tools->restoreAction()->trigger();
        // One of the three writes goes out before the window is closed.
        receive(sixCylinders().bytes());
        ASSERT_EQ(parameterFramesSent().size(), 1u);

        // The first box gets answer 0; the second gets 1 to stay or 0 to go on.
        boxes.answers = {0, stay ? 1 : 0};
        window->close();
        settle();
        // Closing asks two questions, and the second, about the unfinished restore, has Cancel as
        // its last answer.
        ASSERT_EQ(boxes.questions.size(), 2u);
        EXPECT_TRUE(boxes.questions[1].text.contains(
            QStringLiteral("is not finished: 1 of 3 settings were sent")))
            << boxes.questions[1].text.toStdString();
        EXPECT_EQ(boxes.questions[1].answers.back().text, "Cancel");
        // Counts the write command frames sent to the fake line. Store and close sends one and
        // Cancel none, and only Store and close ends the program.
        const auto writes = std::count(fake->outputs().begin(), fake->outputs().end(),
                                       protocol::commandFrame(protocol::kCmdWrite));
        EXPECT_EQ(writes, stay ? 0 : 1);
        EXPECT_EQ(programEnds, stay ? 0 : 1);
        if (stay) {
            // Cancel keeps the restore running.
            EXPECT_TRUE(tools->restoring()) << "Cancel leaves the restore going";
        }
    }
}
