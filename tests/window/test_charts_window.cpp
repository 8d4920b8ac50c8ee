// The chart window beside the calibration window: the live values it charts frame by frame,
// the span chosen, the cursor's reading, and a datalog opened instead, zoomed and panned, or
// refused with a clear reason.

#include "windowfixture.h"

#include "logic/chartaxis.h"
#include "record/datalogcsv.h"
#include "window/chartwindow.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QWheelEvent>

namespace {

constexpr int kPatienceMs = 20000;

const QDateTime kWallClock(QDate(2024, 5, 17), QTime(14, 3, 9, 0), QTimeZone(3600));

// An ignition unit's frame whose speed reads `period`'s r/min: 30000000 / 6 / period.
FrameBuilder frameWithPeriod(int period)
{
    FrameBuilder f = ignitionFrame(6);
    f.word(15, 14, period);
    return f;
}

class ChartsTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        charts = std::make_unique<ChartWindow>(*window);
        charts->setClocks({[this] { return monotonicMs; }, [] { return kWallClock; }});
    }

    void TearDown() override
    {
        charts.reset();
        WindowTest::TearDown();
    }

    void showCharts()
    {
        charts->showAndRaise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(charts.get()));
    }

    // Frames of one unit at `atMs`, each with its period.
    void receiveAt(std::initializer_list<std::pair<qint64, int>> frames)
    {
        for (const auto &[ms, period] : frames) {
            monotonicMs = ms;
            receive(frameWithPeriod(period).bytes());
        }
    }

    QComboBox *spanBox() { return charts->findChild<QComboBox *>(QStringLiteral("ChartSpan")); }

    std::unique_ptr<ChartWindow> charts;
    qint64 monotonicMs = 0;
};

// A datalog file written as the program writes one.
class DatalogFile
{
public:
    // A file that starts with the header row, or with nothing.
    explicit DatalogFile(bool header = true)
    {
        if (header)
            m_text = datalogHeaderRecord();
    }

    DatalogFile &values(double elapsed, double speed, double o2)
    {
        logic::LiveValues live;
        live.engineSpeed = speed;
        live.o2 = o2;
        live.cylinderMask = 0xFF;
        m_text += datalogValueRecord(kWallClock.addMSecs(qRound64(elapsed * 1000)), elapsed, live);
        return *this;
    }
    DatalogFile &event(double elapsed, const QString &what)
    {
        m_text += datalogEventRecord(kWallClock.addMSecs(qRound64(elapsed * 1000)), elapsed, what);
        return *this;
    }
    DatalogFile &raw(const QByteArray &text)
    {
        m_text += text;
        return *this;
    }

    QString save(const QTemporaryDir &dir, const char *name) const
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(m_text);
        return path;
    }

private:
    QByteArray m_text;
};

} // namespace

TEST_F(ChartsTest, EachLiveFrameBecomesASampleOfEveryValue)
{
    showCharts();
    connectLink();
    receiveAt({{0, 5000}, {1000, 2500}, {2000, 3000}});
    ASSERT_EQ(charts->liveHistory().size(), 3u);
    // The newest values, as the window shows them; the values an ignition unit has not, marked
    // as missing.
    EXPECT_EQ(charts->valueReading(0).toStdString(), "speed 1666.7 r/min");
    EXPECT_EQ(charts->valueReading(6).toStdString(), "idle stepper —");
    EXPECT_EQ(charts->valueReading(8).toStdString(), "cylinder mask 255");
    // Drawn at the next refresh of the shown window, without being asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return charts->drawnPoints(0).size() == 3; }, kPatienceMs));
    EXPECT_TRUE(charts->drawnPoints(6).empty());
    EXPECT_EQ(charts->shownRange(), (logic::TimeRange{2.0 - 60, 2.0}));
    const logic::ValueExtent speedAxis = charts->valueAxis(0);
    EXPECT_LT(speedAxis.low, 1000.0);
    EXPECT_GT(speedAxis.high, 2000.0);
}

TEST_F(ChartsTest, AHiddenWindowKeepsTheHistoryAndDrawsItWhenShown)
{
    connectLink();
    receiveAt({{0, 5000}, {1000, 2500}});
    EXPECT_EQ(charts->liveHistory().size(), 2u);
    EXPECT_TRUE(charts->drawnPoints(0).empty());
    showCharts();
    EXPECT_EQ(charts->drawnPoints(0).size(), 2u);
}

TEST_F(ChartsTest, ALostLinkBreaksTheLines)
{
    showCharts();
    connectLink();
    receiveAt({{0, 5000}, {1000, 5000}});
    monotonicMs = 1300;
    timers.fire(form().TimOut);
    connectLink();
    receiveAt({{5000, 2500}, {6000, 2500}});
    charts->refresh();
    // Two stretches of line with a break between them.
    const auto points = charts->drawnPoints(0);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_TRUE(std::isnan(points[2].value));
    EXPECT_DOUBLE_EQ(points[1].value, 1000.0);
    EXPECT_DOUBLE_EQ(points[3].value, 2000.0);
}

TEST_F(ChartsTest, TheSpanChosenIsTheTimeShown)
{
    connectLink();
    // A sample every 2 s for 35 minutes: more than the longest span.
    for (qint64 ms = 0; ms <= 35 * 60 * 1000; ms += 2000) {
        monotonicMs = ms;
        receive(frameWithPeriod(5000).bytes());
    }
    const double newest = charts->liveHistory().lastTime();
    showCharts();
    EXPECT_EQ(charts->span(), 60);
    EXPECT_EQ(charts->shownRange(), (logic::TimeRange{newest - 60, newest}));

    // Chosen as a user does: the list has the focus, the arrow keys pick.
    QComboBox *box = spanBox();
    ASSERT_TRUE(box);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    struct Step
    {
        Qt::Key key;
        int span;
        std::size_t pointsAtMost; // samples in the span, plus the one before it
    };
    const Step steps[] = {
        {Qt::Key_Home, 30, 17},    {Qt::Key_Down, 60, 32}, {Qt::Key_Down, 300, 152},
        {Qt::Key_Down, 1800, 902}, {Qt::Key_Up, 300, 152},
    };
    for (const Step &s : steps) {
        QTest::keyClick(box, s.key);
        EXPECT_EQ(charts->span(), s.span);
        EXPECT_EQ(charts->shownRange(), (logic::TimeRange{newest - s.span, newest})) << s.span;
        EXPECT_FALSE(charts->drawnPoints(0).empty()) << s.span;
        EXPECT_LE(charts->drawnPoints(0).size(), s.pointsAtMost) << s.span;
    }
    // The history is counted in samples at the line's rate: at this slow a rate, all 35
    // minutes are still there.
    EXPECT_EQ(charts->liveHistory().size(), 35u * 30 + 1);
}

TEST_F(ChartsTest, TheCursorReadsOffTimeAndValuesUnderTheMouse)
{
    showCharts();
    connectLink();
    // A sample every 4 s, each with a speed of its own.
    const int periods[] = {5000, 2500, 3000, 6000, 4000, 5000, 2500, 3000, 6000, 4000, 5000};
    for (int i = 0; i < 11; ++i) {
        monotonicMs = 4000 * i;
        receive(frameWithPeriod(periods[i]).bytes());
    }
    charts->refresh();
    QWidget *plot = charts->plotWidget();
    const int y = charts->stripRect(0).center().y();
    struct Case
    {
        double at;
        const char *time;
        const char *speed;
    };
    const Case cases[] = {
        {4.0, "Cursor 0:04.000 (14:03:13.000)", "speed 2000.0 r/min"},
        {12.9, "Cursor 0:12.000 (14:03:21.000)", "speed 833.3 r/min"},
        {13.1, "Cursor 0:12.000 (14:03:21.000)", "speed 833.3 r/min"},
        {40.0, "Cursor 0:40.000 (14:03:49.000)", "speed 1000.0 r/min"},
    };
    for (const Case &c : cases) {
        harness::postMouse(plot, {QEvent::MouseMove}, QPoint(charts->xOf(c.at), y));
        harness::handlePosted();
        ASSERT_TRUE(charts->cursorTime()) << c.at;
        EXPECT_EQ(charts->timeReading().toStdString(), c.time) << c.at;
        EXPECT_EQ(charts->valueReading(0).toStdString(), c.speed) << c.at;
        EXPECT_EQ(charts->valueReading(8).toStdString(), "cylinder mask 255") << c.at;
    }
    // The mouse gone: no cursor, the newest values again.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(plot, &leave);
    EXPECT_FALSE(charts->cursorTime());
    EXPECT_EQ(charts->timeReading(), QString());
    EXPECT_EQ(charts->valueReading(0).toStdString(), "speed 1000.0 r/min");
}

TEST_F(ChartsTest, ADatalogShowsWholeThenZoomsAndPans)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DatalogFile log;
    log.event(0, QStringLiteral("connect port 1"));
    for (int i = 0; i <= 600; ++i)
        log.values(i * 0.5, 1000 + i, 0.5);
    log.event(300.2, QStringLiteral("link lost: reply time-out"));
    const QString path = log.save(dir, "run.csv");

    showCharts();
    QString error;
    ASSERT_TRUE(charts->openDatalog(path, &error)) << error.toStdString();
    charts->refresh(); // on the screen, where the mouse points
    EXPECT_EQ(charts->mode(), ChartWindow::Mode::Datalog);
    EXPECT_EQ(charts->windowTitle(), QStringLiteral("Charts — run.csv"));
    EXPECT_EQ(charts->shownRange(), (logic::TimeRange{0, 300}));
    EXPECT_FALSE(charts->drawnPoints(0).empty());
    EXPECT_TRUE(charts->drawnPoints(6).empty()); // no idle stepper in this log

    // The cursor reads the log's own wall-clock column.
    QWidget *plot = charts->plotWidget();
    const QPoint middle(charts->xOf(150), charts->stripRect(0).center().y());
    harness::postMouse(plot, {QEvent::MouseMove}, middle);
    harness::handlePosted();
    EXPECT_EQ(charts->valueReading(0).toStdString(), "speed 1300.0 r/min");
    EXPECT_TRUE(
        charts->timeReading().startsWith(QStringLiteral("Cursor 2:30.000 (2024-05-17T14:05:39")))
        << charts->timeReading().toStdString();

    // One notch of the wheel forward zooms in around the mouse.
    QWheelEvent wheel(middle, plot->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(plot, &wheel);
    const logic::TimeRange zoomed = charts->shownRange();
    EXPECT_NEAR(zoomed.span(), 240, 1e-6);
    EXPECT_NEAR(zoomed.from, 150 - 240 / 2.0, 1.0); // the mouse's time stays under it

    // A drag to the right shows earlier times, and stops at the log's start.
    const int x0 = charts->xOf(150);
    harness::postMouse(plot, {QEvent::MouseButtonPress}, QPoint(x0, middle.y()));
    harness::handlePosted();
    harness::postMouse(plot, {QEvent::MouseMove}, QPoint(x0 + 40, middle.y()));
    harness::handlePosted();
    const logic::TimeRange panned = charts->shownRange();
    EXPECT_LT(panned.from, zoomed.from);
    EXPECT_NEAR(panned.span(), zoomed.span(), 1e-6);
    harness::postMouse(plot, {QEvent::MouseMove}, QPoint(x0 + 4000, middle.y()));
    harness::postMouse(plot, {QEvent::MouseButtonRelease}, QPoint(x0 + 4000, middle.y()));
    harness::handlePosted();
    EXPECT_NEAR(charts->shownRange().from, 0, 1e-9);

    // A span chosen in a log shows that much around the middle; the whole log comes back.
    charts->setSpan(30);
    EXPECT_NEAR(charts->shownRange().span(), 30, 1e-9);
    charts->findChild<QPushButton *>(QStringLiteral("ChartWhole"))->click();
    EXPECT_EQ(charts->shownRange(), (logic::TimeRange{0, 300}));

    // Live again.
    charts->findChild<QPushButton *>(QStringLiteral("ChartLive"))->click();
    EXPECT_EQ(charts->mode(), ChartWindow::Mode::Live);
    EXPECT_EQ(charts->windowTitle(), QStringLiteral("Charts — live values"));
}

TEST_F(ChartsTest, ABadDatalogIsRefusedWithItsReasonAndTheChartsStayAsTheyWere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good =
        DatalogFile().values(0, 1000, 0.5).values(1, 1100, 0.6).save(dir, "good.csv");
    struct Case
    {
        const char *name;
        QString path;
        QString reason; // what the message says besides the file's name
    };
    const Case cases[] = {
        {"no such file", dir.filePath(QStringLiteral("missing.csv")),
         QStringLiteral("cannot be read")},
        {"no datalog at all",
         DatalogFile(false).raw("just,some\r\ntext,here\r\n").save(dir, "other.csv"),
         QStringLiteral("Line 1 is no datalog header")},
        {"a broken row",
         DatalogFile().values(0, 1000, 0.5).raw("x,1.000,abc,,,,,,,,,\r\n").save(dir, "broken.csv"),
         QStringLiteral("Line 3")},
        {"only events",
         DatalogFile().event(0, QStringLiteral("connect port 1")).save(dir, "events.csv"),
         QStringLiteral("holds no live values")},
        {"a row going back in time",
         DatalogFile().values(5, 1000, 0.5).values(4, 1000, 0.5).save(dir, "back.csv"),
         QStringLiteral("row 2 goes back in time (4.000 s after 5.000 s)")},
    };

    showCharts();
    QString error;
    ASSERT_TRUE(charts->openDatalog(good, &error)) << error.toStdString();
    for (const Case &c : cases) {
        error.clear();
        EXPECT_FALSE(charts->openDatalog(c.path, &error)) << c.name;
        EXPECT_TRUE(error.contains(QFileInfo(c.path).fileName()))
            << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << c.name << ": " << error.toStdString();
        EXPECT_EQ(charts->datalogPath(), good) << c.name;
        EXPECT_EQ(charts->shownRange(), (logic::TimeRange{0, 1})) << c.name;
    }
}
