/*
 * Keeps two warnings for a permanent status-bar label. The RPM warning is recomputed from each
 * live frame. The edit warning is set by stagedFar and cleared by a single-shot timer after
 * kEditWarningMs. A lost link or failed connection clears both. Every change ends in show(), which
 * hides the label while both warnings are empty.
 */
#include "workshop/plausibilityview.h"

#include "link/linksession.h"
#include "logic/linkstate.h"
#include "logic/plausibility.h"
#include "window/editorpanel.h"
#include "workshop/plaintext.h"

#include <QLabel>
#include <QLocale>
#include <QStatusBar>

PlausibilityView::PlausibilityView(Form &form, LinkState &state, LinkEvents &events,
                                   LinkSession &session, QStatusBar &bar, QObject *parent)
    : QObject(parent), m_form(form), m_state(state), m_label(ui::plainLabel(new QLabel(&bar)))
{
    m_label->setObjectName(QStringLiteral("plausibilityStatus"));
    // The label stays hidden until some warning exists.
    m_label->hide();
    bar.addPermanentWidget(m_label);
    m_editTimer.setSingleShot(true);
    m_editTimer.setInterval(kEditWarningMs);
    // Expiry drops only the edit warning; the RPM warning stays.
    connect(&m_editTimer, &QTimer::timeout, this, [this] {
        m_editWarning.clear();
        show();
    });
    connect(&events, &LinkEvents::liveFrame, this, &PlausibilityView::onLiveFrame);
    // No frames follow a lost or failed link, so both warnings are cleared here.
    const auto clear = [this] {
        m_rpmWarning.clear();
        m_editWarning.clear();
        m_editTimer.stop();
        show();
    };
    connect(&session, &LinkSession::linkLost, this, clear);
    connect(&session, &LinkSession::connectFailed, this, clear);
}

void PlausibilityView::onLiveFrame(const logic::LiveFrame &frame)
{
    // In the middle of the receive path: nothing here lets events run.
    QString warning;
    // A frame without the inversion leaves the warning empty, which clears an earlier one.
    if (const auto inversion = logic::ratedAboveMax(frame.bytes, m_state.modelCode)) {
        const QLocale locale;
        warning = tr("Rated RPM %1 is above Max RPM %2 (r/min)")
                      .arg(locale.toString(inversion->ratedRpm, 'f', 1),
                           locale.toString(inversion->maxRpm, 'f', 1));
    }
    // Identical frames do not touch the label.
    if (warning == m_rpmWarning)
        return;
    m_rpmWarning = warning;
    show();
}

void PlausibilityView::stagedFar(logic::Editor editor)
{
    // The label names the setting as the window does: the caption up to its colon.
    QString name;
    // A caption "Rated RPM: 2500" gives "Rated RPM"; with no label the name stays empty.
    if (QLabel *label = editorLabel(m_form, editor))
        name = label->text().section(QLatin1Char(':'), 0, 0).trimmed();
    m_editWarning =
        tr("%1: the value sent is more than half its range away from what the ECU reported")
            .arg(name);
    // start() restarts the timer, so a later far edit replaces the text and gets a full 10 s.
    m_editTimer.start();
    show();
}

void PlausibilityView::show()
{
    QStringList parts;
    // The RPM warning comes first, then the edit warning, joined by "; ".
    for (const QString &w : {m_rpmWarning, m_editWarning})
        if (!w.isEmpty())
            parts << w;
    const QString text =
        parts.isEmpty() ? QString() : tr("Warning: %1").arg(parts.join(QStringLiteral("; ")));
    m_label->setText(text);
    m_label->setAccessibleDescription(text);
    m_label->setVisible(!text.isEmpty());
}
