// The receive path of the real window, with its real controls, on a fake serial line: after
// Connect, the line delivers arbitrary bytes in arbitrary pieces, the link's timers and line
// events come in between, and the technician moves editor sliders. Whatever arrives, nothing may
// crash, no exception may reach the event loop, the window sends the one connect command and
// parameter frames only for positions an edit staged, every slider's value stays within its
// Min and Max, and the captions read as captions.
//
// One window serves every input, as building one costs far more than most inputs: between
// inputs the link is reset and everything an input can change is put back as it was, and the
// window must then look exactly as it did before the first input, or the run stops.
//
// Input: a sequence of records, each starting with one byte h:
//   h < 0xC0   the line delivers the next h + 1 bytes (fewer at the end of the input)
//   0xC0-0xCF  `Tim` fires (the reopen after a rejected block), if it is running
//   0xD0-0xDF  `TimOut` fires (the reply time-out), if it is running
//   0xE0-0xEF  the line reports an event (code chosen by h's low bits)
//   0xF0       the device disappears under the open port
//   0xF1-0xF7  the event loop runs once more
//   0xF8-0xFF  an edit: the next two bytes choose the editor and the value, which the slider,
//              holding the focus, is moved to

#include "fuzzsupport.h"

#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "host/dispids.h"
#include "link/linksession.h"
#include "link/messages.h"
#include "logic/linkstate.h"
#include "support/fakeserial.h"
#include "support/recordingmessagesink.h"
#include "support/windowharness.h"
#include "window/editorcontrols.h"
#include "window/form.h"
#include "window/linkevents.h"
#include "workshop/mainwindow.h"

#include "protocol/frames.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

constexpr std::array<std::int16_t, 12> kEvents = {
    CommEvent::Receive,  CommEvent::Break,   CommEvent::CtsTimeout, CommEvent::DsrTimeout,
    CommEvent::Framing,  CommEvent::Overrun, CommEvent::CdTimeout,  CommEvent::RxOverflow,
    CommEvent::RxParity, CommEvent::TxFull,  CommEvent::Dcb,        CommEvent::Receive,
};

constexpr tarvil::DispId kSliderMin = tarvil::memberId("GHScrollBar", "Min");
const protocol::HostFrame kConnect = protocol::commandFrame(protocol::kCmdConnect);

// A timer's tick delivered at once, exactly as the event loop would deliver it when due.
void fire(QTimer *timer)
{
    if (!timer || !timer->isActive())
        return;
    QTimerEvent tick(timer->timerId());
    QCoreApplication::sendEvent(timer, &tick);
}

// The line's notifications come one per event-loop turn: run until none is due.
void drain(FakeSerial &line)
{
    for (int round = 0; round < 64; ++round) {
        fuzz::settle(1);
        if (!line.portOpen() || line.inBufferCount() < MSCom::RThreshold)
            break;
    }
    fuzz::settle(2);
}

QString hex(const protocol::HostFrame &f)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(f.data()), 6).toHex(' '));
}

// A caption as a technician reads it: no number that failed (nan, inf), no control characters,
// no half of a character.
bool wellFormed(const QString &text)
{
    if (text.contains(QLatin1String("nan"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("inf"), Qt::CaseInsensitive))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.category() == QChar::Other_Control)
            return false;
        if (c.isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate()))
            return false;
        if (c.isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()))
            return false;
    }
    return true;
}

// What the technician sees and the link holds, everything an input may change, one line each.
QString snapshot(MainWindow &window, const FakeSerial &line)
{
    Form &f = window.form();
    const LinkState &s = window.linkState();
    QStringList out;
    out << QStringLiteral("port open %1, waiting %2")
               .arg(line.portOpen())
               .arg(line.inBufferCount());
    out << QStringLiteral("TimOut %1 %2, Tim %3")
               .arg(f.TimOut->isActive())
               .arg(f.TimOut->interval())
               .arg(f.Tim->isActive());
    QStringList sent;
    for (const auto &frame : line.outputs())
        sent << hex(frame);
    out << QStringLiteral("sent ") + sent.join(QLatin1String(" | "));
    out << QStringLiteral("Pic1 %1, Pic2 %2").arg(f.Pic1->isHidden()).arg(f.Pic2->isHidden());
    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(f.Cmd_Write), static_cast<QAbstractButton *>(f.Cmd_46),
          static_cast<QAbstractButton *>(f.Cmd_TB)})
        out << QStringLiteral("%1 hidden %2 enabled %3 '%4'")
                   .arg(b->objectName())
                   .arg(b->isHidden())
                   .arg(b->isEnabled())
                   .arg(b->text());
    out << QStringLiteral("LabModel '%1'").arg(f.LabModel->text());
    for (ControlHandle *gauge : {f.MgRpm, f.MgO2, f.MgAT, f.MgMap, f.MgWT, f.MgTps}) {
        QStringList scale;
        for (tarvil::DispId id : {dispid::GaugeMin, dispid::GaugeMax, dispid::GaugeTMax,
                                  dispid::GaugeTSep, dispid::GaugeTHi})
            scale << QString::number(harness::gaugeValue(gauge, id));
        out << gauge->widget()->objectName() + QStringLiteral(" scale ") + scale.join(u' ');
    }
    for (const EditorControls &e : kEditorControls) {
        ControlHandle *slider = f.*e.slider;
        out << QStringLiteral("%1 %2..%3")
                   .arg(slider->widget()->objectName())
                   .arg(harness::sliderValue(slider, kSliderMin))
                   .arg(harness::sliderValue(slider, dispid::SliderMax));
    }
    out << QStringLiteral("model %1 offsets %2 %3 %4 mode '%5' service %6 table %7/%8 "
                          "identified %9")
               .arg(s.modelCode)
               .arg(s.baseOffset)
               .arg(s.maxOffset)
               .arg(s.ratedOffset)
               .arg(QString::fromStdString(s.modeText))
               .arg(s.serviceMode)
               .arg(s.tableRequested)
               .arg(s.tableFrame.size())
               .arg(s.identified);
    out << QStringLiteral("tachometer %1 %2 %3 %4")
               .arg(s.tachometer.Min)
               .arg(s.tachometer.Max)
               .arg(s.tachometer.TMax)
               .arg(s.tachometer.THi);
    std::bitset<LinkState::kImageSize> pending, focus;
    for (std::size_t p = 0; p < LinkState::kImageSize; ++p) {
        pending[p] = s.PendingWrite[p];
        focus[p] = s.editFocus[p];
    }
    out << QStringLiteral("image %1 pending %2 focus %3")
               .arg(QString::fromLatin1(
                   QByteArray(reinterpret_cast<const char *>(s.ParamImage.data()),
                              static_cast<qsizetype>(s.ParamImage.size()))
                       .toHex()))
               .arg(QString::fromStdString(pending.to_string()))
               .arg(QString::fromStdString(focus.to_string()));
    return out.join(u'\n');
}

// The window as every input starts with it, and what it takes to put it back.
struct Bench
{
    RecordingMessageSink boxes;
    FakeSerial *line = nullptr;
    std::unique_ptr<MainWindow> window;
    LinkState freshState;
    struct Slider
    {
        ControlHandle *handle;
        tarvil::Variant max, value;
    };
    std::vector<Slider> sliders;
    struct Gauge
    {
        ControlHandle *handle;
        std::array<tarvil::Variant, 5> scale;
    };
    std::vector<Gauge> gauges;
    struct Button
    {
        QAbstractButton *button;
        bool hidden, enabled;
        QString text;
    };
    std::vector<Button> buttons;
    QString modelLine;
    int replyInterval = 0; // TimOut's: the first block of a run gets longer than the others
    QString reference;     // the snapshot of the fresh window after Connect

    static constexpr std::array<tarvil::DispId, 5> kScale = {
        dispid::GaugeMin, dispid::GaugeTMax, dispid::GaugeTSep, dispid::GaugeMax, dispid::GaugeTHi};

    Bench()
    {
        MainWindow::Services services = harness::fakeLineServices(line, boxes);
        services.now = [] { return QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9)); };
        QString error;
        window = harness::buildWindow(fuzz::controls(), std::move(services), &error);
        if (!window)
            fuzz::fail("the window does not load", error);
        window->show();
        fuzz::settle();
        Form &f = window->form();
        freshState = window->linkState();
        for (const EditorControls &e : kEditorControls) {
            ControlHandle *s = f.*e.slider;
            sliders.push_back({s, s->get(dispid::SliderMax), s->get(dispid::SliderValue)});
        }
        for (ControlHandle *g : {f.MgRpm, f.MgO2, f.MgAT, f.MgMap, f.MgWT, f.MgTps}) {
            Gauge gauge{g, {}};
            for (std::size_t i = 0; i < kScale.size(); ++i)
                gauge.scale[i] = g->get(kScale[i]);
            gauges.push_back(gauge);
        }
        for (QAbstractButton *b :
             {static_cast<QAbstractButton *>(f.Cmd_Write), static_cast<QAbstractButton *>(f.Cmd_46),
              static_cast<QAbstractButton *>(f.Cmd_TB)})
            buttons.push_back({b, b->isHidden(), b->isEnabled(), b->text()});
        modelLine = f.LabModel->text();
        replyInterval = f.TimOut->interval();
        connect();
        reference = snapshot(*window, *line);
    }

    void connect()
    {
        window->form().Cmd_Start->click();
        fuzz::settle();
        if (!line->portOpen())
            fuzz::fail("Connect did not open the fake line");
    }

    // The link is lost as when the unit falls silent, and what survives a link loss in a
    // running window is put back as a fresh window has it.
    void reset()
    {
        Form &f = window->form();
        window->session().resetLink();
        fuzz::settle();
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        fuzz::settle();
        for (const Slider &s : sliders) {
            s.handle->put(dispid::SliderMax, s.max);
            s.handle->put(dispid::SliderValue, s.value);
        }
        for (const Gauge &g : gauges)
            for (std::size_t i = 0; i < kScale.size(); ++i)
                g.handle->put(kScale[i], g.scale[i]);
        for (const Button &b : buttons) {
            b.button->setHidden(b.hidden);
            b.button->setEnabled(b.enabled);
            b.button->setText(b.text);
        }
        f.LabModel->setText(modelLine);
        f.TimOut->setInterval(replyInterval);
        window->linkState() = freshState;
        fuzz::settle();
        line->clearOutputs();
        connect();
        const QString now = snapshot(*window, *line);
        if (now != reference) {
            const QStringList want = reference.split(u'\n'), got = now.split(u'\n');
            QString diff;
            for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i)
                if (want.value(i) != got.value(i))
                    diff += QStringLiteral("\n  fresh: %1\n  now:   %2")
                                .arg(want.value(i), got.value(i));
            fuzz::fail("the window is not as fresh after the reset between inputs", diff);
        }
    }
};

Bench *bench = nullptr;

// Every frame sent since the last look: after the connect command, parameter frames only, each
// for a position that waited to be sent as it went (`announced` counts those the window reported
// so).
void checkOutputs(const FakeSerial &line, std::size_t &seen, std::size_t announced)
{
    const auto &sent = line.outputs();
    for (; seen < sent.size(); ++seen) {
        const protocol::HostFrame &f = sent[seen];
        if (seen == 0 && f == kConnect)
            continue;
        const auto parsed = protocol::parseHostFrame(f);
        if (!parsed || parsed->kind != protocol::ParsedHostFrame::Kind::Parameter ||
            !parsed->checksumOk)
            fuzz::fail("a frame other than a parameter frame was sent", hex(f));
    }
    if (sent.size() != announced + 1)
        fuzz::fail("a parameter frame for a position no edit staged",
                   QStringLiteral("%1 frames sent, %2 of them for pending positions")
                       .arg(sent.size())
                       .arg(announced));
}

void checkRanges(Form &f)
{
    for (const EditorControls &e : kEditorControls) {
        ControlHandle *slider = f.*e.slider;
        const std::int32_t value = harness::sliderValue(slider);
        const std::int32_t min = harness::sliderValue(slider, kSliderMin);
        const std::int32_t max = harness::sliderValue(slider, dispid::SliderMax);
        if (value < std::min(min, max) || value > std::max(min, max))
            fuzz::fail("a slider's value left its range", QStringLiteral("%1: %2 not in %3..%4")
                                                              .arg(slider->widget()->objectName())
                                                              .arg(value)
                                                              .arg(min)
                                                              .arg(max));
        if (!wellFormed((f.*e.label)->text()))
            fuzz::fail("a malformed caption", (f.*e.label)->text());
    }
    for (const QLabel *label : {f.LabModel, f.LabLot, f.Lab_Sp, f.Lab_af})
        if (!wellFormed(label->text()))
            fuzz::fail("a malformed caption", label->text());
    for (const QAbstractButton *b :
         {static_cast<QAbstractButton *>(f.Cmd_46), static_cast<QAbstractButton *>(f.Cmd_TB)})
        if (!wellFormed(b->text()))
            fuzz::fail("a malformed caption", b->text());
}

// The technician moves an editor's slider to a value of its range, the slider holding the focus.
void edit(Form &f, std::uint8_t which, std::uint8_t where)
{
    const EditorControls &e = kEditorControls[which % kEditorControls.size()];
    ControlHandle *slider = f.*e.slider;
    if (!slider->widget()->isVisible())
        return;
    const std::int32_t min = harness::sliderValue(slider, kSliderMin);
    const std::int32_t max = harness::sliderValue(slider, dispid::SliderMax);
    if (max < min)
        return;
    const std::int64_t span = std::int64_t{max} - min + 1;
    const auto value = static_cast<std::int32_t>(min + (std::int64_t{where} * span) / 256);
    harness::focusControl(slider);
    slider->put(dispid::SliderValue, tarvil::Variant(value));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv);
    fuzz::controls();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::takeProgramWarnings();
    // Built once and kept to the end of the process, like the application.
    if (!bench)
        bench = new Bench();
    else
        bench->reset();
    FakeSerial &line = *bench->line;
    Form &form = bench->window->form();
    LinkState &state = bench->window->linkState();

    // A parameter frame is reported as it leaves, before its position stops waiting.
    std::size_t announced = 0;
    const QMetaObject::Connection watching = QObject::connect(
        &bench->window->events(), &LinkEvents::parameterSent,
        [&](const protocol::HostFrame &frame) {
            const auto parsed = protocol::parseHostFrame(frame);
            if (parsed && parsed->position >= 0 &&
                static_cast<std::size_t>(parsed->position) < LinkState::kImageSize &&
                state.PendingWrite[static_cast<std::size_t>(parsed->position)])
                ++announced;
        });
    std::size_t seen = 0;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t h = data[at++];
        if (h < 0xC0) {
            const std::size_t n = std::min<std::size_t>(h + 1u, size - at);
            line.deliver(QByteArrayView(reinterpret_cast<const char *>(data + at),
                                        static_cast<qsizetype>(n)));
            at += n;
        } else if (h < 0xD0) {
            fire(form.Tim);
        } else if (h < 0xE0) {
            fire(form.TimOut);
        } else if (h < 0xF0) {
            line.injectEvent(kEvents[(h & 0x0Fu) % kEvents.size()]);
        } else if (h == 0xF0) {
            line.loseDevice();
        } else if (h >= 0xF8) {
            if (size - at < 2)
                break;
            edit(form, data[at], data[at + 1]);
            at += 2;
        }
        drain(line);
        checkOutputs(line, seen, announced);
        checkRanges(form);
    }
    QObject::disconnect(watching);
    if (line.outputs().empty() || line.outputs().front() != kConnect)
        fuzz::fail("Connect did not send the connect command first");
    fuzz::settle(1);
    if (const int n = fuzz::takeProgramWarnings())
        fuzz::fail("a handler caught an exception", QString::number(n));
    return 0;
}
