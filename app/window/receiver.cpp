#include "window/receiver.h"

#include "binding/units.h"
#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "host/gauge.h"
#include "host/slider.h"
#include "link/linksession.h"
#include "link/mscom.h"
#include "logic/editors.h"
#include "logic/identification.h"
#include "logic/linkstate.h"
#include "logic/receive.h"
#include "window/caption.h"
#include "window/controls.h"
#include "window/editorpanel.h"
#include "window/form.h"
#include "window/linkevents.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>
#include <array>

namespace {

using tarvil::units::kTwipsPerPixel;
using ui::text;

// The A/F group and the idle group as identification shows and hides them.
template <typename... W> void setShown(bool shown, W *...widgets)
{
    (widgets->setVisible(shown), ...);
}

} // namespace

Receiver::Receiver(Form &form, LinkState &state, MSCom &com, LinkSession &session,
                   LinkEvents &events, std::function<std::chrono::nanoseconds()> clock)
    : m_form(form), m_state(state), m_com(com), m_session(session), m_events(events),
      m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return std::chrono::steady_clock::now().time_since_epoch(); };
    m_paceTimer.setSingleShot(true);
    m_paceTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_paceTimer, &QTimer::timeout, &m_paceTimer, [this] {
        try {
            onPaceTimer();
        } catch (const std::exception &e) {
            qWarning("Parameter frame not sent: %s", e.what());
        }
    });
    const Gauge tachometer(form.MgRpm);
    m_state.tachometer = {tachometer.min(), tachometer.max(), tachometer.tMax(), tachometer.tHi()};
}

void Receiver::onReceive()
{
    // The session hands over one notification at a time, each with a whole block waiting.
    const auto done = qScopeGuard([this] { m_applying = nullptr; });
    const std::vector<std::uint8_t> block = m_com.input();
    const logic::Received received = logic::receive(block, m_state);
    m_applying = &received;

    switch (received.kind) {
    case logic::Received::Kind::Resynchronise:
        // Closing throws away what waits; the port opens again 38 ms later, in step with
        // whatever the ECU sends next.
        m_session.resynchronise();
        return;
    case logic::Received::Kind::UnitNotIdentified:
        emit m_events.unitNotIdentified(received.frame[1]);
        return;
    case logic::Received::Kind::Table:
        if (m_showTable)
            m_showTable();
        m_form.Cmd_TB->setEnabled(true);
        emit m_events.tableFrame(received.frame);
        break;
    case logic::Received::Kind::Live:
        if (received.identification) {
            if (!applyIdentification(*received.identification))
                return;
            emit m_events.unitIdentified(received.frame[1]);
        }
        if (!applyLive(received))
            return;
        emit m_events.liveFrame(received.live);
        break;
    }

    if (!frameStillCurrent())
        return;
    // After a stall several blocks wait: the newest one paces, and the ECU never gets two
    // parameter frames within one of its frames.
    const auto now = m_clock();
    sendPaced(logic::frameApplied(m_state, now, m_com.inBufferCount() >= MSCom::InputLen), now);
    m_form.Pic1->setVisible(m_state.identified);
}

bool Receiver::frameStillCurrent() const
{
    return m_com.portOpen() && m_applying && logic::stillCurrent(m_state, *m_applying);
}

bool Receiver::applyIdentification(const logic::Identification &id)
{
    Form &f = m_form;
    ui::setCaption(f.LabModel, text(id.modelLine));

    for (std::size_t i = 0; i < f.Che.size(); ++i) {
        if (const auto &caption = id.cylinderBoxCaption[i])
            ui::setCaption(f.Che[i], text(*caption));
        f.Che[i]->setVisible(id.cylinderBoxShown[i]);
    }
    const auto leftOf = [](QWidget *w) { return w->x() * kTwipsPerPixel; };
    if (const auto left = logic::cylinder4BoxLeft(id.cylinder4Box, leftOf(f.Che[2]),
                                                  leftOf(f.Che[4]), leftOf(f.Che[5])))
        f.Che[3]->move(qRound(*left / kTwipsPerPixel), f.Che[3]->y());

    setShown(id.afGroupShown, f.Lab_Sp, f.Lab_af, f.PicSp, f.PicAf, f.Lab_AfSet,
             f.HSc_AfSet->widget(), f.Lab_AfMax, f.Hsc_AfMax->widget(), f.Lab_AfMin,
             f.Hsc_AfMin->widget(), f.Lab_AfAdj, f.Hsc_AfAdj->widget());
    setShown(id.idleGroupShown, f.VSc->widget(), f.HSc_AdLoad->widget(), f.HSc_Base->widget(),
             f.Lab_AdRPM, f.Lab_AdLoad, f.Lab_Base);

    for (const auto &[editor, max] : id.editorMax) {
        if (ControlHandle *slider = editorSlider(f, editor)) {
            // A Max below the value moves the slider, whose change handler lets events run.
            Slider(slider).setMax(max);
            if (!frameStillCurrent())
                return false;
        }
    }

    f.Cmd_46->setVisible(id.switchShown);
    if (id.switchCaption)
        ui::setCaption(f.Cmd_46, text(*id.switchCaption));
    if (id.tableButtonShown)
        f.Cmd_TB->setVisible(*id.tableButtonShown);
    logic::identificationApplied(m_state, id);
    return true;
}

bool Receiver::applyLive(const logic::Received &received)
{
    Form &f = m_form;
    const logic::LiveValues &live = received.live.values;

    const QColor barColor = ui::colorFromBgr(logic::kStepperBarColor);
    if (live.idleStepper) {
        ui::setCaption(f.Lab_Sp, text(live.idleStepper->caption));
        static_cast<ui::StepBar *>(f.PicSp)->setFill(live.idleStepper->fraction, barColor);
    }
    if (live.afStepper) {
        ui::setCaption(f.Lab_af, text(live.afStepper->caption));
        static_cast<ui::StepBar *>(f.PicAf)->setFill(live.afStepper->fraction, barColor);
    }
    // Applying the identification let events run: a click meanwhile gave the boxes to the user.
    if (live.cylinderBoxes && logic::assignsCylinderBoxes(m_state)) {
        for (std::size_t i = 0; i < f.Che.size(); ++i) {
            const logic::CylinderBox &box = (*live.cylinderBoxes)[i];
            f.Che[i]->setChecked(box.checked);
            ui::setBackColor(f.Che[i], ui::colorFromBgr(box.backColor));
            ui::setForeColor(f.Che[i], ui::colorFromBgr(box.foreColor));
        }
    }

    Gauge(f.MgRpm).setValue(live.engineSpeed);
    ui::setCaption(f.LabLot, text(live.lotCaption));
    Gauge(f.MgO2).setValue(live.o2);
    Gauge(f.MgAT).setValue(live.airTemperature);
    Gauge(f.MgMap).setValue(live.manifoldPressure);
    Gauge(f.MgWT).setValue(live.coolantTemperature);
    Gauge(f.MgTps).setValue(live.throttle);

    return applyReadback(received);
}

bool Receiver::applyReadback(const logic::Received &received)
{
    Form &f = m_form;
    for (const logic::ReadbackRow &row : received.readback) {
        if (QLabel *label = editorLabel(f, row.editor))
            ui::setCaption(label, text(row.caption));
        // Asked row by row: an earlier row's slider let events run, and a click meanwhile may
        // have given this slider to the user.
        if (logic::assignsSlider(m_state, row.editor)) {
            if (ControlHandle *slider = editorSlider(f, row.editor)) {
                // A moved slider's change handler lets events run.
                Slider(slider).setValue(row.sliderValue);
                if (!frameStillCurrent())
                    return false;
            }
        }
        // The tachometer's range after the Max RPM row, its red zone after the Rated RPM row.
        const logic::TachometerAssignments tacho =
            logic::tachometerAfterRow(m_state, received.tachometer, row.editor);
        if (tacho.TMax)
            Gauge(f.MgRpm).setTMax(*tacho.TMax);
        if (tacho.TSep)
            Gauge(f.MgRpm).setTSep(*tacho.TSep);
        if (tacho.THi)
            Gauge(f.MgRpm).setTHi(*tacho.THi);
        if (tacho.Max)
            Gauge(f.MgRpm).setMax(*tacho.Max);
    }
    return true;
}

void Receiver::sendPaced(const logic::PacingStep &step, std::chrono::nanoseconds now)
{
    if (step.askAgainAt) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*step.askAgainAt - now);
        m_paceTimer.start(std::max<int>(0, static_cast<int>(wait.count())));
        return;
    }
    // The flag is cleared only once the port took the frame: a write the link could not take
    // waits for the next accepted frame, after a reconnect if need be.
    if (step.send && SendParameter(step.send->frame))
        logic::parameterLeft(m_state, step.send->position, now);
}

void Receiver::onPaceTimer()
{
    // A decode under way paces once it has applied its frame.
    if (m_applying || !m_state.identified || !m_com.portOpen())
        return;
    const auto now = m_clock();
    sendPaced(logic::paceParameters(m_state, now, m_com.inBufferCount() >= MSCom::InputLen), now);
}

bool Receiver::SendParameter(const protocol::HostFrame &frame)
{
    if (!m_com.output(frame))
        return false;
    // Once a parameter went out, the ECU has something to store, and the one-time switch is
    // no longer offered.
    m_form.Cmd_Write->setEnabled(true);
    m_form.Cmd_46->setEnabled(false);
    emit m_events.parameterSent(frame);
    return true;
}
