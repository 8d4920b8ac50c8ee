// What the tool must never lose or hold up, against the simulated unit: changes the unit runs
// with and has not stored survive a silent line and a reconnect, and a question about closing
// asked during a restore leaves the link and the restore going.

#include "e2efixture.h"

#include "workshop/calibrationtools.h"
#include "workshop/comparedialog.h"
#include "workshop/unstoredchangesview.h"

#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QSignalSpy>

#include <fstream>

#include "model/ecu.h"
#include "model/flashfile.h"

namespace {

enum Answer { StoreAndClose = 0, CloseWithoutStoring = 1, Cancel = 2 };

const QString kUnstoredTitle = QStringLiteral("GAS Calibration \u2014 changes not stored");

// "Ad/RPM: 100" reads 100.
int captionNumber(const QLabel *label)
{
    return label->text().section(QLatin1Char(':'), 1).trimmed().toInt();
}

} // namespace

TEST_F(EndToEnd, ChangesSentBeforeASilenceAreStillAskedAboutAndStoredOnClose)
{
    connectTo({QStringLiteral("--model"), QStringLiteral("ign6")});
    const int before = captionNumber(form().Lab_AdRPM);

    // An edit of Ad/RPM, sent and reported back by the unit.
    focusControl(form().VSc);
    ASSERT_TRUE(form().VSc->put(dispid::SliderValue, tarvil::Variant(before + 1)));
    form().Text1->setFocus();
    ASSERT_TRUE(waitFor([&] { return captionNumber(form().Lab_AdRPM) == before + 1; }, 5000))
        << form().Lab_AdRPM->text().toStdString();
    EXPECT_EQ(window->windowTitle(), kUnstoredTitle);

    // The unit goes quiet: the link is reset after the reply time-out.
    ASSERT_TRUE(sim.setPaused(true));
    ASSERT_TRUE(waitFor([&] { return form().Pic1->isHidden(); }, 5000));
    EXPECT_GE(watch.replyTimeouts, 1);
    EXPECT_EQ(window->windowTitle(), kUnstoredTitle) << "a silent unit still runs the change";

    // It answers again; Connect is pressed and the same unit is identified.
    ASSERT_TRUE(sim.setPaused(false));
    form().Cmd_Start->click();
    ASSERT_TRUE(waitFor([&] { return form().Pic1->isVisible(); }, 5000)) << sim.log().toStdString();
    ASSERT_TRUE(waitFor([&] {
        return window->unstored().field()->text() ==
               QStringLiteral(
                   "Changes sent before the link was lost may not be stored: press Write");
    }));
    EXPECT_TRUE(form().Cmd_Write->isEnabled());

    // Close asks, naming the change; Store and close puts Write on the wire.
    boxes.answers = {StoreAndClose};
    form().Cmd_End->click();
    ASSERT_TRUE(waitFor([&] { return !boxes.questions.empty(); }));
    EXPECT_TRUE(boxes.questions[0].text.contains(
        QStringLiteral("Ad/RPM %1 \u2192 %2").arg(before).arg(before + 1)))
        << boxes.questions[0].text.toStdString();
    expectLogLine(QStringLiteral(" write\\s+AA 55 48 07 1A 68 checksum=ok"));
}

namespace {

// A restore under way on the simulated unit, with the technician's answers given by the test.
class RestoreUnderWay : public EndToEnd
{
protected:
    void adjustServices(MainWindow::Services &services) override
    {
        // Close is clicked while a decode lets events run, as a quick click lands.
        services.runPendingEvents = [this] {
            if (clickCloseInYield && tools && tools->restoring()) {
                clickCloseInYield = false;
                ++closeClicksInYield;
                form().Cmd_End->click();
            }
            QCoreApplication::processEvents();
        };
    }

    void SetUp() override
    {
        EndToEnd::SetUp();
        ASSERT_TRUE(m_files.isValid());
        path = m_files.filePath(QStringLiteral("unit.orvcal"));
        CalibrationTools::Services s;
        s.saveFileName = [this](QWidget *, const QString &) { return path; };
        s.openFileName = [this](QWidget *, const QString &, const QString &) { return path; };
        s.ask = [](QWidget *, const QString &, const QString &) { return true; };
        s.confirmRestore = [](QWidget *, const RestoreSummary &) { return true; };
        s.inform = [](QWidget *, const QString &, const QString &) {};
        s.warn = [this](QWidget *, const QString &, const QString &text) { warned << text; };
        tools = std::make_unique<CalibrationTools>(*window, s);
    }

    void TearDown() override
    {
        tools.reset();
        EndToEnd::TearDown();
    }

    QString path;
    QStringList warned;
    std::unique_ptr<CalibrationTools> tools;
    bool clickCloseInYield = false;
    int closeClicksInYield = 0;

private:
    QTemporaryDir m_files;
};

} // namespace

TEST_F(RestoreUnderWay, AQuestionLeftOpenDuringARestoreCostsNeitherTheLinkNorTheRestore)
{
    connectTo({QStringLiteral("--model"), QStringLiteral("ign6"), QStringLiteral("--flash"),
               sim.flashPath()});
    tools->save();
    ASSERT_TRUE(QFileInfo::exists(path));

    // The unit's flash changes behind the window's back: the restore has five settings to
    // give back, one per frame, each moving a slider whose change handler yields.
    ecusim::Image image = ecusim::Ecu::defaultImage(ecusim::UnitConfig{});
    image[3] = 0x03, image[4] = 0x20;  // Ad/RPM
    image[9] = 0x03, image[10] = 0x84; // Max RPM
    image[11] = 20;                    // Ad/Load
    image[12] = 0x7F;                  // a cylinder off
    image[7] = 0x05, image[8] = 0xDC;  // Rated RPM
    {
        std::ofstream flash(sim.flashPath().toStdString());
        flash << ecusim::flashText({ecusim::Unit::Ign6, image});
    }
    ASSERT_TRUE(sim.reloadFlash());
    ASSERT_TRUE(waitFor(
        [&] {
            const auto now = tools->reported();
            return now && now->find("adLoad") &&
                   now->find("adLoad")->bytes == std::vector<std::uint8_t>{20};
        },
        5000));

    QSignalSpy progress(tools.get(), &CalibrationTools::restoreProgress);
    QSignalSpy finished(tools.get(), &CalibrationTools::restoreFinished);
    clickCloseInYield = true;
    int receivesWhileAsked = 0;
    int sentWhenAsked = -1;
    int sentWhenAnswered = -1;
    boxes.onAsk = [&] {
        // The question stays open for about five seconds of the unit's frames, its own event
        // loop running as a real box's does.
        sentWhenAsked = progress.isEmpty() ? 0 : progress.last().at(0).toInt();
        const int start = watch.receives;
        QEventLoop open;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &open, [&] {
            if (watch.receives - start >= 125 || watch.replyTimeouts > 0)
                open.quit();
        });
        check.start(20);
        QTimer deadline; // a guard against a hang, not a measurement
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &open, &QEventLoop::quit);
        deadline.start(60000);
        open.exec();
        receivesWhileAsked = watch.receives - start;
        sentWhenAnswered = progress.isEmpty() ? 0 : progress.last().at(0).toInt();
    };
    boxes.answers = {Cancel};
    tools->restoreAction()->trigger();
    ASSERT_TRUE(waitFor([&] { return !boxes.questions.empty(); }, 10000));
    EXPECT_EQ(closeClicksInYield, 1);

    EXPECT_GE(receivesWhileAsked, 125) << "the link starved behind the question";
    EXPECT_EQ(watch.replyTimeouts, 0);
    EXPECT_TRUE(form().Pic1->isVisible());
    EXPECT_GT(sentWhenAnswered, sentWhenAsked) << "the restore stood still behind the question";
    ASSERT_TRUE(finished.wait(30000) || finished.count() == 1) << warned.join('\n').toStdString();
    EXPECT_TRUE(finished.at(0).at(0).toBool()) << warned.join('\n').toStdString();
    EXPECT_TRUE(window->isVisible()) << "Cancel keeps the window";
}
