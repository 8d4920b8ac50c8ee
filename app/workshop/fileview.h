#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ChartWindow;
class CompareDialog;
class MessageSink;
class QWidget;

// --view FILE: a file looked at without a link, in the window that shows its kind. A datalog
// opens in the chart window, read on the chart window's own thread while its progress shows; a
// calibration file opens in the comparison, its values beside an empty ECU column. The program
// runs as long as that window is open. A file that cannot be shown is said through the message
// sink (a box), and then failed() tells the program to end.
class FileView : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Datalog, Calibration };
    // A calibration file by its suffix (.orvcal) or by what it starts with (a JSON object, as a
    // calibration file saved under another name); anything else is taken for a datalog, whose
    // reader says what is wrong with it.
    static Kind kindOf(const QString &path);

    // `charts` shows a datalog; `messages` says why a file cannot be shown. Both outlive this.
    FileView(ChartWindow &charts, MessageSink &messages, QObject *parent = nullptr);
    ~FileView() override;

    // Shows `path` in its window; a datalog is read meanwhile.
    void open(const QString &path);

    // The window showing the file: the chart window or the comparison; none before open() and
    // after a calibration file was refused.
    QWidget *window() const;
    CompareDialog *comparison() const { return m_comparison; }

signals:
    // The file cannot be shown; `why` was said through the message sink, which has returned.
    void failed(const QString &why);

private:
    void openCalibration(const QString &path);

    ChartWindow &m_charts;
    MessageSink &m_messages;
    QPointer<CompareDialog> m_comparison;
    bool m_chartsUsed = false;
    bool m_logShown = false; // the chart window showed a log: a later failure is its own
};
