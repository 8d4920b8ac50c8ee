// Draws the job window of the test suite's fixture job (an A/F unit found, then left after a
// Write, a calibration saved and one restored) to the PNG named on the command line, for the
// user guide's picture. No display is needed.
#include "workshop/comparedialog.h"
#include "workshop/jobdialogs.h"
#include "workshop/reportfixture.h"

#include <QApplication>
#include <QTableWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: show_job_panel OUTPUT.png\n");
        return 2;
    }
    Job job = fixtures::job();
    job.unitModel = QStringLiteral("VR-606 (A/F)");
    job.unitLot = QStringLiteral("2024-03-21");
    job.port = QStringLiteral("port 1");
    const std::vector<RestorePoint> points{
        fixtures::point(job.id, RestorePointKind::AsFound, fixtures::at(9, 22),
                        fixtures::airFuelFound()),
        fixtures::point(job.id, RestorePointKind::AsLeft, fixtures::at(10, 41),
                        fixtures::airFuelLeft()),
    };
    Attachment saved;
    saved.jobId = job.id;
    saved.kind = AttachmentKind::CalibrationSaved;
    saved.at = fixtures::at(9, 25);
    saved.path = QStringLiteral("/home/shop/calibrations/AB-123-CD-found.orvcal");
    saved.outcome = QStringLiteral("saved as the ECU reported it");
    Attachment restored = saved;
    restored.kind = AttachmentKind::CalibrationRestored;
    restored.at = fixtures::at(10, 38);
    restored.path = QStringLiteral("/home/shop/calibrations/golf-16-turbo.orvcal");
    restored.outcome = QStringLiteral("Restored 2 settings from golf-16-turbo.orvcal at 10:38.");
    JobPanel panel({[] { return true; }, {}});
    panel.setJob(job, points, {saved, restored});
    panel.resize(900, 620);
    panel.show();
    QApplication::processEvents();
    if (!panel.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "show_job_panel: the picture could not be written\n");
        return 1;
    }
    return 0;
}
