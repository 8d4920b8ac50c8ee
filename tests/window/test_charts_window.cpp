// The chart window beside the calibration window: the live values it charts frame by frame,
// the span chosen, the cursor's reading, and a datalog opened instead, zoomed and panned, or
// refused with a clear reason.

#include "windowfixture.h"

#include "calibration/calibrationfile.h"
#include "logic/chartaxis.h"
#include "record/datalogcsv.h"
#include "workshop/chartwindow.h"
#include "workshop/comparedialog.h"
#include "workshop/messageboxsink.h"
#include "workshop/plaintext.h"

#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QTimeZone>
#include <QToolTip>
#include <QWheelEvent>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A live-value row of the datalog whose time column holds `time`, whatever it is.
QByteArray rowWithTime(const QString &time, double elapsed)
{
    logic::LiveValues live;
    live.engineSpeed = 1000;
    live.cylinderMask = 0xFF;
    const QByteArray row =
        datalogValueRecord(kWallClock.addMSecs(qRound64(elapsed * 1000)), elapsed, live);
    return csvField(time) + row.mid(row.indexOf(','));
}

// A named pipe that tells whether anything opened it to read: such an opener waits in open()
// until a writer comes, and the probe, trying every few milliseconds, comes, and leaves at once
// (the opener reads the pipe's end).
class PipeProbe
{
public:
    explicit PipeProbe(const QTemporaryDir &dir) : m_path(dir.filePath(QStringLiteral("probe")))
    {
        m_made = ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
        m_thread = std::thread([this, name = QFile::encodeName(m_path)] {
            while (!m_stop) {
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    m_opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~PipeProbe()
    {
        m_stop = true;
        m_thread.join();
    }
    QString path() const { return m_path; }
    bool made() const { return m_made; }
    bool opened() const { return m_opened; }

private:
    QString m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};

// What a file or the command line could hold to make a label load a file (the probe's pipe
// stands for /dev/zero, which would be read until the memory runs out), change what is read, or
// crowd out the rest of a message.
std::vector<QString> hostileTexts(const QString &probe)
{
    QString longField = QStringLiteral("<i>");
    longField += QString(10000 - 7, QLatin1Char('y'));
    longField += QStringLiteral("</i>");
    return {QStringLiteral("<img src=%1>").arg(probe), QStringLiteral("<b>x</b>"), longField};
}

// Calls `inspect` with the first message box shown, and closes it.
void inspectNextBox(std::function<void(QMessageBox &)> inspect)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, inspect] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible()) {
                inspect(*box);
                box->done(0);
                timer->deleteLater();
                return;
            }
        }
    });
    timer->start();
}

} // namespace

TEST_F(ChartsTest, TextFromOutsideIsShownAsItIsInLabelsBoxesAndTooltips)
{
    QTemporaryDir dir;
    const PipeProbe probe(dir);
    ASSERT_TRUE(probe.made());
    const std::vector<QString> texts = hostileTexts(probe.path());
    EXPECT_EQ(ui::quotedField(texts[2]), QStringLiteral("<i>") + QString(36, QLatin1Char('y')) +
                                             QChar(0x2026) + QString(36, QLatin1Char('y')) +
                                             QStringLiteral("</i>"));
    showCharts();
    for (const QString &text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        const QString shown = ui::quotedField(text);
        EXPECT_LE(shown.size(), ui::kQuotedFieldLength);

        // The datalog's time column in the cursor's reading.
        const QString path =
            DatalogFile().raw(rowWithTime(text, 0)).raw(rowWithTime(text, 1)).save(dir, "log.csv");
        QString error;
        ASSERT_TRUE(charts->openDatalog(path, &error)) << error.toStdString();
        charts->setCursorTime(0.0);
        auto *cursor = charts->findChild<QLabel *>(QStringLiteral("ChartTime"));
        ASSERT_TRUE(cursor);
        EXPECT_EQ(cursor->textFormat(), Qt::PlainText);
        EXPECT_EQ(cursor->text(), QStringLiteral("Cursor 0:00.000 (%1)").arg(shown));
        charts->refresh();
        (void)charts->grab(); // laid out and painted

        // A message box, made and shown.
        const auto box =
            makeMessageBox(QMessageBox::Warning, QStringLiteral("Charts"), text, {}, charts.get());
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), text);
        auto *boxLabel = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        ASSERT_TRUE(boxLabel);
        EXPECT_EQ(boxLabel->textFormat(), Qt::PlainText);
        box->show();
        (void)box->grab();
        box->close();

        // The window's boxes, as the tool shows them: modal, until closed.
        QString boxText;
        Qt::TextFormat boxFormat = Qt::AutoText;
        inspectNextBox([&](QMessageBox &shownBox) {
            boxText = shownBox.text();
            boxFormat = shownBox.textFormat();
            (void)shownBox.grab();
        });
        MessageBoxSink(charts.get()).warn(QStringLiteral("Charts"), text);
        EXPECT_EQ(boxText, text);
        EXPECT_EQ(boxFormat, Qt::PlainText);

        // A calibration file's model and lot, and its name, in the comparison.
        CalibrationFile file;
        file.calibration.unit.model = text.toStdString();
        file.calibration.unit.lot = text.toStdString();
        CompareDialog compare(QStringLiteral("/media/usb/<b>unit<b>.orvcal"), file, charts.get());
        EXPECT_EQ(
            compare.headerText(),
            QStringLiteral("ECU: not connected\nFile: %1, lot %1 (<b>unit<b>.orvcal)").arg(shown));
        for (QLabel *label : compare.findChildren<QLabel *>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        compare.show();
        (void)compare.grab();
        compare.close();

        // A tooltip reads as the text itself.
        const QString tip = ui::plainToolTip(text);
        QTextDocument document;
        if (Qt::mightBeRichText(tip))
            document.setHtml(tip);
        else
            document.setPlainText(tip);
        EXPECT_EQ(document.toPlainText(), text);
    }
    EXPECT_FALSE(probe.opened()) << "a text from outside was taken for markup and loaded";
}

TEST_F(ChartsTest, ADatalogIsReadOffTheWindowsThreadWhileTheLinkRuns)
{
    QTemporaryDir dir;
    const QString path =
        DatalogFile().values(0, 1000, 0.5).values(1, 1100, 0.6).save(dir, "run.csv");
    std::mutex mutex;
    std::condition_variable wake;
    bool started = false, go = false;
    QThread *readOn = nullptr;
    charts->setDatalogReader([&](const QString &file, QString *error, DatalogReading &reading) {
        {
            std::unique_lock lock(mutex);
            readOn = QThread::currentThread();
            started = true;
            wake.notify_all();
            // Read on the window's thread, this would wait in vain for the test to go on.
            wake.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] { return go; });
        }
        return readDatalog(file, error, &reading);
    });
    charts->setMessageSink(boxes);
    showCharts();
    connectLink();
    QSignalSpy lost(&window->session(), &LinkSession::linkLost);
    QSignalSpy finished(charts.get(), &ChartWindow::openingFinished);

    charts->beginOpening(path);
    EXPECT_TRUE(charts->isOpening());
    EXPECT_TRUE(charts->findChild<QProgressBar *>(QStringLiteral("ChartOpening"))->isVisible());
    EXPECT_TRUE(charts->findChild<QPushButton *>(QStringLiteral("ChartCancel"))->isVisible());
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(
            wake.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] { return started; }));
        EXPECT_NE(readOn, QCoreApplication::instance()->thread());
    }
    // Meanwhile the window takes the line's frames and charts them.
    receiveAt({{0, 5000}, {1000, 2500}});
    EXPECT_EQ(charts->liveHistory().size(), 2u);
    EXPECT_EQ(charts->mode(), ChartWindow::Mode::Live);
    {
        const std::lock_guard lock(mutex);
        go = true;
        wake.notify_all();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kPatienceMs));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(charts->isOpening());
    EXPECT_EQ(charts->mode(), ChartWindow::Mode::Datalog);
    EXPECT_EQ(charts->datalogPath(), path);
    EXPECT_FALSE(charts->findChild<QProgressBar *>(QStringLiteral("ChartOpening"))->isVisible());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(lost.isEmpty()) << "the link was reset";
}

TEST_F(ChartsTest, AnOpeningCanBeCanceledAndWhatWasShownStays)
{
    QTemporaryDir dir;
    const QString path = DatalogFile().values(0, 1000, 0.5).save(dir, "slow.csv");
    charts->setDatalogReader([](const QString &file, QString *error, DatalogReading &reading) {
        // A reading that takes until it is canceled.
        QDeadlineTimer deadline(kPatienceMs);
        while (!reading.cancel && !deadline.hasExpired())
            QThread::msleep(5);
        return readDatalog(file, error, &reading);
    });
    charts->setMessageSink(boxes);
    showCharts();
    QSignalSpy finished(charts.get(), &ChartWindow::openingFinished);
    charts->beginOpening(path);
    charts->findChild<QPushButton *>(QStringLiteral("ChartCancel"))->click();
    EXPECT_FALSE(charts->isOpening());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kPatienceMs));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(charts->openingNote(), QStringLiteral("Opening slow.csv was canceled."));
    EXPECT_EQ(charts->mode(), ChartWindow::Mode::Live);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ChartsTest, ADatalogCutShortOpensWithWhatItHolds)
{
    QTemporaryDir dir;
    const QByteArray partial = "2024-05-17T14:03:11.000+01:00,2.000,10";
    const QByteArray nuls(1000, '\0');
    const QString path = DatalogFile()
                             .values(0, 1000, 0.5)
                             .values(1, 1100, 0.6)
                             .raw(partial + nuls)
                             .save(dir, "cut.csv");
    charts->setMessageSink(boxes);
    QSignalSpy finished(charts.get(), &ChartWindow::openingFinished);
    charts->beginOpening(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kPatienceMs));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(charts->shownRange(), (logic::TimeRange{0, 1}));
    EXPECT_EQ(charts->openingNote(),
              QStringLiteral("cut.csv ends cut short: its last %1 bytes were left out.")
                  .arg(partial.size() + nuls.size()));
    auto *note = charts->findChild<QLabel *>(QStringLiteral("ChartNote"));
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ChartsTest, WhatIsNoDatalogFileIsRefusedWithAMessage)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder.csv"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString huge = dir.filePath(QStringLiteral("huge.csv"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kMaxDatalogBytes + 1024 * 1024)); // sparse: no disk is used
    }
    struct Case
    {
        QString path;
        const char *message;
    };
    const Case cases[] = {
        {folder, "is a folder, not a datalog file"},
        {huge, "is 257.0 MB large; a datalog of more than 256 MB is not opened"},
    };
    charts->setMessageSink(boxes);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        boxes.boxes.clear();
        QSignalSpy finished(charts.get(), &ChartWindow::openingFinished);
        charts->beginOpening(c.path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kPatienceMs));
        EXPECT_FALSE(finished.at(0).at(0).toBool());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(boxes.boxes[0].second.contains(QString::fromUtf8(c.message)))
            << boxes.boxes[0].second.toStdString();
        EXPECT_EQ(charts->mode(), ChartWindow::Mode::Live);
    }
}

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

TEST_F(ChartsTest, TheLinksEventsAreMarkersWhoseWordsShowUnderTheMouse)
{
    showCharts();
    monotonicMs = 0;
    connectLink();
    receiveAt({{1000, 5000}, {2000, 5000}});
    // An Ad/RPM of 101 staged as its editor stages it: it leaves with the next frame.
    state().ParamImage[3] = 0x02;
    state().ParamImage[4] = 0x65;
    state().PendingWrite[3] = true;
    receiveAt({{3000, 5000}});
    monotonicMs = 5000;
    harness::quickClick(form().Cmd_Write);
    receiveAt({{6000, 5000}});
    charts->refresh();

    EXPECT_EQ(charts->drawnMarkers(), (std::vector<double>{0.0, 1.0, 3.0, 5.0}));
    const std::vector<std::pair<double, QString>> expected = {
        {0.0, QStringLiteral("connect port 1")},
        {1.0, QStringLiteral("Model: VR-606 (Ignition)")},
        {3.0, QStringLiteral("Ad/RPM = 101")},
        {5.0, QStringLiteral("Write")},
    };
    QWidget *plot = charts->plotWidget();
    for (const auto &[time, text] : expected) {
        const int x = charts->xOf(time);
        EXPECT_EQ(charts->markerTextAt(x), text) << time;
        // The tooltip comes where the mouse is, on any strip.
        harness::postMouse(plot, {QEvent::MouseMove},
                           QPoint(x, charts->stripRect(time < 2 ? 0 : 3).center().y()));
        harness::handlePosted();
        const QString words = text; // a structured binding cannot be captured before C++20's fix
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QToolTip::isVisible() && QToolTip::text() == words; }, kPatienceMs))
            << time << ": " << QToolTip::text().toStdString();
        // The mouse leaves the marker's words behind before it comes to the next marker.
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, kPatienceMs));
    }
    // Between markers, no words.
    EXPECT_EQ(charts->markerTextAt(charts->xOf(4.0)), QString());
    harness::postMouse(plot, {QEvent::MouseMove},
                       QPoint(charts->xOf(4.0), charts->stripRect(0).center().y()));
    harness::handlePosted();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QToolTip::isVisible(); }, kPatienceMs));

    // A lost link is a marker too, where the lines break.
    monotonicMs = 7000;
    timers.fire(form().TimOut);
    charts->refresh();
    EXPECT_EQ(charts->markerTextAt(charts->xOf(7.0)), QStringLiteral("link lost: reply time-out"));
}

TEST_F(ChartsTest, ADatalogsEventsAreTheSameMarkers)
{
    QTemporaryDir dir;
    DatalogFile log;
    log.event(0, QStringLiteral("connect port 1"))
        .event(0.5, QStringLiteral("Model: VR-606 (Ignition)"))
        .values(0.5, 1000, 0.5)
        .values(1, 1000, 0.5)
        .event(1.5, QStringLiteral("parameter 3 = 613"))
        .values(2, 1000, 0.5)
        .event(2.5, QStringLiteral("write"))
        .values(3, 1000, 0.5);
    const QString path = log.save(dir, "events.csv");
    showCharts();
    QString error;
    ASSERT_TRUE(charts->openDatalog(path, &error)) << error.toStdString();
    charts->refresh();
    // The connect came before the first value: outside the log's charts.
    EXPECT_EQ(charts->drawnMarkers(), (std::vector<double>{0.5, 1.5, 2.5}));
    EXPECT_EQ(charts->markerTextAt(charts->xOf(1.5)), QStringLiteral("Ad/RPM = 101"));
    EXPECT_EQ(charts->markerTextAt(charts->xOf(2.5)), QStringLiteral("Write"));

    // An event row that goes back in time is refused as a value row is.
    const QString back = DatalogFile()
                             .values(5, 1000, 0.5)
                             .event(4, QStringLiteral("write"))
                             .save(dir, "back-event.csv");
    EXPECT_FALSE(charts->openDatalog(back, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("row 2 goes back in time (4.000 s after 5.000 s)")))
        << error.toStdString();
    EXPECT_EQ(charts->datalogPath(), path);
}

TEST_F(ChartsTest, APausedViewStaysWhileTheHistoryFills)
{
    showCharts();
    connectLink();
    receiveAt({{0, 5000}, {1000, 5000}, {2000, 5000}});
    charts->refresh();
    EXPECT_TRUE(charts->isFollowing());
    auto *pause = charts->findChild<QPushButton *>(QStringLiteral("ChartPause"));
    ASSERT_TRUE(pause);
    pause->click();
    EXPECT_FALSE(charts->isFollowing());
    EXPECT_EQ(pause->text(), QStringLiteral("Resume"));
    const logic::TimeRange held = charts->shownRange();
    receiveAt({{3000, 2500}, {4000, 2500}});
    charts->refresh();
    EXPECT_EQ(charts->liveHistory().size(), 5u);
    EXPECT_EQ(charts->shownRange(), held);
    // The corner reads the newest value shown, not the newest kept.
    EXPECT_EQ(charts->valueReading(0).toStdString(), "speed 1000.0 r/min");
    pause->click();
    EXPECT_TRUE(charts->isFollowing());
    EXPECT_EQ(charts->shownRange(), (logic::TimeRange{4.0 - 60, 4.0}));
    EXPECT_EQ(charts->valueReading(0).toStdString(), "speed 2000.0 r/min");
}

TEST_F(ChartsTest, TheWheelAndADragMoveTheLiveViewAndHoldIt)
{
    showCharts();
    connectLink();
    for (int i = 0; i <= 120; ++i) {
        monotonicMs = i * 500;
        receive(frameWithPeriod(5000).bytes());
    }
    charts->refresh();
    QWidget *plot = charts->plotWidget();
    const QPoint at(charts->xOf(40), charts->stripRect(0).center().y());
    QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(plot, &wheel);
    EXPECT_FALSE(charts->isFollowing());
    EXPECT_NEAR(charts->shownRange().span(), 48, 1e-6);
    const logic::TimeRange zoomed = charts->shownRange();

    // Values still come; the view stays.
    monotonicMs = 61000;
    receive(frameWithPeriod(5000).bytes());
    charts->refresh();
    EXPECT_EQ(charts->shownRange(), zoomed);

    // A drag to the right shows earlier times, within the history.
    const int x0 = charts->xOf(40);
    harness::postMouse(plot, {QEvent::MouseButtonPress}, QPoint(x0, at.y()));
    harness::postMouse(plot, {QEvent::MouseMove}, QPoint(x0 + 4000, at.y()));
    harness::postMouse(plot, {QEvent::MouseButtonRelease}, QPoint(x0 + 4000, at.y()));
    harness::handlePosted();
    EXPECT_NEAR(charts->shownRange().from, 0, 1e-9);
    EXPECT_NEAR(charts->shownRange().span(), zoomed.span(), 1e-6);

    // Live follows the values again.
    charts->findChild<QPushButton *>(QStringLiteral("ChartLive"))->click();
    EXPECT_TRUE(charts->isFollowing());
    EXPECT_EQ(charts->shownRange(), (logic::TimeRange{61.0 - 60, 61.0}));
}

TEST_F(ChartsTest, StripsOfValuesTheUnitLacksAreHiddenAndTheMaskIsALanePerCylinder)
{
    showCharts();
    // Before any value, every strip waits.
    for (std::size_t c = 0; c < logic::kChartColumns; ++c)
        EXPECT_TRUE(charts->isStripShown(c)) << c;
    connectLink();
    FrameBuilder frame = frameWithPeriod(5000);
    monotonicMs = 0;
    receive(frame.byte(19, 0xFF).bytes());
    monotonicMs = 1000;
    receive(frame.byte(19, 0xFE).bytes()); // cylinder B off
    charts->refresh();
    struct Case
    {
        std::size_t column;
        bool shown;
    };
    const Case cases[] = {{0, true}, {3, true}, {6, false}, {7, false}, {8, true}};
    for (const Case &c : cases)
        EXPECT_EQ(charts->isStripShown(c.column), c.shown) << c.column;
    // The lowest strip shown carries the time; the mouse reads the time off a strip shown.
    EXPECT_FALSE(charts->stripRect(8).isEmpty());
    EXPECT_NEAR(charts->timeAt(charts->xOf(0.5)), 0.5, 0.2);

    // Lane A (bit 5 of a six-cylinder unit) stays on; lane B goes off.
    const auto a = charts->lanePoints(0);
    const auto b = charts->lanePoints(1);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a[0].value, logic::laneLevel(0, true));
    EXPECT_EQ(a[1].value, logic::laneLevel(0, true));
    EXPECT_EQ(b[0].value, logic::laneLevel(1, true));
    EXPECT_EQ(b[1].value, logic::laneLevel(1, false));
    EXPECT_EQ(charts->valueAxis(8), (logic::ValueExtent{0.0, 6.0}));
}

TEST_F(ChartsTest, AnotherUnitStartsARunAndTheRunBeforeCanBePicked)
{
    showCharts();
    connectLink();
    receiveAt({{0, 5000}, {1000, 5000}});
    monotonicMs = 1500;
    timers.fire(form().TimOut);
    monotonicMs = 5000;
    connectLink();
    // A four-cylinder unit now.
    for (const qint64 ms : {5000, 6000, 7000}) {
        monotonicMs = ms;
        FrameBuilder four = ignitionFrame(4);
        four.word(15, 14, 5000);
        receive(four.bytes());
    }
    charts->refresh();
    ASSERT_EQ(charts->runs().size(), 2u);
    EXPECT_EQ(charts->shownRunId(), 2);
    EXPECT_TRUE(charts->isFollowing());
    EXPECT_EQ(charts->liveHistory().size(), 3u);
    // No gap joins the two: the new run starts with its own first value.
    const auto points = charts->drawnPoints(0);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[0].time, 5.0);
    // Its connect and model belong to it.
    EXPECT_EQ(charts->markerTextAt(charts->xOf(5.0)),
              QStringLiteral("connect port 1\nModel: VR-404 (Ignition)"));

    // The run before, picked from the list, is shown whole.
    auto *runBox = charts->findChild<QComboBox *>(QStringLiteral("ChartRun"));
    ASSERT_TRUE(runBox);
    ASSERT_EQ(runBox->count(), 2);
    EXPECT_TRUE(runBox->itemText(0).contains(QStringLiteral("VR-606 (Ignition)")))
        << runBox->itemText(0).toStdString();
    EXPECT_TRUE(runBox->itemText(1).contains(QStringLiteral("VR-404 (Ignition)")));
    runBox->setFocus();
    QTest::keyClick(runBox, Qt::Key_Home);
    EXPECT_EQ(charts->shownRunId(), 1);
    EXPECT_FALSE(charts->isFollowing());
    EXPECT_EQ(charts->shownRange(), (logic::TimeRange{0.0, 1.5}));
    EXPECT_EQ(charts->windowTitle(), QStringLiteral("Charts — run 1"));
    // A new value goes to the run filling; the run shown stays.
    monotonicMs = 8000;
    receive(ignitionFrame(4).bytes());
    charts->refresh();
    EXPECT_EQ(charts->shownRunId(), 1);
    EXPECT_EQ(charts->shownRange(), (logic::TimeRange{0.0, 1.5}));
    charts->followLive();
    EXPECT_EQ(charts->shownRunId(), 2);
    EXPECT_EQ(charts->shownRange(), (logic::TimeRange{8.0 - 60, 8.0}));
}
