/*
 * Keeps the ECU's latest live and table frames and hands the calibration they report to m_units at
 * three moments: the first live frame after an identification, the first table frame after that,
 * and each Write sent. The status-bar field and its Forget and Keep buttons appear only when a
 * unit is identified while the shared LinkState still marks changes unstored. Order matters:
 * onUnitIdentified arms m_identifying, the next onLiveFrame uses it up, and onTableFrame reports
 * only once per identification and only after a live frame.
 */
#include "workshop/unstoredchangesview.h"

#include "link/linksession.h"
#include "logic/linkstate.h"
#include "window/caption.h"
#include "window/form.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

// The label and both buttons are children of the status bar, which owns them; each stays hidden
// until show() is called.
UnstoredChangesView::UnstoredChangesView(LinkState &state, Form &form, LinkEvents &events,
                                         LinkSession &session, QStatusBar &bar, QObject *parent)
    : QObject(parent), m_state(state), m_form(form), m_label(new QLabel(&bar)),
      m_forget(new QPushButton(tr("Forget"), &bar)), m_keep(new QPushButton(tr("Keep"), &bar))
{
    m_label->setObjectName(QStringLiteral("unstoredStatus"));
    m_label->setTextFormat(Qt::PlainText);
    m_forget->setObjectName(QStringLiteral("forgetChanges"));
    m_keep->setObjectName(QStringLiteral("keepChanges"));
    m_forget->setToolTip(tr("The changes went to the previous unit: closing will not ask about "
                            "them"));
    m_keep->setToolTip(tr("Keep asking about the changes before closing"));
    for (QWidget *w : {static_cast<QWidget *>(m_label), static_cast<QWidget *>(m_forget),
                       static_cast<QWidget *>(m_keep)}) {
        bar.addPermanentWidget(w);
        w->hide();
    }
    connect(m_forget, &QPushButton::clicked, this, [this] {
        // Clearing the shared flag makes lines() return nothing from now on.
        m_state.unstoredChanges = false;
        clear();
        emit forgotten();
    });
    connect(m_keep, &QPushButton::clicked, this, [this] {
        // Passing false hides both buttons and leaves only the warning text.
        show(tr("Changes sent to the previous unit may not be stored in it"), false);
    });

    connect(&events, &LinkEvents::unitIdentified, this, &UnstoredChangesView::onUnitIdentified);
    connect(&events, &LinkEvents::liveFrame, this,
            [this](const logic::LiveFrame &frame) { onLiveFrame(frame.bytes); });
    connect(&events, &LinkEvents::tableFrame, this, &UnstoredChangesView::onTableFrame);
    connect(&session, &LinkSession::writeSent, this, &UnstoredChangesView::onWriteSent);
}

std::optional<logic::Calibration> UnstoredChangesView::reportedNow() const
{
    // An empty table span stands in until a table frame has come since the identification.
    if (!m_live || !m_state.identified)
        return std::nullopt;
    const std::span<const std::uint8_t> table =
        m_table ? std::span<const std::uint8_t>(*m_table) : std::span<const std::uint8_t>();
    return logic::reportedCalibration(*m_live, table);
}

QStringList UnstoredChangesView::lines() const
{
    QStringList result;
    if (!m_state.unstoredChanges)
        return result;
    if (const auto now = reportedNow())
        for (const std::string &line : m_units.unstored(*now))
            result << ui::text(line);
    return result;
}

void UnstoredChangesView::onUnitIdentified()
{
    // Called in the middle of the receive path: nothing here may let events run. The unit's
    // values come with the live frame that follows.
    m_identifying = true;
    m_table.reset();
    m_tableSeen = false;
}

void UnstoredChangesView::onLiveFrame(const EcuFrameBytes &frame)
{
    m_live = frame;
    // m_live is updated on every frame; the exchange clears the flag, so only the first frame
    // after an identification goes on.
    if (!std::exchange(m_identifying, false))
        return;
    const auto reported = logic::reportedCalibration(frame, {});
    // When the frame yields no calibration, the flag is already cleared, so this identification is
    // never reported to m_units.
    if (!reported)
        return;
    const logic::UnitChanges::Met met = m_units.identified(*reported);
    emit unitMet(*reported);
    if (!m_state.unstoredChanges) {
        clear();
        return;
    }
    // Write was disabled with the link; the ECU may still run what it was sent, so storing it
    // must be possible again.
    m_form.Cmd_Write->setEnabled(true);
    // Only a different unit gets the question with buttons; the same unit gets a plain reminder.
    if (met == logic::UnitChanges::Met::Other)
        show(tr("The unit changed: forget the changes sent to the previous one?"), true);
    else
        show(tr("Changes sent before the link was lost may not be stored: press Write"), false);
}

void UnstoredChangesView::onTableFrame(const EcuFrameBytes &frame)
{
    m_table = frame;
    // m_tableSeen is set even when no live frame has come yet, so in that case this identification
    // reports no table.
    if (std::exchange(m_tableSeen, true) || !m_live)
        return;
    if (const auto reported = reportedNow()) {
        m_units.tableReported(*reported);
        emit tableReported(*reported);
    }
}

void UnstoredChangesView::onWriteSent()
{
    if (const auto reported = reportedNow()) {
        m_units.writeLeft(*reported);
        emit writeLeft(*reported);
    }
    // The field is cleared whether or not a report could be made.
    clear();
}

void UnstoredChangesView::show(const QString &text, bool asking)
{
    m_label->setText(text);
    m_label->setAccessibleDescription(text);
    m_label->show();
    m_forget->setVisible(asking);
    m_keep->setVisible(asking);
}

void UnstoredChangesView::clear()
{
    m_label->clear();
    m_label->hide();
    m_forget->hide();
    m_keep->hide();
}
