// --view: a datalog or a calibration file shown without a link, in the window of its kind; a
// file that cannot be shown is said in a box and ends the view.

#include "windowfixture.h"

#include "calibration/calibrationfile.h"
#include "support/calibrationunit.h"
#include "workshop/chartwindow.h"
#include "workshop/comparedialog.h"
#include "workshop/fileview.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

constexpr int kPatienceMs = 20000;

// A datalog as Orvane wrote them before its first rows named the program, the port and the
// lot date, and before an edit was logged by its setting's name.
const QByteArray kOlderDatalog =
    "time,elapsed (s),speed (r/min),TPS (V),O2 (V),MAP (kPa),coolant (\xC2\xB0"
    "C),air (\xC2\xB0"
    "C),idle stepper (steps),A/F stepper (steps),cylinder mask,event\r\n"
    "2024-05-17T14:03:09.120+02:00,0.000,,,,,,,,,,connect port 1\r\n"
    "2024-05-17T14:03:09.156+02:00,0.036,,,,,,,,,,Model: VR-606 (Ignition)\r\n"
    "2024-05-17T14:03:09.156+02:00,0.036,849.6,0.450,0.535,32.03,20.0,24.0,,,255,\r\n"
    "2024-05-17T14:03:09.190+02:00,0.070,852.3,0.450,0.751,32.27,20.0,24.0,,,255,\r\n"
    "2024-05-17T14:03:09.190+02:00,0.070,,,,,,,,,,parameter 3 = 612\r\n";

class FileViewTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        charts = std::make_unique<ChartWindow>(*window);
        view = std::make_unique<FileView>(*charts, messages);
    }

    void TearDown() override
    {
        view.reset();
        charts.reset();
        WindowTest::TearDown();
    }

    QString write(const char *name, const QByteArray &text) const
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    QString calibrationFile(const char *name) const
    {
        CalibrationFile file;
        file.calibration = fixtures::ignition(6).reported();
        file.saved = QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9));
        file.program = CalibrationFile::programName();
        const QString path = dir.filePath(QString::fromLatin1(name));
        QString error;
        EXPECT_TRUE(file.save(path, &error)) << error.toStdString();
        return path;
    }

    // Opens `path` and waits until its window shows it, or it failed.
    void open(const QString &path)
    {
        QSignalSpy finished(charts.get(), &ChartWindow::openingFinished);
        view->open(path);
        if (FileView::kindOf(path) == FileView::Kind::Datalog) {
            ASSERT_TRUE(finished.wait(kPatienceMs));
        }
    }

    // Nothing of the link moved: the port stayed closed and nothing was sent.
    void expectNoLink()
    {
        EXPECT_FALSE(fake->portOpen());
        EXPECT_TRUE(fake->outputs().empty());
    }

    QTemporaryDir dir;
    RecordingMessageSink messages;
    std::unique_ptr<ChartWindow> charts;
    std::unique_ptr<FileView> view;
};

} // namespace

TEST_F(FileViewTest, AFilesKindIsItsSuffixOrWhatItStartsWith)
{
    const QString calibration = calibrationFile("unit.orvcal");
    QFile::copy(calibration, dir.filePath(QStringLiteral("renamed.json")));
    struct Case
    {
        QString path;
        FileView::Kind kind;
    };
    const Case cases[] = {
        {calibration, FileView::Kind::Calibration},
        {dir.filePath(QStringLiteral("renamed.json")), FileView::Kind::Calibration},
        {write("spaced.txt", "\xEF\xBB\xBF \r\n {\"format\": 1}"), FileView::Kind::Calibration},
        {write("UPPER.ORVCAL", "time,elapsed (s)\r\n"), FileView::Kind::Calibration},
        {write("run.csv", kOlderDatalog), FileView::Kind::Datalog},
        {write("run", kOlderDatalog), FileView::Kind::Datalog},
        {dir.filePath(QStringLiteral("missing.csv")), FileView::Kind::Datalog},
        {dir.path(), FileView::Kind::Datalog},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileView::kindOf(c.path), c.kind) << c.path.toStdString();
}

// A datalog written before its first rows named the program and before edits were named opens
// as it always did, in the chart window only, with the link left alone.
TEST_F(FileViewTest, ADatalogOpensInTheChartWindowWithoutALink)
{
    QSignalSpy failed(view.get(), &FileView::failed);
    const QString path = write("older.csv", kOlderDatalog);
    open(path);
    EXPECT_EQ(view->window(), charts.get());
    EXPECT_TRUE(charts->isVisible());
    EXPECT_EQ(charts->mode(), ChartWindow::Mode::Datalog);
    EXPECT_EQ(charts->datalogPath(), path);
    EXPECT_EQ(charts->drawnPoints(0).size(), 2u);
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_TRUE(failed.isEmpty());
    expectNoLink();
}

// What cannot be charted is said in a box, and the view ends; a log refused later, opened from
// the chart window after one was shown, is only said.
TEST_F(FileViewTest, ADatalogThatCannotBeReadIsSaidAndEndsTheView)
{
    const QString older = write("older.csv", kOlderDatalog);
    struct Case
    {
        QString path;
        const char *says;
    };
    const Case cases[] = {
        {write("no-values.csv", QByteArray(kOlderDatalog).left(kOlderDatalog.indexOf("\r\n") + 2)),
         "holds no live values"},
        {write("garbage.csv", "time,elapsed (s),event\r\nx\"y,1,\r\n"), "double quote"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says);
        charts = std::make_unique<ChartWindow>(*window);
        view = std::make_unique<FileView>(*charts, messages);
        messages.boxes.clear();
        QSignalSpy failed(view.get(), &FileView::failed);
        open(c.path);
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_TRUE(messages.boxes[0].second.contains(QString::fromLatin1(c.says)))
            << messages.boxes[0].second.toStdString();
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString(), messages.boxes[0].second);

        // Shown once, a log refused afterwards is the window's own affair.
        open(older);
        ASSERT_EQ(charts->datalogPath(), older);
        QSignalSpy later(view.get(), &FileView::failed);
        QSignalSpy finished(charts.get(), &ChartWindow::openingFinished);
        charts->beginOpening(c.path);
        ASSERT_TRUE(finished.wait(kPatienceMs));
        EXPECT_EQ(messages.boxes.size(), 2u);
        EXPECT_TRUE(later.isEmpty());
        expectNoLink();
    }
}

TEST_F(FileViewTest, ACalibrationFileOpensInTheComparisonWithNoUnit)
{
    QSignalSpy failed(view.get(), &FileView::failed);
    open(calibrationFile("unit.orvcal"));
    CompareDialog *comparison = view->comparison();
    ASSERT_TRUE(comparison);
    EXPECT_EQ(view->window(), comparison);
    EXPECT_TRUE(comparison->isVisible());
    EXPECT_FALSE(charts->isVisible());
    const int row = comparison->table()->rowOf(QStringLiteral("adRpm"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(comparison->table()->item(row, CompareTable::File)->text(), QStringLiteral("100"));
    // The ECU's column holds what stands for no value, in every row.
    const QString none = comparison->table()->item(row, CompareTable::Unit)->text();
    EXPECT_EQ(none, QStringLiteral("\u2014"));
    for (int r = 0; r < comparison->table()->rowCount(); ++r)
        EXPECT_EQ(comparison->table()->item(r, CompareTable::Unit)->text(), none) << r;
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_TRUE(failed.isEmpty());
    expectNoLink();
}

TEST_F(FileViewTest, ACalibrationFileThatCannotBeUsedIsSaidAndNothingOpens)
{
    QFile good(calibrationFile("unit.orvcal"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray text = good.readAll();
    const QString cut = write("cut.orvcal", text.left(text.size() / 2));
    QSignalSpy failed(view.get(), &FileView::failed);
    open(cut);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_TRUE(messages.boxes[0].second.contains(QStringLiteral("cut.orvcal")))
        << messages.boxes[0].second.toStdString();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(view->window(), nullptr);
    EXPECT_EQ(view->comparison(), nullptr);
    EXPECT_FALSE(charts->isVisible());
    expectNoLink();
}
