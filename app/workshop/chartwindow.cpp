/*
 * Draws the link's live values, or a datalog read from a file, as one strip per datalog column
 * over a shared time axis, with event markers, a cursor and a reading per strip. The link's slots
 * only add to m_runs and set m_dirty; the refresh timer, showEvent and the view's controls call
 * redraw, which picks the history shown (a live run or the log), decimates it for the time range
 * and the pixel width, and sets the axes, lanes, markers and readings. A datalog is read on a
 * thread of its own by loadLog, and only the newest opening is handed to showLog. The plot's mouse
 * events arrive through eventFilter: a drag pans, the wheel zooms, and both first stop the live
 * view from following; a move sets the cursor and shows marker tooltips.
 */
#include "workshop/chartwindow.h"

#include "logic/chartaxis.h"
#include "record/datalogcsv.h"
#include "window/caption.h"
#include "workshop/mainwindow.h"
#include "workshop/messageboxsink.h"
#include "workshop/plaintext.h"
#include "workshop/screenfit.h"
#include "workshop/translation.h"

#include "link/linksession.h"
#include "link/mscom.h"
#include "protocol/models.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QThreadPool>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtDebug>

#include <qcustomplot.h>

#include <cmath>
#include <exception>
#include <limits>

namespace {

// The mark of a missing value. A value point holding it is not drawn, and valueReading shows a
// dash for it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An axis whose steps and labels the chart logic chooses: the time axis steps that read well
// on a clock and labels as one; a value axis 1, 2 or 5 times a power of ten with '.' as the
// decimal point, as in the datalog.
class LogicTicker : public QCPAxisTicker
{
public:
    using Step = double (*)(double span, int maxTicks);
    using Label = std::string (*)(double tick, double step);
    // `step` picks the distance between ticks from the range's size and the ticker's tick count;
    // `label` turns one tick and that step into text.
    LogicTicker(Step step, Label label) : m_stepFor(step), m_labelFor(label) {}

protected:
    // The step is kept so that the labels made for this range use the step the ticks were placed
    // with.
    double getTickStep(const QCPRange &range) override
    {
        m_step = m_stepFor(range.size(), tickCount());
        return m_step;
    }
    // No sub-ticks between the labelled ticks.
    int getSubTickCount(double) override { return 0; }
    // The locale, format and precision QCustomPlot passes are ignored: the text comes from the
    // chart logic and goes through localDecimals.
    QString getTickLabel(double tick, const QLocale &, QChar, int) override
    {
        return localDecimals(m_labelFor(tick, m_step));
    }

private:
    Step m_stepFor;
    Label m_labelFor;
    // Used by getTickLabel; it holds 1.0 only until the first getTickStep. Each axis therefore
    // needs a ticker of its own when the ranges differ.
    double m_step = 1.0;
};

// How near the mouse must come to a marker, in pixels, for its words to show.
constexpr int kMarkerReach = 4;
// Lines a marker's tooltip lists at most where markers crowd.
constexpr int kMarkerTipLines = 8;
// The last chart column is the cylinder mask. It is drawn as lanes, not as the strip's own graph.
constexpr std::size_t kMaskColumn = logic::kChartColumns - 1;

// Each event kind has a color of its own; Other, and any value not listed, falls through to the
// grey below.
QColor markerColor(logic::ChartEventKind kind)
{
    switch (kind) {
    case logic::ChartEventKind::Connect:
        return QColor(0x2e, 0x8b, 0x3e);
    case logic::ChartEventKind::LinkLost:
        return QColor(0xc0, 0x30, 0x30);
    case logic::ChartEventKind::Unit:
        return QColor(0x80, 0x40, 0xa0);
    case logic::ChartEventKind::Edit:
        return QColor(0xe0, 0x80, 0x10);
    case logic::ChartEventKind::Write:
        return QColor(0x10, 0x30, 0x90);
    case logic::ChartEventKind::Switch:
        return QColor(0x10, 0x90, 0x90);
    case logic::ChartEventKind::Other:
        break;
    }
    return QColor(0x80, 0x80, 0x80);
}

// Zoom steps of the mouse wheel: one notch shows a fifth less or more.
constexpr double kWheelZoom = 0.8;

// How often the progress bar follows a reading, in ms.
constexpr int kProgressInterval = 100;

} // namespace

namespace {

// The whole of a log's time: where its charts start, zoomed all the way out.
logic::TimeRange limitsOf(const logic::ChartHistory *log)
{
    // With no log, or an empty one, the range still has the least span the zoom allows, starting
    // at zero.
    if (!log || log->empty())
        return {0.0, logic::kMinZoomSpan};
    const double from = log->firstTime();
    // A log whose first and last times are close still gets kMinZoomSpan. For example, a log with
    // one row at 12 s gives 12 s to 12 s plus kMinZoomSpan.
    return {from, std::max(log->lastTime(), from + logic::kMinZoomSpan)};
}

} // namespace

// The markers of one strip: a vertical line across it for each event, drawn in one go.
class EventLines : public QCPAbstractItem
{
public:
    // One marker: its time in the strip's time-axis seconds and the color of its event kind.
    struct Line
    {
        double time;
        QColor color;
    };

    // The item draws only inside its own axis rect, and a click never selects it.
    EventLines(QCustomPlot *plot, QCPAxisRect *rect) : QCPAbstractItem(plot), m_rect(rect)
    {
        setClipAxisRect(rect);
        setClipToAxisRect(true);
        setSelectable(false);
    }

    // redraw gives every strip the same list, one copy each.
    void setLines(std::vector<Line> lines) { m_lines = std::move(lines); }

    // -1 tells QCustomPlot that the mouse never hits these lines, so clicks and drags go to the
    // plot.
    double selectTest(const QPointF &, bool, QVariant * = nullptr) const override { return -1; }

protected:
    // Each time is mapped to a pixel with the strip's bottom axis and drawn as a dashed line from
    // the rect's top to its bottom. A line outside the range falls outside the clip rect.
    void draw(QCPPainter *painter) override
    {
        const QCPAxis *axis = m_rect->axis(QCPAxis::atBottom);
        const QRect r = m_rect->rect();
        for (const Line &line : m_lines) {
            const double x = axis->coordToPixel(line.time);
            painter->setPen(QPen(line.color, 1, Qt::DashLine));
            painter->drawLine(QLineF(x, r.top(), x, r.bottom()));
        }
    }

private:
    QCPAxisRect *m_rect;
    std::vector<Line> m_lines;
};

// A log's charts decimated for a range and a width. A large log's first drawing is decimated
// where it was read, so that the window's thread only hands the points to the plot.
struct DecimatedLog
{
    // The range the points were decimated for. redraw takes them only while this range equals the
    // one it draws.
    logic::TimeRange range;
    // One list of points per chart column, in time order.
    std::array<std::vector<logic::ChartPoint>, logic::kChartColumns> points;
};

// A datalog read and made into charts, or why not.
struct ChartWindow::LoadedLog
{
    // Null when the reading failed or was canceled. A caller tells the three cases apart by
    // `canceled`, then by this.
    std::unique_ptr<logic::ChartHistory> history;
    // Decimated on the reading thread, so the first drawing needs no decimation on the window's
    // thread.
    std::optional<DecimatedLog> whole; // decimated for the whole log
    // Holds one entry per value row, in the history's order, so index i of the history is index i
    // here.
    std::vector<QString> times;        // the wall-clock column of the log's value rows
    // Copied from the reading; above zero, showLog notes how many bytes at the end were left out.
    qint64 bytesLeftOut = 0;
    bool canceled = false;
    QString error;
};

// A reading on a thread of its own. The thread writes `log` and nothing else; the window's
// thread reads it once the thread has ended.
struct ChartWindow::Opening
{
    // The file read; it is copied before the thread starts and only read after that.
    QString path;
    // Shared with the window: the progress timer reads its permille and a cancel sets its flag.
    DatalogReading reading;
    LoadedLog log;
    // Waited for before the Opening is freed, in onOpeningEnded and in the destructor.
    std::unique_ptr<QThread> thread;
};

// Sets up the default clocks, reader and message sink, builds the bar and the plot, then connects
// the link's reports and starts the refresh timer. Tests replace the defaults afterwards through
// the setters.
ChartWindow::ChartWindow(MainWindow &window, QWidget *parent)
    : QWidget(parent, Qt::Window), m_window(window)
{
    // The monotonic clock counts from the window's creation; liveSeconds takes its own origin from
    // the first reading of it.
    m_monotonic.start();
    m_clocks.monotonicMs = [this] { return m_monotonic.elapsed(); };
    m_clocks.wall = [] { return QDateTime::currentDateTime(); };
    // The default reader hands readDatalog the reading, so it reports its progress into it and
    // sees a cancel.
    m_reader = [](const QString &path, QString *error, DatalogReading &reading) {
        return readDatalog(path, error, &reading);
    };
    // The window owns this sink; setMessageSink can point m_messages elsewhere, and this sink then
    // stays unused.
    m_ownMessages = std::make_unique<MessageBoxSink>(this);
    m_messages = m_ownMessages.get();

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    layout->addLayout(bar);

    bar->addWidget(new QLabel(tr("Span:"), this));
    m_spanBox = new QComboBox(this);
    m_spanBox->setObjectName(QStringLiteral("ChartSpan"));
    // Each span is stored in seconds as the item's data. Below a minute it reads as seconds,
    // otherwise as whole minutes: 30 gives "30 s", and 300 gives "5 min".
    for (const int seconds : logic::kChartSpans) {
        const QString text =
            seconds < 60 ? tr("%1 s").arg(seconds) : tr("%1 min").arg(seconds / 60);
        m_spanBox->addItem(text, seconds);
    }
    // Selects the item of the starting span. findData gives -1 for a span that is not listed,
    // which leaves nothing selected.
    m_spanBox->setCurrentIndex(m_spanBox->findData(m_span));
    // activated comes only from the technician's choice. setSpan's own setCurrentIndex therefore
    // does not call back into setSpan.
    connect(m_spanBox, &QComboBox::activated, this,
            [this](int index) { setSpan(m_spanBox->itemData(index).toInt()); });
    bar->addWidget(m_spanBox);

    m_pauseButton = new QPushButton(tr("Pause"), this);
    m_pauseButton->setObjectName(QStringLiteral("ChartPause"));
    m_pauseButton->setCheckable(true);
    m_pauseButton->setToolTip(tr("Hold the live view where it is; the values go on being kept"));
    // setPaused sets the button's checked state with its signals blocked, so it does not start
    // this connection again.
    connect(m_pauseButton, &QPushButton::toggled, this, &ChartWindow::setPaused);
    bar->addWidget(m_pauseButton);

    bar->addWidget(new QLabel(tr("Run:"), this));
    m_runBox = new QComboBox(this);
    m_runBox->setObjectName(QStringLiteral("ChartRun"));
    m_runBox->setToolTip(tr("Each unit met starts a run of its own"));
    m_runBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_runBox, &QComboBox::activated, this,
            [this](int index) { showRun(m_runBox->itemData(index).toInt()); });
    bar->addWidget(m_runBox);

    m_liveButton = new QPushButton(tr("Live"), this);
    m_liveButton->setObjectName(QStringLiteral("ChartLive"));
    m_liveButton->setToolTip(tr("Show the live values again"));
    connect(m_liveButton, &QPushButton::clicked, this, &ChartWindow::followLive);
    bar->addWidget(m_liveButton);

    auto *open = new QPushButton(tr("Open datalog…"), this);
    open->setObjectName(QStringLiteral("ChartOpen"));
    // The file dialog would hold a decode that let this click run: it waits for it.
    connect(open, &QPushButton::clicked, this,
            [this] { m_window.outsideYield([this] { chooseDatalog(); }, this); });
    bar->addWidget(open);

    m_wholeButton = new QPushButton(tr("Whole log"), this);
    m_wholeButton->setObjectName(QStringLiteral("ChartWhole"));
    m_wholeButton->setToolTip(tr("Zoom out to the whole datalog"));
    // showRange clamps to the log's limits. It does nothing while the live view follows, and the
    // button is enabled only in datalog mode.
    connect(m_wholeButton, &QPushButton::clicked, this, [this] { showRange(logLimits()); });
    bar->addWidget(m_wholeButton);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ChartOpening"));
    // Thousandths, matching the reading's permille.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(160);
    m_progress->setAccessibleName(tr("Reading the datalog"));
    bar->addWidget(m_progress);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("ChartCancel"));
    m_cancelButton->setToolTip(tr("Stop reading the datalog"));
    connect(m_cancelButton, &QPushButton::clicked, this, &ChartWindow::cancelOpening);
    bar->addWidget(m_cancelButton);
    // The progress bar and Cancel show only while a reading runs.
    showOpening(false);
    m_progressTimer.setInterval(kProgressInterval);
    // Only the newest opening's progress is shown. Earlier ones were canceled when it began.
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (!m_openings.empty())
            m_progress->setValue(m_openings.back()->reading.permille);
    });

    // Says what a log cut short lacks; quotes a file's name.
    m_note = ui::plainLabel(new QLabel(this));
    m_note->setObjectName(QStringLiteral("ChartNote"));
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_note->hide();
    bar->addWidget(m_note);

    bar->addStretch(1);
    // Quotes the log's own time column.
    m_timeLabel = ui::plainLabel(new QLabel(this));
    m_timeLabel->setObjectName(QStringLiteral("ChartTime"));
    m_timeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->addWidget(m_timeLabel);

    // Mouse tracking makes move events arrive without a pressed button, for the cursor and the
    // marker tooltips. The filter sends the plot's events to eventFilter.
    m_plot = new QCustomPlot(this);
    m_plot->setObjectName(QStringLiteral("ChartPlot"));
    m_plot->setMouseTracking(true);
    m_plot->installEventFilter(this);
    buildPlot();
    // Each strip keeps room for its value labels and the time axis for its own; on a screen
    // with less room than that the charts scroll, under the bar that stays in view.
    const int line = QFontMetrics(font()).height();
    // For example, a font line of 16 px gives each strip at least 36 px and the time axis 32 px.
    const int strip = 2 * line + 4;
    const int timeAxis = 2 * line;
    // A strip that needs more (the cylinder lanes) keeps its own minimum.
    int stripsHeight = 0;
    for (const auto &s : m_strips) {
        const QMargins margins = s.rect->minimumMargins();
        // The mask strip asks for 90 px plus its 2 + 2 px margins, so it counts 94 px where the
        // others count 36.
        stripsHeight +=
            std::max(strip, s.rect->minimumSize().height() + margins.top() + margins.bottom());
    }
    m_plot->setMinimumHeight(stripsHeight + timeAxis);
    // A first guess only; shareRows replaces it with the axis height it measures once the plot is
    // laid out.
    m_timeAxisHeight = timeAxis;
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ChartScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_plot);
    layout->addWidget(scroll, 1);

    ScreenFit::keep(this, QSize(900, 760));

    // The receive path's reports come in the middle of a decode: each slot only keeps what
    // happened.
    LinkEvents &events = window.events();
    connect(&events, &LinkEvents::liveFrame, this, &ChartWindow::onLiveFrame);
    // A model byte that protocol::modelByByte does not know adds no event.
    connect(&events, &LinkEvents::unitIdentified, this, [this](std::uint8_t modelByte) {
        if (const auto model = protocol::modelByByte(modelByte))
            onLiveEvent(logic::datalogevent::identified(model->modelLine));
    });
    connect(&events, &LinkEvents::parameterSent, this, [this](const protocol::HostFrame &frame) {
        onLiveEvent(logic::datalogevent::parameterSent(frame));
    });
    LinkSession &session = window.session();
    // A new link starts its stretch of the run with a connect event that names the port. The
    // window redraws whichever mode it is in.
    connect(&session, &LinkSession::linkUp, this, [this] {
        m_runs.linkUp(m_liveEvents.read(
            liveSeconds(), logic::datalogevent::connect(m_window.serial().commPort())));
        m_dirty = true;
    });
    connect(&session, &LinkSession::linkLost, this, &ChartWindow::onLinkLost);
    connect(&session, &LinkSession::writeSent, this,
            [this] { onLiveEvent(logic::datalogevent::kWrite); });
    connect(&session, &LinkSession::switchSent, this,
            [this] { onLiveEvent(logic::datalogevent::kSwitch); });

    // Frames come at the line's rate; the window draws what came at a steadier pace, and only
    // while it is shown.
    m_refresh.setInterval(logic::kMinRefreshMs);
    // m_dirty gathers many frames into one drawing. showEvent draws what came while the window was
    // hidden.
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        if (m_dirty && isVisible())
            redraw();
    });
    // Fills the run list, title and strips before the first frame, so an empty window shows every
    // strip.
    m_refresh.start();
    updateRunList();
    updateTitle();
    redraw();
}

// Every reading is flagged first and only then waited for, so the threads wind down together
// rather than one after another.
ChartWindow::~ChartWindow()
{
    // A reading stops at its next look, a moment away; it must not outlive what it writes to.
    for (const auto &opening : m_openings)
        opening->reading.cancel = true;
    for (const auto &opening : m_openings)
        opening->thread->wait();
}

// An empty reader is ignored and the current one stays.
void ChartWindow::setDatalogReader(DatalogReader reader)
{
    if (reader)
        m_reader = std::move(reader);
}

// Only the pointer is kept: the window does not own this sink.
void ChartWindow::setMessageSink(MessageSink &messages)
{
    m_messages = &messages;
}

// Only the clocks that are set replace the current ones; an empty function leaves its clock as it
// was.
void ChartWindow::setClocks(Clocks clocks)
{
    if (clocks.monotonicMs)
        m_clocks.monotonicMs = std::move(clocks.monotonicMs);
    if (clocks.wall)
        m_clocks.wall = std::move(clocks.wall);
}

// Builds one axis rect per chart column, each in row c of the layout. A margin group lines up the
// left and right edges of all strips, so their time axes match pixel for pixel. Dragging and
// zooming are switched off in QCustomPlot, because eventFilter does both for every strip at once.
void ChartWindow::buildPlot()
{
    // No antialiasing, and fast polylines, to keep redraws cheap for large logs.
    m_plot->setNotAntialiasedElements(QCP::aeAll);
    m_plot->setPlottingHint(QCP::phFastPolylines, true);
    m_plot->plotLayout()->clear();
    m_plot->plotLayout()->setRowSpacing(0);
    auto *margins = new QCPMarginGroup(m_plot);
    // All time axes share one ticker, as they show the same range. Each value axis gets its own
    // below, because a LogicTicker keeps the step of the last range it was asked for.
    const auto clockTicker =
        QSharedPointer<QCPAxisTicker>(new LogicTicker(logic::timeTickStep, logic::timeLabel));
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);

    for (std::size_t c = 0; c < logic::kChartColumns; ++c) {
        const logic::DatalogColumn &column = logic::kDatalogColumns[c];
        Strip &strip = m_strips[c];
        strip.rect = new QCPAxisRect(m_plot);
        m_plot->plotLayout()->addElement(static_cast<int>(c), 0, strip.rect);
        strip.rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
        strip.rect->setRangeDrag(Qt::Orientations());
        strip.rect->setRangeZoom(Qt::Orientations());
        QCPAxis *time = strip.rect->axis(QCPAxis::atBottom);
        QCPAxis *value = strip.rect->axis(QCPAxis::atLeft);
        time->setTicker(clockTicker);
        // At first only the lowest strip labels the time; layOutStrips moves the labels to the
        // lowest strip shown.
        time->setTickLabels(c + 1 == logic::kChartColumns);
        time->setTickLabelFont(small);
        auto valueTicker =
            QSharedPointer<QCPAxisTicker>(new LogicTicker(logic::valueTickStep, logic::valueLabel));
        // Asks the step function for about three ticks per strip.
        valueTicker->setTickCount(3);
        value->setTicker(valueTicker);
        value->setTickLabelFont(small);
        value->setPadding(2);
        strip.rect->setMinimumMargins(QMargins(0, 2, 0, 2));
        // As low as a value label: the window's minimum height sets how low a strip may be.
        strip.rect->setMinimumSize(QSize(0, QFontMetrics(small).height()));

        strip.graph = m_plot->addGraph(time, value);
        strip.graph->setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 1));
        strip.graph->setAdaptiveSampling(false); // the points are one or two per pixel already

        // The strip's name and reading, placed at the top left of the rect as fractions of its
        // size, on a half-transparent white box. It shows the column's header until the first
        // reading.
        strip.reading = new QCPItemText(m_plot);
        strip.reading->setClipAxisRect(strip.rect);
        strip.reading->position->setType(QCPItemPosition::ptAxisRectRatio);
        strip.reading->position->setAxisRect(strip.rect);
        strip.reading->position->setCoords(0.005, 0.02);
        strip.reading->setPositionAlignment(Qt::AlignTop | Qt::AlignLeft);
        strip.reading->setTextAlignment(Qt::AlignLeft);
        strip.reading->setFont(small);
        strip.reading->setBrush(QColor(255, 255, 255, 200));
        strip.reading->setText(ui::text(logic::headerCell(column)));

        // A straight line through (t, 0) and (t, 1) is vertical at time t. updateReadings sets
        // those points and shows it only while a cursor lies in the range.
        strip.cursor = new QCPItemStraightLine(m_plot);
        strip.cursor->setClipAxisRect(strip.rect);
        strip.cursor->point1->setAxes(time, value);
        strip.cursor->point2->setAxes(time, value);
        strip.cursor->setPen(QPen(QColor(0xc0, 0x30, 0x30), 1));
        strip.cursor->setVisible(false);

        strip.markers = new EventLines(m_plot, strip.rect);
        m_stripShown[c] = true;
    }

    // The mask as one on/off lane per cylinder, A at the top.
    Strip &mask = m_strips[kMaskColumn];
    // The mask column's own graph stays empty and hidden; the lanes below draw it.
    mask.graph->setVisible(false);
    auto laneTicker = QSharedPointer<QCPAxisTickerText>(new QCPAxisTickerText);
    for (std::size_t lane = 0; lane < logic::kCylinderLanes; ++lane) {
        // Each lane's letter sits halfway between the lane's on level and its off level.
        laneTicker->addTick((logic::laneLevel(lane, true) + logic::laneLevel(lane, false)) / 2,
                            QString(QLatin1Char(logic::kCylinderLaneNames[lane])));
        QCPGraph *graph =
            m_plot->addGraph(mask.rect->axis(QCPAxis::atBottom), mask.rect->axis(QCPAxis::atLeft));
        graph->setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 1));
        // Step-left keeps each point's level until the next point, so an on/off lane draws as a
        // square wave.
        graph->setLineStyle(QCPGraph::lsStepLeft);
        graph->setAdaptiveSampling(false);
        m_lanes[lane] = graph;
    }
    mask.rect->axis(QCPAxis::atLeft)->setTicker(laneTicker);
    // One unit of the axis per lane.
    mask.rect->axis(QCPAxis::atLeft)->setRange(0, static_cast<double>(logic::kCylinderLanes));
    mask.rect->setMinimumSize(0, 90);
}

// Shows only the strips whose column has values in the history shown, stacked in column order.
// When the set is unchanged it returns at once and the layout is not touched. Otherwise every
// strip is taken out and the shown ones are put back, row by row.
void ChartWindow::layOutStrips()
{
    const logic::ChartHistory &history = shownHistory();
    std::array<bool, logic::kChartColumns> shown{};
    bool any = false;
    for (std::size_t c = 0; c < logic::kChartColumns; ++c) {
        shown[c] = history.hasValues(c);
        any = any || shown[c];
    }
    // Before the first value, every strip waits for its own.
    if (!any)
        shown.fill(true);
    // Comparing with m_stripShown keeps a redraw at the refresh rate from relaying out the plot
    // each time.
    if (shown == m_stripShown)
        return;
    m_stripShown = shown;
    QCPLayoutGrid *layout = m_plot->plotLayout();
    for (const Strip &strip : m_strips)
        layout->take(strip.rect);
    // Removes the empty rows that taking the strips out left behind.
    layout->simplify();
    int row = 0;
    std::size_t last = 0;
    for (std::size_t c = 0; c < logic::kChartColumns; ++c) {
        Strip &strip = m_strips[c];
        strip.rect->setVisible(shown[c]);
        strip.reading->setVisible(shown[c]);
        strip.markers->setVisible(shown[c]);
        if (!shown[c])
            continue;
        layout->addElement(row++, 0, strip.rect);
        last = c;
    }
    // The time labels under the lowest strip shown.
    for (std::size_t c = 0; c < logic::kChartColumns; ++c)
        m_strips[c].rect->axis(QCPAxis::atBottom)->setTickLabels(c == last);
    m_plot->plotLayout()->setRowSpacing(0);
    // timeAt, xOf and pixelColumns read the new geometry only after this immediate replot.
    m_plot->replot(QCustomPlot::rpImmediateRefresh); // laid out before the next pixel lookup
}

void ChartWindow::showAndRaise()
{
    show();
    raise();
    activateWindow();
}

void ChartWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    redraw(); // what came while hidden
}

// The first call fixes the origin on both clocks, so later times can be shown as wall-clock times.
// For example, a first call at 5000 ms gives 0, and a call at 6250 ms gives 1.25.
double ChartWindow::liveSeconds()
{
    const qint64 now = m_clocks.monotonicMs();
    if (!m_liveStartMs) {
        m_liveStartMs = now;
        m_liveStartWall = m_clocks.wall();
    }
    return static_cast<double>(now - *m_liveStartMs) / 1000.0;
}

// Turns the frame into one value per column, keeping a missing or non-finite value as NaN, and
// appends them to the runs. When the append starts a new run because another unit reports, the run
// list is rebuilt.
void ChartWindow::onLiveFrame(const logic::LiveFrame &frame)
{
    // The values the window has just shown.
    std::array<double, logic::kChartColumns> values;
    for (std::size_t c = 0; c < logic::kChartColumns; ++c) {
        const std::optional<double> v = logic::kDatalogColumns[c].value(frame.values);
        values[c] = v && std::isfinite(*v) ? *v : kNaN;
    }
    // The id of the run filling before the append; `followed` must also be read before it.
    const int filling = m_runs.current().id;
    const bool followed = m_runId == filling && !m_paused;
    m_runs.append(liveSeconds(), logic::chartUnitOf(frame.bytes), values);
    if (m_runs.current().id != filling) {
        // Another unit: a view that followed the run before follows the new one.
        if (followed || !m_runs.indexOf(m_runId))
            m_runId = m_runs.current().id;
        updateRunList();
    }
    // A datalog on screen does not change with live frames, so only the live view needs redrawing.
    if (m_mode == Mode::Live)
        m_dirty = true;
}

void ChartWindow::onLinkLost(logic::LossCause cause)
{
    // The lines break where the link was lost instead of bridging the time without values.
    m_runs.linkLost(m_liveEvents.read(liveSeconds(), logic::datalogevent::linkLost(cause)));
    if (m_mode == Mode::Live)
        m_dirty = true;
}

// m_liveEvents.read turns the report's text into a chart event at the current live time.
void ChartWindow::onLiveEvent(std::string_view text)
{
    m_runs.addEvent(m_liveEvents.read(liveSeconds(), text));
    if (m_mode == Mode::Live)
        m_dirty = true;
}

const logic::ChartRuns::Run &ChartWindow::shownRun() const
{
    const auto at = m_runs.indexOf(m_runId);
    // An id no longer held falls back to the run now filling.
    return at ? m_runs.run(*at) : m_runs.current();
}

const logic::ChartHistory &ChartWindow::shownHistory() const
{
    // Datalog mode without a log loaded shows the live run.
    return m_mode == Mode::Datalog && m_log ? *m_log : shownRun().history;
}

logic::TimeRange ChartWindow::logLimits() const
{
    return limitsOf(m_log.get());
}

logic::TimeRange ChartWindow::shownLimits() const
{
    return limitsOf(&shownHistory());
}

// A rect not yet laid out, 0 px wide, still gets 100 columns to decimate for.
int ChartWindow::pixelColumns() const
{
    // A pixel column of the narrowest strip; every strip has the same width.
    return std::max(timeRect()->width(), 100);
}

// The range is clamped before the pause, because a following range can reach past the values kept.
// The button is updated with its signals blocked, so setPaused does not run and redraw a second
// time.
void ChartWindow::holdView()
{
    if (!isFollowing())
        return;
    // The view the mouse moves stays where it is put; the live values go on being kept.
    m_range = logic::clamped(m_range, shownLimits());
    m_paused = true;
    const QSignalBlocker quiet(m_pauseButton);
    m_pauseButton->setChecked(true);
    m_pauseButton->setText(tr("Resume"));
}

// Falls back to the first strip when none is shown.
QCPAxisRect *ChartWindow::timeRect() const
{
    // A hidden strip keeps the place it last had: the time is read off one that is shown.
    for (std::size_t c = 0; c < logic::kChartColumns; ++c)
        if (m_stripShown[c])
            return m_strips[c].rect;
    return m_strips[0].rect;
}

bool ChartWindow::isFollowing() const
{
    // Only the run filling, in live mode and not paused, moves with new frames.
    return m_mode == Mode::Live && !m_paused && m_runId == m_runs.current().id;
}

// A request to pause anything but the run filling is turned into a resume. Resuming the live view
// drops the cursor, so the readings show the newest values again.
void ChartWindow::setPaused(bool paused)
{
    if (paused && (m_mode != Mode::Live || m_runId != m_runs.current().id))
        paused = false; // only the run filling moves on its own
    m_paused = paused;
    {
        // Keeps toggled from calling setPaused again.
        const QSignalBlocker quiet(m_pauseButton);
        m_pauseButton->setChecked(paused);
    }
    m_pauseButton->setText(paused ? tr("Resume") : tr("Pause"));
    if (!paused && m_mode == Mode::Live)
        m_cursor.reset();
    redraw();
}

// Switches to live mode on run `id`; an id that m_runs does not hold is ignored. A finished run is
// shown whole. The run filling gets its range from followingRange in redraw.
void ChartWindow::showRun(int id)
{
    if (!m_runs.indexOf(id))
        return;
    m_mode = Mode::Live;
    m_runId = id;
    m_cursor.reset();
    m_paused = false;
    if (id != m_runs.current().id)
        m_range = shownLimits(); // a run that is over, whole
    // Also syncs the button and redraws.
    setPaused(false);
    updateRunList();
    updateTitle();
}

// Each entry reads "id: unit" and, once the run has values and the wall clock has its origin, adds
// the start time. For example, a live origin at 10:00:00 and a first time of 75.4 s give "from
// 10:01:15".
void ChartWindow::updateRunList()
{
    // Rebuilding the list emits no signals.
    const QSignalBlocker quiet(m_runBox);
    m_runBox->clear();
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        const logic::ChartRuns::Run &run = m_runs.run(i);
        QString unit = tr("no unit yet");
        if (run.unit) {
            const auto model = protocol::modelByByte(run.unit->modelByte);
            unit =
                model ? ui::text(model->modelLine) : tr("model byte %1").arg(run.unit->modelByte);
        }
        QString from;
        if (!run.history.empty() && m_liveStartWall.isValid())
            from = m_liveStartWall.addMSecs(std::llround(run.history.firstTime() * 1000))
                       .toString(QStringLiteral("HH:mm:ss"));
        m_runBox->addItem(from.isEmpty() ? tr("%1: %2").arg(run.id).arg(unit)
                                         : tr("%1: %2, from %3").arg(run.id).arg(unit, from),
                          run.id);
    }
    m_runBox->setCurrentIndex(m_runBox->findData(shownRun().id));
}

// Uses only its arguments and touches no member, which lets it run on a reading thread. It reads
// the table, builds a ChartHistory with events as markers and value rows as points, keeps each
// value row's wall-clock text, and decimates the whole log for `pixelColumns`.
ChartWindow::LoadedLog ChartWindow::loadLog(const QString &path, const DatalogReader &reader,
                                            DatalogReading &reading, int pixelColumns)
{
    LoadedLog log;
    const auto fail = [&log](const QString &why) {
        log.error = why;
        return std::move(log);
    };
    QString problem;
    std::optional<DatalogTable> table;
    // An exception from the reader becomes the reason this opening failed.
    try {
        table = reader(path, &problem, reading);
    } catch (const std::exception &e) {
        // No more memory for a log this large: nothing is lost but this opening.
        problem =
            tr("%1 cannot be read: %2.").arg(ui::quotedField(path), QString::fromUtf8(e.what()));
    }
    // A cancel wins over any result the reader gave, so a canceled opening never shows a log.
    if (reading.cancel) {
        log.canceled = true;
        return log;
    }
    if (!table)
        return fail(problem);
    log.bytesLeftOut = reading.bytesLeftOut;
    const QString where = ui::quotedField(QDir::toNativeSeparators(path));

    // Value rows have an empty event cell. For example, 1000 rows with 3 events give 997 samples
    // and room for 3 events; with no events, room for 1 is still asked for.
    std::size_t samples = 0;
    for (const QString &event : table->event)
        samples += event.isEmpty() ? 1 : 0;
    if (samples == 0)
        return fail(tr("%1 holds no live values to chart.").arg(where));

    auto history = std::make_unique<logic::ChartHistory>(
        samples, std::max<std::size_t>(table->rowCount() - samples, 1));
    std::vector<QString> times;
    times.reserve(samples);
    std::array<double, logic::kChartColumns> values;
    logic::ChartEventReader events;
    double newest = 0.0;
    for (std::size_t row = 0; row < table->rowCount(); ++row) {
        const double t = table->elapsed[row];
        const bool eventRow = !table->event[row].isEmpty();
        bool kept = false;
        // `kept` stays false for a row whose time is not finite, or one that addEvent or append
        // refuses. Any such row ends the reading with the message below.
        if (eventRow) {
            // The link's events are drawn as markers, as the live view draws them.
            if (std::isfinite(t))
                kept = history->addEvent(events.read(t, table->event[row].toStdString()));
        } else {
            // A value that is no finite number cannot be drawn: it is missing from the chart.
            for (std::size_t c = 0; c < logic::kChartColumns; ++c)
                values[c] = std::isfinite(table->values[c][row]) ? table->values[c][row] : kNaN;
            kept = std::isfinite(t) && history->append(t, values);
        }
        if (!kept)
            return fail(
                tr("%1: row %2 goes back in time (%3 s after %4 s); the rows of a "
                   "datalog follow its clock.")
                    .arg(where)
                    .arg(row + 1)
                    .arg(localDecimals(logic::formatValue(logic::UnitKind::Seconds, t)),
                         localDecimals(logic::formatValue(logic::UnitKind::Seconds, newest))));
        // The time of the last row kept, quoted in the message for the row after it.
        newest = t;
        // Only value rows keep their time text, so m_logTimes stays aligned with the history's
        // samples. The text is moved, because the table is dropped on return.
        if (!eventRow)
            times.push_back(std::move(table->time[row]));
    }
    // whole.range equals logLimits() for this history, so showLog's first redraw takes these
    // points as they are.
    DecimatedLog &whole = log.whole.emplace();
    whole.range = limitsOf(history.get());
    for (std::size_t c = 0; c < logic::kChartColumns; ++c)
        whole.points[c] = logic::decimate(*history, c, whole.range, pixelColumns);
    log.history = std::move(history);
    log.times = std::move(times);
    return log;
}

// Reads on the calling thread, with no progress and no cancel. A failure's reason goes to `error`
// when it is given.
bool ChartWindow::openDatalog(const QString &path, QString *error)
{
    DatalogReading reading;
    LoadedLog log = loadLog(path, m_reader, reading, pixelColumns());
    if (!log.history) {
        if (error)
            *error = log.error;
        return false;
    }
    showLog(path, std::move(log));
    return true;
}

// Replaces the log shown, switches to datalog mode with the whole log in view, and sets or clears
// the note about bytes left out.
void ChartWindow::showLog(const QString &path, LoadedLog log)
{
    if (m_log) {
        // The log shown until now may hold a million rows: freeing them is left to another
        // thread.
        auto earlier =
            std::make_shared<std::pair<std::unique_ptr<logic::ChartHistory>, std::vector<QString>>>(
                std::move(m_log), std::move(m_logTimes));
        QThreadPool::globalInstance()->start(
            [earlier = std::move(earlier)]() mutable { earlier.reset(); });
    }
    m_log = std::move(log.history);
    m_logTimes = std::move(log.times);
    m_datalogPath = path;
    m_mode = Mode::Datalog;
    m_range = logLimits();
    m_cursor.reset();
    setNote(log.bytesLeftOut > 0 ? tr("%1 ends cut short: its last %2 bytes were left out.")
                                       .arg(ui::quotedField(QFileInfo(path).fileName()))
                                       .arg(log.bytesLeftOut)
                                 : QString());
    updateTitle();
    // Passes the points decimated while reading; redraw drops them if the range has changed since.
    redraw(log.whole ? &*log.whole : nullptr);
}

// Cancels every earlier opening and starts a thread for this one. The thread gets the Opening's
// raw pointer; m_openings owns the Opening until onOpeningEnded has waited for the thread. The
// reader and the pixel width are copied in, so the thread touches nothing of the window.
void ChartWindow::beginOpening(const QString &path)
{
    for (const auto &earlier : m_openings)
        earlier->reading.cancel = true;
    auto opening = std::make_unique<Opening>();
    Opening *o = opening.get();
    o->path = path;
    o->thread.reset(QThread::create([o, reader = m_reader, columns = pixelColumns()] {
        try {
            o->log = loadLog(o->path, reader, o->reading, columns);
        } catch (const std::exception &e) {
            o->log = {};
            o->log.error = tr("%1 cannot be read: %2.")
                               .arg(ui::quotedField(o->path), QString::fromUtf8(e.what()));
        }
    }));
    o->thread->setObjectName(QStringLiteral("datalog reader"));
    // `this` as the context runs the slot on the window's thread, after the reading thread has
    // emitted finished.
    connect(o->thread.get(), &QThread::finished, this, [this, o] { onOpeningEnded(o); });
    m_openings.push_back(std::move(opening));
    m_progress->setValue(0);
    setNote(QString());
    showOpening(true);
    o->thread->start();
}

// True while the newest opening has not been canceled.
bool ChartWindow::isOpening() const
{
    return !m_openings.empty() && !m_openings.back()->reading.cancel;
}

// Only the newest opening is flagged. Its thread still ends through onOpeningEnded, which then
// notes the cancel.
void ChartWindow::cancelOpening()
{
    if (m_openings.empty())
        return;
    m_openings.back()->reading.cancel = true;
    showOpening(false);
}

QString ChartWindow::openingNote() const
{
    return m_note->text();
}

// Takes the ended opening out of m_openings and frees it on return. Only the newest opening's
// result is shown, noted as canceled or warned about; a superseded one is dropped with its log.
void ChartWindow::onOpeningEnded(Opening *opening)
{
    const auto it = std::find_if(m_openings.begin(), m_openings.end(),
                                 [opening](const auto &o) { return o.get() == opening; });
    if (it == m_openings.end())
        return;
    std::unique_ptr<Opening> ended = std::move(*it);
    const bool newest = std::next(it) == m_openings.end();
    m_openings.erase(it);
    ended->thread->wait(); // it has finished; its last steps out of run() are a moment
    if (!newest)
        return; // a later opening took its place
    showOpening(false);
    LoadedLog &log = ended->log;
    if (log.canceled) {
        setNote(
            tr("Opening %1 was canceled.").arg(ui::quotedField(QFileInfo(ended->path).fileName())));
        emit openingFinished(false);
        return;
    }
    if (!log.history) {
        m_messages->warn(tr("Charts"), log.error);
        emit openingFailed(log.error);
        emit openingFinished(false);
        return;
    }
    showLog(ended->path, std::move(log));
    emit openingFinished(true);
}

void ChartWindow::showOpening(bool running)
{
    m_progress->setVisible(running);
    m_cancelButton->setVisible(running);
    if (running)
        m_progressTimer.start();
    else
        m_progressTimer.stop();
}

// An empty text hides the note.
void ChartWindow::setNote(const QString &text)
{
    m_note->setText(text);
    m_note->setAccessibleDescription(text);
    m_note->setVisible(!text.isEmpty());
}

void ChartWindow::chooseDatalog()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open datalog"), QString(),
                                                      tr("Datalogs (*.csv);;All files (*)"));
    // An empty path means the dialog was canceled.
    if (path.isEmpty())
        return;
    beginOpening(path);
}

void ChartWindow::followLive()
{
    showRun(m_runs.current().id);
}

// Takes only the spans listed in logic::kChartSpans. While the view follows, redraw applies the
// span. Otherwise it keeps the middle of the view: showing 100 to 160 s and choosing 30 gives 115
// to 145 s, clamped by showRange.
void ChartWindow::setSpan(int seconds)
{
    if (std::find(logic::kChartSpans.begin(), logic::kChartSpans.end(), seconds) ==
        logic::kChartSpans.end())
        return;
    m_span = seconds;
    m_spanBox->setCurrentIndex(m_spanBox->findData(seconds));
    if (!isFollowing()) {
        // The span around the middle of what is shown.
        const double middle = (m_range.from + m_range.to) / 2;
        showRange({middle - seconds / 2.0, middle + seconds / 2.0});
        return;
    }
    redraw();
}

void ChartWindow::showRange(logic::TimeRange range)
{
    // While following, redraw would replace any range set here.
    if (isFollowing())
        return;
    m_range = logic::clamped(range, shownLimits());
    redraw();
}

// A non-finite time means no cursor. A pending live redraw runs first, so the readings and the
// lines under the cursor come from the same frames.
void ChartWindow::setCursorTime(std::optional<double> seconds)
{
    if (seconds && !std::isfinite(*seconds))
        seconds.reset();
    m_cursor = seconds;
    if (m_mode == Mode::Live && m_dirty)
        redraw(); // the readings and the lines under the cursor belong together
    updateReadings();
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

// Gives the elapsed time of the sample nearest the cursor, with its wall-clock time. A log quotes
// its own time column at the same index; a live run adds the sample's time to the origin in
// liveSeconds. Empty without a cursor or values.
QString ChartWindow::timeReading() const
{
    const logic::ChartHistory &history = shownHistory();
    if (!m_cursor || history.empty())
        return {};
    const std::size_t i = history.nearest(*m_cursor);
    const QString elapsed = localDecimals(logic::cursorTimeLabel(history.time(i)));
    QString wall;
    if (m_mode == Mode::Datalog)
        wall = ui::quotedField(m_logTimes[i]);
    else if (m_liveStartWall.isValid())
        wall = m_liveStartWall.addMSecs(std::llround(history.time(i) * 1000))
                   .toString(QStringLiteral("HH:mm:ss.zzz"));
    return tr("Cursor %1 (%2)").arg(elapsed, wall);
}

// Reads the value at the cursor's nearest sample. With no cursor in live mode, it reads the newest
// value at the view's right edge. Otherwise it gives the column's name and unit only, as does a
// column out of range.
QString ChartWindow::valueReading(std::size_t column) const
{
    if (column >= logic::kChartColumns)
        return {};
    const logic::DatalogColumn &c = logic::kDatalogColumns[column];
    const logic::ChartHistory &history = shownHistory();
    QString text = ui::text(c.name);
    std::optional<std::size_t> at;
    if (m_cursor && !history.empty())
        at = history.nearest(*m_cursor);
    else if (m_mode == Mode::Live && !history.empty()) {
        // The newest value shown: at the right edge of a view that stays.
        std::size_t i = history.size() - 1;
        if (!isFollowing()) {
            // The last sample at or before the right edge. With times 1, 2 and 3 s and the edge at
            // 2.5 s, lowerBound gives index 2, whose time is past the edge, so index 1 is read. An
            // edge before every sample gives index 0.
            i = history.lowerBound(m_range.to);
            if (i == history.size() || history.time(i) > m_range.to)
                i = i > 0 ? i - 1 : 0;
        }
        at = i;
    }
    if (!at)
        return text + (c.unit.empty() ? QString() : QStringLiteral(" (%1)").arg(ui::text(c.unit)));
    const double v = history.value(column, *at);
    if (std::isnan(v))
        return text + QStringLiteral(" —");
    text += QLatin1Char(' ') + localDecimals(logic::formatValue(c.kind, v));
    if (!c.unit.empty())
        text += QLatin1Char(' ') + ui::text(c.unit);
    return text;
}

// A copy of the points the strip's graph holds now. The mask column's graph holds none, and a
// column out of range gives an empty list.
std::vector<logic::ChartPoint> ChartWindow::drawnPoints(std::size_t column) const
{
    std::vector<logic::ChartPoint> points;
    if (column >= m_strips.size())
        return points;
    const auto data = m_strips[column].graph->data();
    for (auto it = data->constBegin(); it != data->constEnd(); ++it)
        points.push_back({it->key, it->value});
    return points;
}

logic::ValueExtent ChartWindow::valueAxis(std::size_t column) const
{
    if (column >= m_strips.size())
        return {};
    const QCPRange range = m_strips[column].rect->axis(QCPAxis::atLeft)->range();
    return {range.lower, range.upper};
}

QWidget *ChartWindow::plotWidget() const
{
    return m_plot;
}

QRect ChartWindow::stripRect(std::size_t column) const
{
    return column < m_strips.size() ? m_strips[column].rect->rect() : QRect();
}

// The band from just below the last strip's inner rect to the bottom of its outer rect, where the
// time labels sit.
QRect ChartWindow::timeAxisRect() const
{
    const QCPAxisRect *last = m_strips.back().rect;
    const QRect outer = last->outerRect();
    return {QPoint(outer.left(), last->rect().bottom() + 1), outer.bottomRight()};
}

void ChartWindow::refresh()
{
    redraw();
    m_plot->replot(QCustomPlot::rpImmediateRefresh);
}

// Every strip shares one time range and one width, so any strip shown converts pixels to seconds
// and back.
double ChartWindow::timeAt(int x) const
{
    return timeRect()->axis(QCPAxis::atBottom)->pixelToCoord(x);
}

int ChartWindow::xOf(double seconds) const
{
    return static_cast<int>(
        std::lround(timeRect()->axis(QCPAxis::atBottom)->coordToPixel(seconds)));
}

// The steps run in order: the following range is taken, the strips are laid out, then the width is
// measured, because the layout changes the width decimation uses. The refresh interval follows the
// span per pixel. `ready` is used only when it was decimated for this exact range, and its points
// are moved out, so it serves one drawing only.
void ChartWindow::redraw(DecimatedLog *ready)
{
    // Cleared first, so frames that arrive while drawing mark it again.
    m_dirty = false;
    const logic::ChartHistory &history = shownHistory();
    if (isFollowing())
        m_range = logic::followingRange(history, m_span);
    layOutStrips();
    const int columns = pixelColumns();
    m_refresh.setInterval(logic::refreshIntervalMs(m_range.span(), columns));
    // Points decimated for another width still draw the same lines, a little finer or coarser
    // until the next drawing.
    if (ready && ready->range != m_range)
        ready = nullptr;
    QVector<QCPGraphData> data;
    // One buffer serves every graph. The points are handed over as already sorted, so they must be
    // in time order.
    const auto show = [&data](QCPGraph *graph, const std::vector<logic::ChartPoint> &points) {
        data.resize(static_cast<qsizetype>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i)
            data[static_cast<qsizetype>(i)] = QCPGraphData(points[i].time, points[i].value);
        graph->data()->set(data, true);
    };
    for (std::size_t c = 0; c < logic::kChartColumns; ++c) {
        const Strip &strip = m_strips[c];
        strip.rect->axis(QCPAxis::atBottom)->setRange(m_range.from, m_range.to);
        if (c == kMaskColumn) {
            // A live run is one unit's; a log names its units in its events.
            std::optional<std::uint8_t> modelByte;
            // In datalog mode no model byte is passed, and the lanes come from the units the log's
            // events name.
            if (m_mode == Mode::Live && shownRun().unit)
                modelByte = shownRun().unit->modelByte;
            for (std::size_t lane = 0; lane < logic::kCylinderLanes; ++lane)
                show(m_lanes[lane],
                     logic::decimateLane(history, lane, modelByte, m_range, columns));
            continue;
        }
        const std::vector<logic::ChartPoint> points =
            ready ? std::move(ready->points[c]) : logic::decimate(history, c, m_range, columns);
        show(strip.graph, points);
        // The value axis fits the points drawn, widened to at least the minimum span for the
        // column's kind.
        const logic::ValueExtent y =
            logic::valueAxisRange(logic::valueExtent(points),
                                  logic::minValueSpan(logic::kDatalogColumns[c].kind), {0.0, 1.0});
        strip.rect->axis(QCPAxis::atLeft)->setRange(y.low, y.high);
    }

    // The events in the range, one line a pixel column where they crowd.
    std::vector<EventLines::Line> lines;
    // The seconds one pixel column covers. For example, 60 s over 600 columns gives 0.1 s, and an
    // event 0.05 s after the last line drawn gets no line of its own.
    const double pixel = m_range.span() / std::max(columns, 1);
    for (std::size_t e = history.eventLowerBound(m_range.from);
         e < history.eventCount() && history.event(e).time <= m_range.to; ++e) {
        const logic::ChartEvent &event = history.event(e);
        if (!lines.empty() && event.time - lines.back().time < pixel)
            continue;
        lines.push_back({event.time, markerColor(event.kind)});
    }
    // Kept for drawnMarkers, the same times the lines are drawn at.
    m_markerTimes.clear();
    for (const EventLines::Line &line : lines)
        m_markerTimes.push_back(line.time);
    for (const Strip &strip : m_strips)
        strip.markers->setLines(lines);

    m_liveButton->setEnabled(!isFollowing());
    m_wholeButton->setEnabled(m_mode == Mode::Datalog);
    // Pause applies only to the run filling, in live mode.
    m_pauseButton->setEnabled(m_mode == Mode::Live && m_runId == m_runs.current().id);
    m_runBox->setEnabled(m_mode == Mode::Live || m_runs.size() > 1);
    updateReadings();
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

// Lists the text of every event within kMarkerReach pixels of x, inside the shown range, not
// thinned out as the drawn lines are. At most kMarkerTipLines lines show: 11 events give 8 lines
// and "and 3 more".
QString ChartWindow::markerTextAt(int x) const
{
    const logic::ChartHistory &history = shownHistory();
    QStringList lines;
    int more = 0;
    const double from = std::max(timeAt(x - kMarkerReach), m_range.from);
    const double to = std::min(timeAt(x + kMarkerReach), m_range.to);
    for (std::size_t e = history.eventLowerBound(from);
         e < history.eventCount() && history.event(e).time <= to; ++e) {
        if (lines.size() < kMarkerTipLines)
            lines << ui::text(history.event(e).text);
        else
            ++more;
    }
    if (more > 0)
        lines << tr("and %n more", nullptr, more);
    return lines.join(QLatin1Char('\n'));
}

std::vector<double> ChartWindow::drawnMarkers() const
{
    return m_markerTimes;
}

bool ChartWindow::isStripShown(std::size_t column) const
{
    return column < m_stripShown.size() && m_stripShown[column];
}

std::vector<logic::ChartPoint> ChartWindow::lanePoints(std::size_t lane) const
{
    std::vector<logic::ChartPoint> points;
    if (lane >= m_lanes.size())
        return points;
    const auto data = m_lanes[lane]->data();
    for (auto it = data->constBegin(); it != data->constEnd(); ++it)
        points.push_back({it->key, it->value});
    return points;
}

// A cursor outside the range keeps its time but hides its lines. A strip that is hidden shows no
// line either.
void ChartWindow::updateReadings()
{
    const bool cursorShown = m_cursor && *m_cursor >= m_range.from && *m_cursor <= m_range.to;
    for (std::size_t c = 0; c < logic::kChartColumns; ++c) {
        Strip &strip = m_strips[c];
        strip.reading->setText(valueReading(c));
        strip.cursor->setVisible(cursorShown && m_stripShown[c]);
        if (cursorShown) {
            strip.cursor->point1->setCoords(*m_cursor, 0);
            strip.cursor->point2->setCoords(*m_cursor, 1);
        }
    }
    m_timeLabel->setText(timeReading());
}

// A datalog's title names its file; a finished run names its id.
void ChartWindow::updateTitle()
{
    if (m_mode == Mode::Datalog)
        setWindowTitle(tr("Charts — %1").arg(ui::quotedField(QFileInfo(m_datalogPath).fileName())));
    else if (m_runId != m_runs.current().id)
        setWindowTitle(tr("Charts — run %1").arg(m_runId));
    else
        setWindowTitle(tr("Charts — live values"));
}

// Gives the last row a stretch factor that makes its strip as tall as the others, with the time
// axis on top. For example, with a 400 px plot, a 32 px axis and eight rows, a row is 46 px and
// the factor is 78 / 46, about 1.7, against the others' 1.
void ChartWindow::shareRows()
{
    // The last strip's row holds the time axis too: shared out like the others, its strip would
    // be the lowest and, on a short window, the axis would be pushed below the plot's edge.
    if (const int axis = timeAxisRect().height(); axis > 0)
        m_timeAxisHeight = axis;
    const double rows = static_cast<double>(logic::kChartColumns);
    const double row = std::max(1.0, (m_plot->height() - m_timeAxisHeight) / rows);
    m_plot->plotLayout()->setRowStretchFactor(static_cast<int>(logic::kChartColumns) - 1,
                                              (row + m_timeAxisHeight) / row);
}

// Handles only the plot's events. A drag pans by the time between the last and the new pixel. For
// example, at 0.1 s per pixel, dragging from x 300 to 320 moves the view 2 s earlier. Panning and
// zooming first hold the view, so redraw does not undo them.
bool ChartWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_plot)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        shareRows();
        break;
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int x = qRound(mouse->position().x());
        if (m_dragX && *m_dragX != x) {
            const double seconds = timeAt(*m_dragX) - timeAt(x);
            m_dragX = x;
            holdView();
            m_range = logic::panned(m_range, seconds, shownLimits());
            redraw();
        }
        // The cursor follows the mouse whether or not it drags.
        setCursorTime(timeAt(x));
        // Text from a file: shown as it is.
        const QString marker = markerTextAt(x);
        if (marker.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(mouse->globalPosition().toPoint(), ui::plainToolTip(marker), m_plot);
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only the left button starts a drag; any press sets the cursor.
        if (mouse->button() == Qt::LeftButton)
            m_dragX = qRound(mouse->position().x());
        setCursorTime(timeAt(qRound(mouse->position().x())));
        break;
    }
    case QEvent::MouseButtonRelease:
        m_dragX.reset();
        break;
    case QEvent::Leave:
        m_dragX.reset();
        setCursorTime(std::nullopt);
        break;
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // A wheel turned only sideways is left to the widgets.
        if (wheel->angleDelta().y() == 0)
            break;
        // One notch is 120 units. A notch away multiplies the span by 0.8 and a notch back by
        // 1.25, about the time under the mouse.
        const double notches = wheel->angleDelta().y() / 120.0;
        const double anchor = timeAt(qRound(wheel->position().x()));
        holdView();
        m_range = logic::zoomed(m_range, std::pow(kWheelZoom, notches), anchor, shownLimits());
        redraw();
        // The wheel stops here, so it does not also reach the plot and scroll the area around it.
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
