#pragma once

#include "window/linkevents.h"

#include <QObject>
#include <QString>

class LinkSession;
class ServiceMode;
struct Form;
struct LinkState;

// Why a control of the form does not do what it seems to offer, where a person looks for it:
// the tooltip and the accessible description. Dwell and Base Curve of an ignition unit outside
// the service mode move but send nothing; the 4/6 switch, once disabled for the run, is not
// offered again.
class Locks : public QObject
{
    Q_OBJECT
public:
    Locks(Form &form, LinkState &state, LinkEvents &events, LinkSession &session,
          ServiceMode &serviceMode, QObject *parent = nullptr);

    static QString lockedEditorText();
    static QString switchUsedText();

    // The editors' locks as the link state has them now.
    void update();

private:
    void onSwitchDisabled();

    Form &m_form;
    LinkState &m_state;
};
