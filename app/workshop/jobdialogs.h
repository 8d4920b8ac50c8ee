#pragma once

#include "record/jobstore.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class CompareDialog;
class QCheckBox;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// The words for a job's records, as every view of a job shows them.
QString restorePointKindText(RestorePointKind kind);
QString attachmentKindText(AttachmentKind kind);
// A moment of a job as its lists show it, in local time: "2026-12-13 10:02".
QString jobTimeText(const QDateTime &at);
// A restore point as the technician tells it from the others: "As found 10:02".
QString restorePointName(const RestorePoint &point);

// What the technician enters about a vehicle: the plate is required, the VIN is empty or 17
// letters and digits without I, O and Q (lower case is taken and read as upper case), the
// odometer digits only. Every value is read trimmed; the plate as typed otherwise.
class VehicleDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Purpose { NewJob, EditVehicle };

    // The most characters each field holds.
    static constexpr int kPlateLength = 20;
    static constexpr int kVinLength = 17;
    static constexpr int kOdometerDigits = 7;
    static constexpr int kShortTextLength = 80;
    static constexpr int kNotesLength = 2000;

    VehicleDialog(const Vehicle &initial, Purpose purpose, QWidget *parent = nullptr);

    // What to do with OK: empty when done, else why not, which the dialog shows while it stays
    // open with everything typed. Without one, OK only closes the dialog.
    void setCommit(std::function<QString(const Vehicle &)> commit);

    Vehicle vehicle() const;
    QPushButton *okButton() const { return m_ok; }
    // Why OK is blocked, or what the commit said; empty when nothing is wrong.
    QString problemText() const;

    // Sized for a screen whose free area is `available`: the whole form when there is room for
    // it, else as much as fits, scrolling inside. Done for the screen it opens on.
    void fitInto(const QSize &available);

    // Why `vin` (trimmed) is no VIN; empty when it is one or empty.
    static QString vinProblem(const QString &vin);

    void accept() override;

private:
    void check();

    QWidget *m_form = nullptr;
    QWidget *m_scroll = nullptr;
    std::function<QString(const Vehicle &)> m_commit;
    QLineEdit *m_plate = nullptr;
    QLineEdit *m_vin = nullptr;
    QLineEdit *m_makeModel = nullptr;
    QLineEdit *m_odometer = nullptr;
    QLineEdit *m_customerName = nullptr;
    QLineEdit *m_customerPhone = nullptr;
    QLineEdit *m_kitSerial = nullptr;
    QLineEdit *m_technician = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_ok = nullptr;
};

// What a search of jobs found, or why it could not be made.
struct FoundJobs
{
    std::vector<Job> jobs; // newest first
    QString error;         // empty when the search was made
};
using JobFinder = std::function<FoundJobs(const JobSearch &)>;

// Jobs → Open…: jobs newest first, found by plate, VIN or customer and optionally by day, listed
// anew as the technician types (once the typing already waiting is taken in). Enter, a
// double-click or Open opens the chosen job, or the first when none is chosen.
class JobBrowser : public QDialog
{
    Q_OBJECT
public:
    enum Column { Opened, Plate, MakeModel, Customer, Unit, State, ColumnCount };

    explicit JobBrowser(JobFinder find, QWidget *parent = nullptr);

    std::optional<qint64> chosenJob() const { return m_chosen; }
    QTableWidget *table() const { return m_table; }
    // "No jobs match.", why the search failed, or empty.
    QString messageText() const;
    JobSearch search() const;

    void accept() override;

private:
    void scheduleQuery();
    void query();
    void updateButtons();

    JobFinder m_find;
    QTimer m_pending; // one query for the typing the event loop hands over together
    std::optional<qint64> m_chosen;
    QLineEdit *m_text = nullptr;
    QCheckBox *m_anyDay = nullptr;
    QDateEdit *m_day = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_open = nullptr;
};

// A job's window: the vehicle and the unit, the restore points and the files the job touched,
// and what can be done with them. It stays open beside the main window.
class JobPanel : public QDialog
{
    Q_OBJECT
public:
    struct Services
    {
        // Whether a unit is connected now, so that a restore point can be sent to it.
        std::function<bool()> canRestore;
        // The vehicle as edited: empty when stored, else why not (the edit stays open).
        std::function<QString(const Vehicle &)> onVehicleEdited;
    };

    enum PointColumn { PointKind, PointTime, PointModel, PointLot, PointSummary, PointColumns };
    enum AttachmentColumn { FileKind, FileTime, FilePath, FileOutcome, FileColumns };

    explicit JobPanel(Services services, QWidget *parent = nullptr);

    // Shows `job` in place: the chosen restore points stay chosen while they are listed.
    void setJob(const Job &job, const std::vector<RestorePoint> &points,
                const std::vector<Attachment> &attachments);
    // Asks canRestore() again: the link came or went.
    void updateActions();

    const Job &job() const { return m_job; }
    QTableWidget *pointTable() const { return m_points; }
    QTableWidget *attachmentTable() const { return m_attachments; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *restoreButton() const { return m_restore; }
    QPushButton *compareWithUnitButton() const { return m_compareWithUnit; }
    QPushButton *compareButton() const { return m_compare; }
    QPushButton *closeJobButton() const { return m_closeJob; }
    // The dialogs it opened, while they are open.
    VehicleDialog *vehicleDialog() const { return m_vehicleDialog; }
    CompareDialog *comparison() const { return m_comparison; }

signals:
    void restoreRequested(const RestorePoint &point);
    void compareWithUnitRequested(const RestorePoint &point);
    void closeJobRequested();

private:
    std::vector<RestorePoint> chosenPoints() const;
    void showFields();
    void editVehicle();
    void compareChosen();

    Services m_services;
    Job m_job;
    std::vector<RestorePoint> m_pointList;
    std::vector<QLabel *> m_values; // the job's fields, in the order they are shown
    QTableWidget *m_points = nullptr;
    QTableWidget *m_attachments = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_compareWithUnit = nullptr;
    QPushButton *m_compare = nullptr;
    QPushButton *m_closeJob = nullptr;
    QPointer<VehicleDialog> m_vehicleDialog;
    QPointer<CompareDialog> m_comparison;
};
