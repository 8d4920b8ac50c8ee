#pragma once

#include "logic/chartevents.h"
#include "logic/charthistory.h"
#include "record/datalogcsv.h"
#include "window/linkevents.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct DecimatedLog;
class MainWindow;
class MessageSink;
class QComboBox;
class QCPAxisRect;
class EventLines;
class QCPGraph;
class QCPItemStraightLine;
class QCPItemText;
class QCustomPlot;
class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

// The live charts: a window of its own with a strip chart for each live value the datalog logs,
// one under the other on a common time axis. It follows the calibration window's live values
// from the moment it is made, shown or not, and keeps the last half hour; shown, it draws the
// last 30 s, 60 s, 5 min or 30 min. It can open a datalog instead and show the whole log. Both
// are zoomed (mouse wheel) and panned (drag); the live view, paused or moved, stays where it is
// while the history goes on filling. A cursor under the mouse reads off the time and every
// value. The link's events (connect, link lost, the unit identified, each edit, Write, the
// switch) are vertical markers across the strips, their words shown when the mouse is over one.
// Each unit met makes a run of its own; the runs before stay to be picked. A strip of a value
// the shown run or log never had is hidden; the cylinder mask is drawn as a lane per cylinder.
//
// Hook-up: the calibration window's owner makes one beside it and shows it from View -> Charts:
//
//     auto charts = std::make_unique<ChartWindow>(window);
//     connect(chartsAction, &QAction::triggered, charts.get(), &ChartWindow::showAndRaise);
//
// A datalog path from elsewhere (a command line) goes to beginOpening(): the log is read on a
// thread of its own, so that a large one never holds up the window or the link.
class ChartWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Live, Datalog };

    // Where the time of a live sample comes from: milliseconds of a clock that never jumps,
    // and the wall clock the cursor's reading gives with it.
    struct Clocks
    {
        std::function<qint64()> monotonicMs;
        std::function<QDateTime()> wall;
    };

    explicit ChartWindow(MainWindow &window, QWidget *parent = nullptr);
    ~ChartWindow() override;

    // The system's clocks unless a test says otherwise; set before the first frame.
    void setClocks(Clocks clocks);

    // Shows the window and brings it to the front.
    void showAndRaise();

    // Reads a datalog: the file's reader unless a test says otherwise. Called on a thread of
    // its own; it stops when `reading` is canceled.
    using DatalogReader = std::function<std::optional<DatalogTable>(
        const QString &path, QString *error, DatalogReading &reading)>;
    void setDatalogReader(DatalogReader reader);
    // Where a datalog that cannot be opened is reported: the window's boxes unless a test says
    // otherwise.
    void setMessageSink(MessageSink &messages);

    // Reads a datalog and shows the whole of it, here and now. False, with the file, the line
    // and why, when it cannot be read or holds no live values; what was shown stays.
    bool openDatalog(const QString &path, QString *error);
    // Reads a datalog on a thread of its own while the window goes on (a progress bar and a
    // Cancel show meanwhile), then shows the whole of it. What cannot be opened is reported
    // through the message sink; what was shown stays. Another opening cancels this one.
    void beginOpening(const QString &path);
    bool isOpening() const;
    void cancelOpening();
    // What the window says of the last datalog opened: the bytes left out of a log cut short,
    // an opening canceled; empty when there is nothing to say.
    QString openingNote() const;
    // Back to the live values of the run filling, at the span chosen, following them.
    void followLive();

    // Holds the live view where it is while the history goes on filling, or follows it again.
    void setPaused(bool paused);
    // Whether the live view follows the newest values: live, not paused, on the run filling.
    bool isFollowing() const;

    // The live runs, one a unit met, the oldest first, and the one shown. A run that is over is
    // shown whole.
    const logic::ChartRuns &runs() const { return m_runs; }
    int shownRunId() const { return m_runId; }
    void showRun(int id);

    // What the marker nearest to a horizontal position of the plot says, within a few pixels;
    // empty where there is none.
    QString markerTextAt(int x) const;
    // The times of the markers drawn.
    std::vector<double> drawnMarkers() const;
    // Whether the strip of a column is shown.
    bool isStripShown(std::size_t column) const;
    // The points drawn of a cylinder's lane (0 is A).
    std::vector<logic::ChartPoint> lanePoints(std::size_t lane) const;

    Mode mode() const { return m_mode; }
    QString datalogPath() const { return m_datalogPath; }

    // The span a live chart shows, in seconds (one of logic::kChartSpans).
    int span() const { return m_span; }
    void setSpan(int seconds);

    // The time range drawn last.
    logic::TimeRange shownRange() const { return m_range; }
    // Shows a range of an open datalog, kept within the log.
    void showRange(logic::TimeRange range);

    // The cursor: a time on the charts, or none. Readings come from the sample nearest to it.
    void setCursorTime(std::optional<double> seconds);
    std::optional<double> cursorTime() const { return m_cursor; }
    // What the charts read off: the cursor's time, and each value with its unit (at the
    // cursor, else the newest of the live values).
    QString timeReading() const;
    QString valueReading(std::size_t column) const;

    // The run filling.
    const logic::ChartHistory &liveHistory() const { return m_runs.current().history; }
    // The points drawn of a column, and how far its value axis reaches.
    std::vector<logic::ChartPoint> drawnPoints(std::size_t column) const;
    logic::ValueExtent valueAxis(std::size_t column) const;
    // Draws and paints what changed now instead of at the next refresh.
    void refresh();

    // The widget the charts are drawn on; the mouse works there.
    QWidget *plotWidget() const;
    // The time at a horizontal position of the plot, and back.
    double timeAt(int x) const;
    int xOf(double seconds) const;
    // Where a column's strip is on the plot widget.
    QRect stripRect(std::size_t column) const;
    // Where the time axis and its labels are drawn, under the last strip, on the plot widget.
    QRect timeAxisRect() const;

    // How often the shown window redraws while live values come in, in milliseconds
    // (logic::refreshIntervalMs for the span and the plot's width).
    int refreshInterval() const { return m_refresh.interval(); }

signals:
    // An opening begun by beginOpening() ended: shown, or not (it failed or was canceled).
    void openingFinished(bool opened);
    // It ended because the file cannot be read or charted (not canceled): `why`, as the message
    // sink was told it. Emitted once the sink's message was taken, before openingFinished.
    void openingFailed(const QString &why);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Strip
    {
        QCPAxisRect *rect = nullptr;
        QCPGraph *graph = nullptr;
        QCPItemText *reading = nullptr;
        QCPItemStraightLine *cursor = nullptr;
        EventLines *markers = nullptr;
    };

    struct Opening;
    struct LoadedLog;

    void buildPlot();
    static LoadedLog loadLog(const QString &path, const DatalogReader &reader,
                             DatalogReading &reading, int pixelColumns);
    void showLog(const QString &path, LoadedLog log);
    void onOpeningEnded(Opening *opening);
    void showOpening(bool running);
    void setNote(const QString &text);
    void onLiveFrame(const logic::LiveFrame &frame);
    void onLinkLost(logic::LossCause cause);
    void onLiveEvent(std::string_view text);
    double liveSeconds();
    const logic::ChartHistory &shownHistory() const;
    // The run shown in the live view.
    const logic::ChartRuns::Run &shownRun() const;
    logic::TimeRange logLimits() const;
    // How far the shown history reaches: the log, or the run.
    logic::TimeRange shownLimits() const;
    void updateRunList();
    // The strip whose time axis the mouse's positions are read on.
    QCPAxisRect *timeRect() const;
    // Stops following the live values, for the mouse to zoom or pan the view.
    void holdView();
    // Lays the strips of the values the shown history has out, the others hidden.
    void layOutStrips();
    // The width in pixel columns the charts are decimated to.
    int pixelColumns() const;
    // Draws the shown range; `ready` holds points of each column decimated already, used when
    // they are for this range and width.
    void redraw(DecimatedLog *ready = nullptr);
    void updateReadings();
    void updateTitle();
    void chooseDatalog();
    // Shares the plot's height out so that every strip is as high as the others.
    void shareRows();

    MainWindow &m_window;
    Clocks m_clocks;
    QElapsedTimer m_monotonic;
    std::optional<qint64> m_liveStartMs;
    QDateTime m_liveStartWall;

    logic::ChartRuns m_runs{logic::kLiveHistoryCapacity};
    logic::ChartEventReader m_liveEvents;
    int m_runId = 1; // the run shown in the live view
    bool m_paused = false;
    std::unique_ptr<logic::ChartHistory> m_log;
    std::vector<QString> m_logTimes; // the wall-clock column of the log's value rows
    QString m_datalogPath;

    Mode m_mode = Mode::Live;
    int m_span = logic::kDefaultChartSpan;
    logic::TimeRange m_range;
    std::optional<double> m_cursor;
    std::optional<int> m_dragX; // where a pan by drag last was
    bool m_dirty = true;

    QCustomPlot *m_plot = nullptr;
    std::array<Strip, logic::kChartColumns> m_strips;
    std::array<QCPGraph *, logic::kCylinderLanes> m_lanes{};
    std::array<bool, logic::kChartColumns> m_stripShown{};
    std::vector<double> m_markerTimes;
    QComboBox *m_spanBox = nullptr;
    QComboBox *m_runBox = nullptr;
    QPushButton *m_pauseButton = nullptr;
    QPushButton *m_liveButton = nullptr;
    QPushButton *m_wholeButton = nullptr;
    QLabel *m_timeLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_note = nullptr;
    QTimer m_refresh;
    int m_timeAxisHeight = 0; // as last laid out

    DatalogReader m_reader;
    std::unique_ptr<MessageSink> m_ownMessages;
    MessageSink *m_messages = nullptr;
    // Readings under way, the newest last: only it is shown when it ends; those before it were
    // canceled and are ending.
    std::vector<std::unique_ptr<Opening>> m_openings;
    QTimer m_progressTimer;
};
