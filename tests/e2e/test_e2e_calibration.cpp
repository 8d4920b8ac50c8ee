// Calibration files end to end: save what the simulated unit holds, change its flash behind the
// window's back, compare, restore, and check what went over the line.

#include "e2efixture.h"

#include "calibration/calibrationfile.h"
#include "model/ecu.h"
#include "model/flashfile.h"
#include "workshop/calibrationtools.h"
#include "workshop/comparedialog.h"

#include <QAction>
#include <QSignalSpy>

#include <fstream>
#include <map>
#include <set>

namespace {

// A setting changed in the unit's flash: `size` bytes at `position`, the new value high byte
// first.
struct Change
{
    int position;
    int size;
    // The test splits the value into bytes high byte first: 400 over two bytes becomes 0x01 then
    // 0x90.
    int value;
};

// One parameterised case per unit model: how the simulator starts, the image it holds, the flash
// changes, and what comparison and restore must report.
struct RoundTrip
{
    const char *name;
    QStringList options; // ecusim's unit
    ecusim::UnitConfig unit;
    // Whether the test types the service-mode key sequence before saving.
    bool serviceMode;
    bool table; // press Turbo and read the table before saving
    std::vector<Change> changes;
    std::set<std::string> differing; // what the comparison lists after the change
    std::set<std::string> skipped;   // what the restore leaves alone
};

// gtest prints a case by its name alone instead of dumping the struct's bytes.
void PrintTo(const RoundTrip &r, std::ostream *out)
{
    *out << r.name;
}

// Mode defaults to Idle; only the air-fuel cases pass another.
ecusim::UnitConfig unitConfig(ecusim::Unit unit, ecusim::AfMode mode = ecusim::AfMode::Idle)
{
    ecusim::UnitConfig c;
    c.unit = unit;
    c.mode = mode;
    return c;
}

// Three fields packed at 512 and 32 per unit plus the last: 23*512 + 1*32 + 2 = 11810, written as
// two bytes at position 14.
constexpr int kLot2023 = 23 * 512 + 1 * 32 + 2; // 2023-01-02

// Each change's position must be that of a setting in the saved file, since the test looks the
// setting up by position and fails when none matches.
const RoundTrip kRoundTrips[] = {
    {"ign6",
     {"--model", "ign6"},
     unitConfig(ecusim::Unit::Ign6),
     true,
     false,
     {{1, 2, 400},
      {3, 2, 812},
      {5, 2, 40000},
      {9, 2, 900},
      {11, 1, 12},
      {12, 1, 0x7F},
      {14, 2, kLot2023}},
     {"dwell", "adRpm", "baseCurve", "maxRpm", "adLoad", "cylinderMask", "lotDate"},
     {}},
    // Outside service mode the Dwell is left alone, and stays different.
    {"ign4",
     {"--model", "ign4"},
     unitConfig(ecusim::Unit::Ign4),
     false,
     false,
     {{1, 2, 420}, {7, 2, 1500}, {11, 1, 16}, {12, 1, 0xF3}},
     {"dwell", "ratedRpm", "adLoad", "cylinderMask"},
     {"dwell"}},
    {"af606",
     {"--model", "af606"},
     unitConfig(ecusim::Unit::Af606),
     true,
     false,
     {{1, 1, 100},
      {2, 1, 60},
      {4, 1, 15},
      {5, 1, 150},
      {6, 1, 80},
      {9, 2, 2400},
      {11, 1, 200},
      {13, 1, 60},
      {14, 2, kLot2023}},
     {"afInitSet", "afMaxIdle", "afAdjust", "idleInitSet", "idleSpeed", "maxRpm", "idleMin",
      "tpsIdleMax", "lotDate"},
     {}},
    {"af404 offering turbo",
     {"--model", "af404-offer"},
     unitConfig(ecusim::Unit::Af404, ecusim::AfMode::IdleTurboOffered),
     false,
     false,
     {{3, 1, 200}, {7, 2, 2800}},
     {"afMin", "ratedRpm"},
     {}},
    {"af606 turbo table",
     {"--model", "af606-turbo"},
     unitConfig(ecusim::Unit::Af606, ecusim::AfMode::Turbo),
     false,
     true,
     {{4, 1, 12}, {37, 2, 4800}, {51, 1, 150}, {57, 2, 2400}, {59, 1, 40}},
     {"afAdjust", "table.cell02", "table.cell10", "table.cell16", "table.cell17"},
     {}},
};

class CalibrationRoundTrip : public EndToEnd, public ::testing::WithParamInterface<RoundTrip>
{
protected:
    void SetUp() override
    {
        // The tools attach to the window EndToEnd::SetUp opens, so it runs first.
        EndToEnd::SetUp();
        ASSERT_TRUE(m_files.isValid());
        path = m_files.filePath(QStringLiteral("unit.orvcal"));
        // Both file dialogs return the one temporary path, every question and the restore
        // confirmation answer yes, and inform and warn texts are collected for later checks.
        CalibrationTools::Services s;
        s.saveFileName = [this](QWidget *, const QString &) { return path; };
        s.openFileName = [this](QWidget *, const QString &, const QString &) { return path; };
        s.ask = [this](QWidget *, const QString &, const QString &text) {
            asked << text;
            return true;
        };
        s.confirmRestore = [this](QWidget *, const RestoreSummary &summary) {
            confirmed = summary;
            return true;
        };
        s.inform = [this](QWidget *, const QString &, const QString &text) { informed << text; };
        s.warn = [this](QWidget *, const QString &, const QString &text) { warned << text; };
        tools = std::make_unique<CalibrationTools>(*window, s);
    }

    void TearDown() override
    {
        // The tools are released before EndToEnd::TearDown destroys the window they were built on.
        tools.reset();
        EndToEnd::TearDown();
    }

    // The keys the open comparison marks as differing.
    std::set<std::string> differing() const
    {
        std::set<std::string> keys;
        // Dereferences compareDialog(), so the comparison must have been opened first.
        for (const auto &row : tools->compareDialog()->comparison().rows)
            if (row.differs)
                keys.insert(row.key);
        return keys;
    }

    // The parameter lines of the simulator's log.
    QStringList parameterLines() const
    {
        QStringList lines;
        // Rereads the whole log on each call; the test slices it by a saved count to see only
        // newer lines.
        for (const QString &line : sim.log().split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral(" parameter ")))
                lines << line;
        return lines;
    }

    QString path;
    QStringList asked, informed, warned;
    std::optional<RestoreSummary> confirmed;
    std::unique_ptr<CalibrationTools> tools;

private:
    QTemporaryDir m_files;
};

} // namespace

TEST_P(CalibrationRoundTrip, SaveChangeCompareRestore)
{
    const RoundTrip &t = GetParam();
    // --flash lets the simulator reread its flash file on request, which the comparison step
    // relies on.
    connectTo(t.options + QStringList{QStringLiteral("--flash"), sim.flashPath()});
    // The test's own copy of the unit's default image, changed below and written out as the new
    // flash.
    ecusim::Image image = ecusim::Ecu::defaultImage(t.unit);
    if (t.serviceMode) {
        // Keys go to the focused widget, or to the window when none has focus.
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                         QStringLiteral("@qhmtqhmt"));
        ASSERT_TRUE(window->linkState().serviceMode);
    }
    if (t.table) {
        QTest::mouseClick(form().Cmd_TB, Qt::LeftButton);
        // The test's image takes the mode byte the Turbo request sets, so the flash written later
        // keeps the unit in that mode.
        image[12] = ecusim::kModeTurboWithTable;
        // Until the live frames report the request taken, too.
        ASSERT_TRUE(waitFor([&] {
            const auto c = tools->reported();
            return c && c->table == logic::TableState::Read &&
                   c->unit.modeByte == ecusim::kModeTurboWithTable;
        }));
    }

    // Save: the file holds what the unit reports.
    ASSERT_TRUE(tools->saveAction()->isEnabled());
    tools->saveAction()->trigger();
    // The Turbo button's table request is a parameter the unit holds but has not stored.
    EXPECT_EQ(asked.size(), t.table ? 1 : 0);
    const CalibrationRead saved = CalibrationFile::load(path);
    ASSERT_TRUE(saved.file) << saved.error.toStdString();
    EXPECT_EQ(saved.file->calibration, tools->reported());
    // Only air-fuel units have a table, and it counts as read only when the Turbo button fetched
    // it.
    const logic::TableState table = !ecusim::isAirFuel(t.unit.unit) ? logic::TableState::None
                                    : t.table                       ? logic::TableState::Read
                                                                    : logic::TableState::NotRead;
    EXPECT_EQ(saved.file->calibration.table, table);

    // Compare: nothing differs, until the unit's flash is changed behind the window's back;
    // the open comparison follows.
    tools->compareAction()->trigger();
    ASSERT_TRUE(tools->compareDialog());
    EXPECT_TRUE(differing().empty());
    for (const Change &c : t.changes) {
        // For 2400 over two bytes, i=1 gets 2400%256 = 96 (0x60), then v becomes 9 and i=0 gets 9
        // (0x09).
        for (int i = c.size - 1, v = c.value; i >= 0; --i, v /= 256)
            image[static_cast<std::size_t>(c.position + i)] = static_cast<std::uint8_t>(v % 256);
    }
    {
        // Closing the stream at the end of the scope completes the file before the reload signal
        // makes the simulator read it.
        std::ofstream flash(sim.flashPath().toStdString());
        flash << ecusim::flashText({t.unit.unit, image});
    }
    ASSERT_TRUE(sim.reloadFlash());
    // The long wait covers the simulator rereading its flash and the comparison catching up from
    // live frames; on failure the lambda lists each differing row as key, unit value and file
    // value.
    EXPECT_TRUE(waitFor([&] { return differing() == t.differing; }, 10000))
        << tools->compareDialog()->summaryText().toStdString() << [&] {
               std::string rows;
               for (const auto &row : tools->compareDialog()->comparison().rows)
                   if (row.differs)
                       rows += row.key + ": " + row.ecu.value_or("-") + " / " +
                               row.file.value_or("-") + "\n";
               return rows;
           }();
    EXPECT_EQ(tools->compareDialog()->summaryText(),
              QStringLiteral("%1 settings differ.").arg(t.differing.size()));
    // The README's picture of a comparison: ORVANE_SCREENSHOT_DIR=docs takes it again.
    const QString shots = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    // Only the ign6 case saves the picture, and only when the variable is set, so ordinary runs
    // write no file.
    if (!shots.isEmpty() && std::string(t.name) == "ign6") {
        EXPECT_TRUE(tools->compareDialog()->grab().save(shots + "/calibration-compare.png"));
    }

    // Restore: confirmed with what is skipped, then one parameter frame per setting.
    const int linesBefore = static_cast<int>(parameterLines().size());
    QSignalSpy finished(tools.get(), &CalibrationTools::restoreFinished);
    tools->restoreAction()->trigger();
    ASSERT_TRUE(confirmed) << warned.join(QLatin1Char('\n')).toStdString();
    std::set<std::string> skipped;
    for (const auto &s : confirmed->plan.skips)
        skipped.insert(s.key);
    EXPECT_EQ(skipped, t.skipped);
    EXPECT_FALSE(tools->restoreAction()->isEnabled()) << "one restore at a time";
    // wait returns false when the signal came before waiting began, so a count of one also passes.
    ASSERT_TRUE(finished.wait(30000) || finished.count() == 1)
        << warned.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(finished.count(), 1);
    // The signal's first argument tells whether the restore succeeded.
    EXPECT_TRUE(finished.at(0).at(0).toBool()) << warned.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(waitFor([&] { return !informed.isEmpty(); }));
    EXPECT_TRUE(informed.back().contains(QStringLiteral("press Write")))
        << informed.back().toStdString();
    EXPECT_TRUE(form().Cmd_Write->isEnabled()) << "the values are not stored yet";

    // The simulator saw exactly one parameter frame for each restored setting, each giving
    // back the saved bytes, and nothing else.
    const ecusim::Image original = [&] {
        ecusim::Image i = ecusim::Ecu::defaultImage(t.unit);
        if (t.table)
            i[12] = ecusim::kModeTurboWithTable;
        return i;
    }();
    std::multiset<QString> expected;
    for (const Change &c : t.changes) {
        const auto setting = std::find_if(saved.file->calibration.settings.begin(),
                                          saved.file->calibration.settings.end(),
                                          [&](const auto &v) { return v.position == c.position; });
        ASSERT_NE(setting, saved.file->calibration.settings.end());
        // A skipped setting sends no frame, so it adds nothing to the expectation.
        if (t.skipped.count(setting->key))
            continue;
        expected.insert(storedParameterFrame(c.position, c.size, original));
    }
    const std::multiset<QString> seen =
        parameterFrames(parameterLines().mid(linesBefore).join(QLatin1Char('\n')));
    EXPECT_EQ(seen, expected) << sim.log().toStdString();
    EXPECT_FALSE(sim.log().contains(QStringLiteral(" write "))) << "Write is the technician's";

    // A second comparison finds only what was left alone.
    EXPECT_TRUE(waitFor([&] { return differing() == t.skipped; }))
        << tools->compareDialog()->summaryText().toStdString();
    EXPECT_TRUE(warned.isEmpty()) << warned.join(QLatin1Char('\n')).toStdString();
    // A reply time-out would mean the link reset during the run.
    EXPECT_EQ(watch.replyTimeouts, 0);
}

INSTANTIATE_TEST_SUITE_P(EachModel, CalibrationRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto &info) {
                             // Test names allow only letters, digits and underscores, so "af404
                             // offering turbo" becomes af404_offering_turbo.
                             std::string name = info.param.name;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
