#pragma once

#include "calibration/calibrationfile.h"
#include "logic/calibration.h"

#include <QDialog>
#include <QTableWidget>

#include <optional>

class QLabel;

// What the two sides of a comparison are called, in the value columns' titles, the header and
// the summary. Unnamed, they are the connected unit and a file; two stored calibrations are named
// by the technician's words for them ("As found 10:02", "As left 10:40").
struct CompareSides
{
    QString unit; // the first value column, which the Unit column holds
    QString file; // the second value column, which the File column holds
};
// The rows of a comparison: the setting as the window labels it, the unit's value and the
// file's, marked where they differ. Rows are updated in place, so that a comparison redrawn
// with every frame does not flicker or lose the technician's place.
class CompareTable : public QTableWidget
{
    Q_OBJECT
public:
    enum Column { Setting, Unit, File, ColumnCount };

    explicit CompareTable(QWidget *parent = nullptr);

    // The value columns' titles; "ECU" and "File" until named.
    void nameSides(const CompareSides &sides);
    void showComparison(const logic::Comparison &comparison);
    // The row of a setting, or -1.
    int rowOf(const QString &key) const;
    bool rowDiffers(int row) const;

private:
    void setCell(int row, int column, const QString &text, bool differs);
};

// What both sides are: model and lot date of the unit and of the file, and whether the file
// was saved from another model.
QString comparisonHeader(const std::optional<logic::Calibration> &unit,
                         const logic::Calibration &file, const QString &fileName);
// The same for two named calibrations: each side's name, model and lot date, and whether they
// are of different models.
QString comparisonHeader(const CompareSides &sides, const std::optional<logic::Calibration> &unit,
                         const logic::Calibration &file);

// Compare with file: the file's calibration beside what the unit reports, one row per setting,
// kept current while the unit streams. It can stay open while the technician works; without a
// unit the unit's column is empty.
class CompareDialog : public QDialog
{
    Q_OBJECT
public:
    CompareDialog(const QString &fileName, const CalibrationFile &file, QWidget *parent = nullptr);
    // Two calibrations the technician names side by side, `unit` in the Unit column and `file`
    // in the File column; nothing streams into it.
    struct Side
    {
        QString name;
        logic::Calibration calibration;
    };
    CompareDialog(const Side &unit, const Side &file, QWidget *parent = nullptr);

    // What the unit reports now; nothing while no unit is connected.
    void setUnit(const std::optional<logic::Calibration> &unit);

    const logic::Comparison &comparison() const { return m_comparison; }
    CompareTable *table() const { return m_table; }
    QString headerText() const;
    QString summaryText() const;

private:
    void build();

    QString m_fileName;
    CalibrationFile m_file;
    std::optional<CompareSides> m_sides; // unnamed: a unit and a file
    std::optional<logic::Calibration> m_unit;
    logic::Comparison m_comparison;
    QLabel *m_header = nullptr;
    QLabel *m_summary = nullptr;
    CompareTable *m_table = nullptr;
};

// What a restore will do, for the technician to confirm.
struct RestoreSummary
{
    QString fileName;
    logic::Calibration unit;
    logic::Calibration file;
    logic::Comparison comparison;
    logic::RestorePlan plan;
    // Why the technician is asked again: the unit's values changed since the last summary.
    QString changedNote;
};

// Why a setting is left alone, as the confirmation lists it.
QString skipReasonText(logic::SkipReason reason);
// A setting left alone with both its values and why: "Dwell: ECU 150, file 200, locked outside
// service mode".
QString restoreSkipLine(const logic::RestoreSkip &skip);

// The confirmation before a restore: the comparison, what will be written and what is left
// alone and why; Restore or Cancel.
class RestoreDialog : public QDialog
{
    Q_OBJECT
public:
    RestoreDialog(const RestoreSummary &summary, QWidget *parent = nullptr);

    CompareTable *table() const { return m_table; }
    QString skipText() const;
    QString planText() const;

private:
    CompareTable *m_table = nullptr;
    QLabel *m_plan = nullptr;
    QLabel *m_skips = nullptr;
};
