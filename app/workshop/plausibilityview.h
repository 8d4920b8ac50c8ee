#pragma once

#include "logic/editors.h"
#include "window/linkevents.h"

#include <QObject>
#include <QString>
#include <QTimer>

class LinkSession;
class QLabel;
class QStatusBar;
struct Form;
struct LinkState;

// Warnings in the status line about a calibration that looks wrong without being refused (the
// form sends what the technician sets): a Rated RPM above the Max RPM, as long as the unit
// reports one, and an edit that sent a value more than half its slider's range away from what
// the unit reported, for a while after it.
class PlausibilityView : public QObject
{
    Q_OBJECT
public:
    // How long the warning about an edit stays.
    static constexpr int kEditWarningMs = 10000;

    PlausibilityView(Form &form, LinkState &state, LinkEvents &events, LinkSession &session,
                     QStatusBar &bar, QObject *parent = nullptr);

    // An edit staged a value far from the unit's.
    void stagedFar(logic::Editor editor);

    QLabel *field() const { return m_label; }
    QTimer &editWarningTimer() { return m_editTimer; }

private:
    void onLiveFrame(const logic::LiveFrame &frame);
    void show();

    Form &m_form;
    LinkState &m_state;
    QLabel *m_label = nullptr;
    QTimer m_editTimer;
    QString m_rpmWarning;
    QString m_editWarning;
};
