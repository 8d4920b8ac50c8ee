// The window-less runner against the simulated ECU on a pseudo-terminal: it connects through
// the real serial port, identifies each kind of unit on the receive path the window takes,
// stages one value as an editor would and sees the unit report it back, and writes.

#include "simulatedecu.h"

#include "capture/lineformat.h"
#include "link/headlesslink.h"
#include "link/portresolver.h"
#include "logic/editors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using logic::Editor;

namespace {

// Generous: these waits tell a hang from progress on a busy machine, they measure nothing.
constexpr int kDeadlineMs = 20000;

struct Unit
{
    const char *model; // ecusim --model
    std::uint8_t modelByte;
    std::int16_t modelCode;
    int adRpmPosition; // where the idle editor writes
};

std::ostream &operator<<(std::ostream &out, const Unit &u)
{
    return out << u.model;
}

std::optional<std::int32_t> reported(const std::vector<logic::ReadbackRow> &rows, Editor e)
{
    for (const logic::ReadbackRow &row : rows)
        if (row.editor == e)
            return row.sliderValue;
    return std::nullopt;
}

// Everything the runner reported, in order.
struct Seen
{
    explicit Seen(HeadlessLink &link)
    {
        QObject::connect(&link, &HeadlessLink::identified,
                         [this](std::uint8_t model, const QString &line) {
                             modelByte = model;
                             modelLine = line;
                         });
        QObject::connect(
            &link, &HeadlessLink::liveFrame,
            [this](const logic::LiveFrame &frame, const std::vector<logic::ReadbackRow> &rows) {
                ++liveFrames;
                lastLive = frame;
                if (const auto v = reported(rows, Editor::AdRpm))
                    adRpm.push_back(*v);
            });
        QObject::connect(&link, &HeadlessLink::parameterSent,
                         [this](const protocol::HostFrame &f) { parameters.push_back(f); });
        QObject::connect(&link, &HeadlessLink::writeSent, [this] { ++writes; });
        QObject::connect(&link, &HeadlessLink::linkLost, [this] { ++losses; });
        QObject::connect(&link, &HeadlessLink::failed,
                         [this](const QString &text) { failures.push_back(text); });
    }

    std::optional<std::uint8_t> modelByte;
    QString modelLine;
    int liveFrames = 0;
    logic::LiveFrame lastLive;
    std::vector<std::int32_t> adRpm; // the idle editor's value in each live frame
    std::vector<protocol::HostFrame> parameters;
    int writes = 0;
    int losses = 0;
    QStringList failures;
};

class HeadlessLinkTest : public ::testing::TestWithParam<Unit>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        QString error;
        ASSERT_TRUE(
            sim.start({QStringLiteral("--model"), QString::fromLatin1(GetParam().model)}, &error))
            << error.toStdString();
    }

    QTemporaryDir config;
    SimulatedEcu sim{config.path()};
};

} // namespace

TEST_P(HeadlessLinkTest, IdentifiesStagesAndWritesWithoutAWindow)
{
    const Unit unit = GetParam();
    HeadlessLink link{PortResolver(config.path())};
    Seen seen(link);

    link.connectTo(1);
    ASSERT_TRUE(link.connected()) << seen.failures.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(waitFor([&] { return seen.liveFrames > 0; }, kDeadlineMs))
        << seen.failures.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(seen.modelByte, unit.modelByte);
    EXPECT_FALSE(seen.modelLine.isEmpty());
    EXPECT_TRUE(link.state().identified);
    EXPECT_EQ(link.state().modelCode, unit.modelCode);
    EXPECT_EQ(seen.lastLive.bytes[1], unit.modelByte);
    ASSERT_FALSE(seen.adRpm.empty());

    // A value the unit does not hold yet, as the idle editor's slider would give it.
    const std::int32_t before = seen.adRpm.back();
    const std::int32_t value = before == 123 ? 124 : 123;
    EXPECT_EQ(link.stage(Editor::AdRpm, value), HeadlessLink::Staging::Staged);
    ASSERT_TRUE(waitFor([&] { return !seen.parameters.empty(); }, kDeadlineMs));
    ASSERT_EQ(seen.parameters.size(), 1u);
    EXPECT_EQ(seen.parameters[0][2], unit.adRpmPosition);
    EXPECT_TRUE(link.state().unstoredChanges);

    // The unit took it: a later live frame reports the new value.
    ASSERT_TRUE(waitFor([&] { return seen.adRpm.back() == value; }, kDeadlineMs))
        << "the unit still reports " << seen.adRpm.back();
    QString log;
    const QString sent = QString::fromStdString(capture::hexBytes(seen.parameters[0]));
    EXPECT_TRUE(
        sim.waitForLogLine(QRegularExpression(QStringLiteral("^ *[0-9.]+ parameter +%1 checksum=ok")
                                                  .arg(QRegularExpression::escape(sent))),
                           kDeadlineMs, &log))
        << log.toStdString();

    // Write: the unit stores what it runs with.
    EXPECT_TRUE(link.write());
    EXPECT_EQ(seen.writes, 1);
    EXPECT_FALSE(link.state().unstoredChanges);
    EXPECT_TRUE(sim.waitForLogLine(QRegularExpression(QStringLiteral("^ *[0-9.]+ write ")),
                                   kDeadlineMs, &log))
        << log.toStdString();

    // Nothing else went out, and the link stayed up throughout.
    EXPECT_EQ(seen.parameters.size(), 1u);
    EXPECT_EQ(seen.losses, 0);
    EXPECT_TRUE(seen.failures.isEmpty()) << seen.failures.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachUnit, HeadlessLinkTest,
                         ::testing::Values(Unit{"ign6", 6, 6, 3}, Unit{"ign4", 4, 4, 3},
                                           Unit{"af606", 16, 2, 5}, Unit{"af404", 14, 2, 5}),
                         [](const ::testing::TestParamInfo<Unit> &info) {
                             return std::string(info.param.model);
                         });

TEST(HeadlessLink, RefusesWhatNoEditorWouldStage)
{
    QTemporaryDir config;
    SimulatedEcu sim(config.path());
    QString error;
    ASSERT_TRUE(sim.start({QStringLiteral("--model"), QStringLiteral("ign6")}, &error))
        << error.toStdString();
    HeadlessLink link{PortResolver(config.path())};
    Seen seen(link);

    EXPECT_EQ(link.stage(Editor::AdRpm, 100), HeadlessLink::Staging::NotIdentified);
    link.connectTo(1);
    ASSERT_TRUE(waitFor([&] { return seen.liveFrames > 0; }, kDeadlineMs));
    EXPECT_EQ(link.stage(Editor::AfSet, 10), HeadlessLink::Staging::NotOnThisUnit);
    EXPECT_EQ(link.stage(Editor::AdRpm, 301), HeadlessLink::Staging::OutOfRange);
    EXPECT_EQ(link.stage(Editor::AdRpm, -1), HeadlessLink::Staging::OutOfRange);
    EXPECT_EQ(link.stage(Editor::Dwell, 100), HeadlessLink::Staging::Locked);
    for (bool pending : link.state().PendingWrite)
        EXPECT_FALSE(pending);

    link.close();
    EXPECT_FALSE(link.connected());
    EXPECT_EQ(link.stage(Editor::AdRpm, 100), HeadlessLink::Staging::NotIdentified);
    EXPECT_FALSE(link.write());
    EXPECT_EQ(seen.losses, 0); // closing is no loss
}

TEST(HeadlessLink, ReportsALostLinkAndAPortThatDoesNotOpen)
{
    QTemporaryDir config;
    SimulatedEcu sim(config.path());
    QString error;
    ASSERT_TRUE(sim.start({}, &error)) << error.toStdString();
    HeadlessLink link{PortResolver(config.path())};
    Seen seen(link);

    link.connectTo(1);
    ASSERT_TRUE(waitFor([&] { return seen.liveFrames > 0; }, kDeadlineMs));
    sim.stop(); // the unit goes away
    ASSERT_TRUE(waitFor([&] { return seen.losses > 0; }, kDeadlineMs));
    EXPECT_FALSE(link.connected());
    EXPECT_FALSE(link.state().identified);

    // Port 2 leads nowhere: a link to a device that is not there.
    ASSERT_TRUE(QFile::link(config.path() + QStringLiteral("/absent-device"),
                            config.path() + QStringLiteral("/orvane/ports/com2")));
    link.connectTo(2);
    EXPECT_FALSE(link.connected());
    ASSERT_EQ(seen.failures.size(), 1);
    EXPECT_TRUE(seen.failures[0].contains(QStringLiteral("Port 2")))
        << seen.failures[0].toStdString();
    EXPECT_FALSE(link.write());
}
