/*
 * Shows each table frame in the eighteen cell labels and lets a clicked cell be edited through the
 * slider HSTB. connectHandlers sends released clicks on the cells, through eventFilter, to
 * onCellClick, and sends HSTB's change and scroll events to onTableSliderChange. The edit state
 * m_edit is shared by cellClick, tableSliderChange and setTableSliderFocus. onFocusChanged keeps
 * the slider-focus part of that state up to date.
 */
#include "window/turbotablepanel.h"

#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "host/dispids.h"
#include "host/slider.h"
#include "logic/linkstate.h"
#include "window/controls.h"
#include "window/form.h"
#include "window/yield.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

TurboTablePanel::TurboTablePanel(Form &form, LinkState &state, PendingEvents &pendingEvents,
                                 QObject *parent)
    : QObject(parent), m_form(form), m_state(state), m_pendingEvents(pendingEvents)
{}

void TurboTablePanel::connectHandlers()
{
    for (QLabel *cell : m_form.Lab_KD)
        cell->installEventFilter(this);
    m_form.HSTB->setEventHandler([this](tarvil::DispId event, std::span<tarvil::Variant>) {
        if (event == dispid::SliderChange || event == dispid::SliderScroll)
            onTableSliderChange();
    });
}

void TurboTablePanel::ShowTable()
{
    // showTable gives at most one caption per cell; a cell whose caption is empty keeps the text
    // it had.
    const auto captions = logic::showTable(m_state.tableFrame);
    for (std::size_t c = 0; c < captions.size(); ++c) {
        if (captions[c])
            ui::setCaption(m_form.Lab_KD[c], QString::fromStdString(*captions[c]));
    }
}

void TurboTablePanel::onCellClick(int cell)
{
    Slider hstb(m_form.HSTB);
    // The slider stays disabled until the first cell is clicked.
    if (!hstb.enabled())
        hstb.setEnabled(true);

    const logic::CellClickResult result = logic::cellClick(m_state, m_edit, cell);
    // The slider loses the focus, so that the settings below stage nothing.
    m_form.Pic2->setFocus();

    // All cells get the plain colour first, so that only the clicked one shows as selected.
    for (QLabel *c : m_form.Lab_KD)
        ui::setBackColor(c, ui::colorFromBgr(logic::kCellColor));
    ui::setBackColor(m_form.Lab_KD[static_cast<std::size_t>(cell)],
                     ui::colorFromBgr(logic::kSelectedCellColor));

    // Either setting is skipped when cellClick leaves it empty, keeping the slider's previous
    // maximum or value.
    if (result.Max)
        hstb.setMax(*result.Max);
    if (result.Value)
        hstb.setValue(*result.Value);
}

void TurboTablePanel::onTableSliderChange()
{
    // Pending events run before the slider is read, so a focus change queued ahead of this change
    // has already reached m_edit.
    m_pendingEvents.yield();
    const Slider hstb(m_form.HSTB);
    bool ok = false;
    const std::int32_t value = hstb.value(&ok);
    const std::int32_t max = hstb.max();
    // A value the slider cannot report stages nothing.
    if (ok)
        logic::tableSliderChange(m_state, m_edit, max, value);
}

void TurboTablePanel::onFocusChanged(QWidget *old, QWidget *now)
{
    QWidget *slider = m_form.HSTB->widget();
    const auto within = [slider](QWidget *w) {
        return w && (w == slider || slider->isAncestorOf(w));
    };
    // Only a move into or out of the slider is passed on; focus moving within it or elsewhere is
    // ignored.
    if (within(old) != within(now))
        logic::setTableSliderFocus(m_state, m_edit, within(now));
}

bool TurboTablePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (std::size_t c = 0; c < m_form.Lab_KD.size(); ++c) {
            QLabel *cell = m_form.Lab_KD[c];
            if (watched == cell &&
                cell->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
                onCellClick(static_cast<int>(c));
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
