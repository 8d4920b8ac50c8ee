/*
 * Connects the form's Connect and Write buttons and its two timers to the session, and gives the
 * window its unconnected look when the session reports a lost link or a failed connect.
 */
#include "window/linkview.h"

#include "link/linksession.h"
#include "window/caption.h"
#include "window/form.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

LinkView::LinkView(Form &form, LinkSession &session, QObject *parent)
    : QObject(parent), m_form(form)
{
    // The port is read from the combo box at each click, so a port picked after construction is
    // the one used.
    connect(m_form.Cmd_Start, &QPushButton::clicked, &session,
            [this, &session] { session.connectTo(m_form.ComPort->currentText()); });
    connect(m_form.Cmd_Write, &QPushButton::clicked, &session, &LinkSession::writeClicked);
    // Using the session as each connection's context object drops these connections when the
    // session is destroyed.
    connect(m_form.TimOut, &QTimer::timeout, &session, &LinkSession::replyTimedOut);
    connect(m_form.Tim, &QTimer::timeout, &session, &LinkSession::reopen);
    connect(&session, &LinkSession::linkLost, this, [this] { showUnconnected(true); });
    connect(&session, &LinkSession::connectFailed, this, [this] { showUnconnected(false); });
}

void LinkView::showUnconnected(bool hideTable)
{
    m_form.LabM->hide();
    m_form.Cmd_Write->setEnabled(false);
    m_form.Pic1->hide();
    if (hideTable)
        m_form.Pic2->hide();
    // An empty QString clears the lot and model captions.
    ui::setCaption(m_form.LabLot, QString());
    ui::setCaption(m_form.LabModel, QString());
}
