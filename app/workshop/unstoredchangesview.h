#pragma once

#include "logic/unitchanges.h"
#include "window/linkevents.h"

#include <QObject>
#include <QStringList>

#include <optional>

class LinkSession;
class QLabel;
class QPushButton;
class QStatusBar;
struct Form;
struct LinkState;

// What the ECU runs with and has not stored, as far as the tool can tell, across link losses
// and reconnects: the calibration each unit reported when first met and after each Write, the
// settings that differ from it now, and a field of the status line that says, after a
// reconnect, that changes sent before may not be stored, or asks whether to forget them when
// another unit answered.
class UnstoredChangesView : public QObject
{
    Q_OBJECT
public:
    UnstoredChangesView(LinkState &state, Form &form, LinkEvents &events, LinkSession &session,
                        QStatusBar &bar, QObject *parent = nullptr);

    // One line a setting: "Ad/RPM 100 → 101". Empty when nothing is unstored or the tool cannot
    // tell what (the unit is not reporting, or the changes went to another unit).
    QStringList lines() const;
    const logic::UnitChanges &units() const { return m_units; }

    // The status line's field, and its answer to "forget the changes sent to the previous
    // one?", for tests and automation.
    QLabel *field() const { return m_label; }
    QPushButton *forgetButton() const { return m_forget; }
    QPushButton *keepButton() const { return m_keep; }

signals:
    // The unstored flag was cleared from here (the technician forgot the changes).
    void forgotten();
    // A unit was identified and `reported` is its first report; it reported its table for the
    // first time since; a Write left while it reported `reported`. Emitted in the middle of the
    // receive path: a slot must not let events run.
    void unitMet(const logic::Calibration &reported);
    void tableReported(const logic::Calibration &reported);
    void writeLeft(const logic::Calibration &reported);

private:
    void onUnitIdentified();
    void onLiveFrame(const EcuFrameBytes &frame);
    void onTableFrame(const EcuFrameBytes &frame);
    void onWriteSent();
    void show(const QString &text, bool asking);
    void clear();
    std::optional<logic::Calibration> reportedNow() const;

    LinkState &m_state;
    Form &m_form;
    logic::UnitChanges m_units;
    std::optional<EcuFrameBytes> m_live;
    std::optional<EcuFrameBytes> m_table;
    bool m_identifying = false; // identified; its first live frame is still to come
    bool m_tableSeen = false;   // the unit identified last reported its table
    QLabel *m_label = nullptr;
    QPushButton *m_forget = nullptr;
    QPushButton *m_keep = nullptr;
};
