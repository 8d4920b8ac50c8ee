// The datalog and the line capture against the simulated unit: each unit's rows hold the
// simulator's known values and what the gauges show, and a captured run replayed by the
// simulator shows the window the same values again.

#include "e2efixture.h"

#include "calibration/calibrationfile.h"
#include "logic/datalogcolumns.h"
#include "record/datalogcsv.h"
#include "record/linecapture.h"
#include "workshop/datalog.h"

#include <cmath>
#include <set>

namespace {

// Enough rows to see the values move, few enough to stay in the simulator's first seconds of
// idle.
constexpr qint64 kRows = 40;
constexpr int kPatienceMs = 20000;
// The rows before the first live frame of a log started before Connect: the program and the
// port that open it, then connect, the model and the lot date.
constexpr std::size_t kOpeningRows = 2;
constexpr std::size_t kEventRows = kOpeningRows + 3;

std::size_t columnIndex(std::string_view name)
{
    for (std::size_t c = 0; c < logic::kDatalogColumns.size(); ++c)
        if (logic::kDatalogColumns[c].name == name)
            return c;
    ADD_FAILURE() << "no column " << name;
    return 0;
}

// What a fresh unit of the simulator shows while it idles in its first seconds: the idle speed
// with a little unevenness, the throttle closed, the manifold at idle vacuum, the O2 sensor
// switching, the coolant warming from 20 degrees, the steppers around their settings.
struct Expected
{
    const char *model;
    const char *modelLine;
    bool airFuel;
};

const Expected kUnits[] = {
    {"ign6", "Model: VR-606 (Ignition)", false},
    {"ign4", "Model: VR-404 (Ignition)", false},
    {"af606", "Model: VR-606 (A/F)", true},
    {"af404", "Model: VR-404 (A/F)", true},
};

void PrintTo(const Expected &unit, std::ostream *out)
{
    *out << unit.model;
}

std::string unitName(const ::testing::TestParamInfo<Expected> &info)
{
    return info.param.model;
}

class DatalogEndToEnd : public EndToEnd
{
protected:
    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    std::unique_ptr<Datalog> startDatalog(const QString &path)
    {
        auto log = std::make_unique<Datalog>(*window);
        QString error;
        EXPECT_TRUE(log->start(path, &error)) << error.toStdString();
        return log;
    }

    // Waits for `rows` rows, then stops the log at once: the last row holds the frame the
    // gauges show.
    // Stops the log once it holds at least `rows` live-frame rows; returns how many it holds
    // (frames handled in the same turn of the event loop may add one or two more).
    static qint64 logRows(Datalog &log, qint64 rows)
    {
        EXPECT_TRUE(waitFor([&] { return log.rowCount() >= rows; }, kPatienceMs))
            << log.rowCount() << " rows";
        log.stop();
        return log.rowCount();
    }

    // Ends the log, waiting for its file, and reads it back.
    static DatalogTable finish(std::unique_ptr<Datalog> &log)
    {
        const QString path = log->path();
        log.reset();
        QString error;
        auto table = readDatalog(path, &error);
        EXPECT_TRUE(table) << error.toStdString();
        return table.value_or(DatalogTable{});
    }

    static QByteArray firstLine(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readLine() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

class EachUnitLogged : public DatalogEndToEnd, public ::testing::WithParamInterface<Expected>
{
};

bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

} // namespace

TEST_P(EachUnitLogged, RowsHoldTheSimulatorsValuesAndWhatTheGaugesShow)
{
    const Expected &unit = GetParam();
    const QString path = file("run.csv");
    auto log = startDatalog(path);
    connectTo({QStringLiteral("--model"), QString::fromLatin1(unit.model),
               QStringLiteral("--period"), QStringLiteral("0")});
    const qint64 logged = logRows(*log, kRows);
    // What the window shows now is the last row's frame.
    const double gauges[] = {
        gaugeValue(form().MgRpm), gaugeValue(form().MgTps), gaugeValue(form().MgO2),
        gaugeValue(form().MgMap), gaugeValue(form().MgWT),  gaugeValue(form().MgAT),
    };
    const DatalogTable table = finish(log);

    EXPECT_EQ(firstLine(path), datalogHeaderRecord());
    ASSERT_GE(table.rowCount(), static_cast<std::size_t>(kRows) + kEventRows);
    const std::vector<QString> events(
        table.event.begin(), table.event.begin() + static_cast<std::ptrdiff_t>(kEventRows));
    EXPECT_EQ(events,
              (std::vector<QString>{QStringLiteral("program: ") + CalibrationFile::programName(),
                                    QStringLiteral("port 1 (not connected)"),
                                    QStringLiteral("connect port 1"),
                                    QString::fromLatin1(unit.modelLine), form().LabLot->text()}));

    const auto value = [&](std::string_view column, std::size_t row) {
        return table.values[columnIndex(column)][row];
    };
    double elapsed = 0;
    std::size_t rows = 0;
    for (std::size_t r = kEventRows; r < table.rowCount(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(table.event[r].isEmpty()) << table.event[r].toStdString();
        EXPECT_TRUE(QDateTime::fromString(table.time[r], Qt::ISODateWithMs).isValid())
            << table.time[r].toStdString();
        EXPECT_GE(table.elapsed[r], elapsed);
        elapsed = table.elapsed[r];
        ++rows;

        EXPECT_GT(value("speed", r), 820);
        EXPECT_LT(value("speed", r), 880);
        EXPECT_NEAR(value("TPS", r), 0.45, 0.01);
        EXPECT_NEAR(value("MAP", r), 32, 1.0);
        EXPECT_GE(value("O2", r), 0.09);
        EXPECT_LE(value("O2", r), 0.91);
        EXPECT_NEAR(value("coolant", r), 22, 3);
        EXPECT_NEAR(value("air", r), 24, 2);
        if (unit.airFuel) {
            EXPECT_GE(value("idle stepper", r), 110);
            EXPECT_LE(value("idle stepper", r), 130);
            EXPECT_GE(value("A/F stepper", r), 40);
            EXPECT_LE(value("A/F stepper", r), 180);
            EXPECT_TRUE(std::isnan(value("cylinder mask", r)));
        } else {
            EXPECT_EQ(value("cylinder mask", r), 255); // every cylinder in use
            EXPECT_TRUE(std::isnan(value("idle stepper", r)));
            EXPECT_TRUE(std::isnan(value("A/F stepper", r)));
        }
    }
    EXPECT_EQ(rows, static_cast<std::size_t>(logged));
    EXPECT_GE(rows, static_cast<std::size_t>(kRows));

    // The last row as the gauges show it, to the decimals the log keeps.
    const std::size_t last = table.rowCount() - 1;
    for (std::size_t c = 0; c < std::size(gauges); ++c) {
        const auto &column = logic::kDatalogColumns[c];
        SCOPED_TRACE(column.name);
        EXPECT_NEAR(table.values[c][last], gauges[c],
                    0.5 * std::pow(10.0, -logic::decimals(column.kind)) + 1e-3);
    }
    EXPECT_EQ(watch.replyTimeouts, 0);
    EXPECT_EQ(watch.reopens, 0);
}

INSTANTIATE_TEST_SUITE_P(Simulator, EachUnitLogged, ::testing::ValuesIn(kUnits), unitName);

TEST_F(DatalogEndToEnd, AReplayedCaptureShowsTheSameValuesAgain)
{
    const QString capturePath = file("run.capture");
    auto recorded = startDatalog(file("recorded.csv"));
    auto capture = std::make_unique<LineCapture>(window->serial());
    QString error;
    ASSERT_TRUE(capture->start(capturePath, &error)) << error.toStdString();
    connectTo({QStringLiteral("--model"), QStringLiteral("af606"), QStringLiteral("--period"),
               QStringLiteral("0")});
    // A few frames more than are compared: the tool wakes for whole blocks, so the capture's
    // last bytes, short of a block, stay with the line when it is played back.
    logRows(*recorded, kRows + 3);
    capture->stop();
    capture.reset(); // on the disk now
    const DatalogTable original = finish(recorded);

    // The unit goes away; the simulator plays the capture in its place.
    sim.stop();
    ASSERT_TRUE(waitFor([&] { return form().Pic1->isHidden(); }, kPatienceMs));
    auto replayed = startDatalog(file("replayed.csv"));
    connectTo({QStringLiteral("--replay"), capturePath});
    logRows(*replayed, kRows);
    const DatalogTable again = finish(replayed);

    // The same events and, row by row, the same values; only the times differ.
    // The port's row says whether the link was up as each log started: it was not for the first.
    ASSERT_GE(original.rowCount(), static_cast<std::size_t>(kRows) + kEventRows);
    ASSERT_GE(again.rowCount(), static_cast<std::size_t>(kRows) + kEventRows);
    for (std::size_t r = kOpeningRows; r < static_cast<std::size_t>(kRows) + kEventRows; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(again.event[r], original.event[r]) << again.event[r].toStdString();
        for (std::size_t c = 0; c < logic::kDatalogColumns.size(); ++c)
            EXPECT_TRUE(same(again.values[c][r], original.values[c][r]))
                << logic::kDatalogColumns[c].name << ": " << again.values[c][r] << " replayed, "
                << original.values[c][r] << " recorded";
    }
    // The values moved while recorded: the comparison above compared something.
    std::set<double> speeds(original.values[0].begin() + static_cast<std::ptrdiff_t>(kEventRows),
                            original.values[0].end());
    EXPECT_GT(speeds.size(), 5u);

    // The simulator logged what the tool sent while it replayed.
    expectLogLine(
        QStringLiteral("connect\\s+AA 55 48 07 16 64 checksum=ok not acted on \\(replay\\)$"));
    EXPECT_TRUE(boxes.boxes.empty());
}
