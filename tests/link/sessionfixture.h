#pragma once

// A window stand-in with just the controls the link session works on, in their start state,
// wired to a session over a chosen serial component as the window wires it.

#include "link/linksession.h"
#include "link/messages.h"
#include "logic/linkstate.h"
#include "support/recordingmessagesink.h"
#include "window/form.h"
#include "window/linkview.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Lets every posted notification run (each one posts its successor).
inline void settle()
{
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
}

struct SessionWindow
{
    SessionWindow()
    {
        form.Test = &window;
        form.ComPort = new QComboBox(&window);
        for (int port = 1; port <= 8; ++port)
            form.ComPort->addItem(QString::number(port));
        form.Cmd_Start = new QPushButton(QStringLiteral("Connect"), &window);
        form.LabM = new QLabel(QStringLiteral("\u25b2"), &window);
        form.Pic1 = new QWidget(&window);
        form.Pic2 = new QWidget(&window);
        form.LabLot = new QLabel(form.Pic1);
        form.LabModel = new QLabel(form.Pic1);
        form.Cmd_Write = new QPushButton(QStringLiteral("Write"), form.Pic1);
        form.Cmd_End = new QPushButton(QStringLiteral("Close"), form.Pic1);
        form.Tim = new QTimer(&window);
        form.Tim->setInterval(40);
        form.TimOut = new QTimer(&window);
        form.TimOut->setInterval(500);

        form.LabM->hide();
        form.Pic1->hide();
        form.Pic2->hide();
        form.Cmd_Write->setEnabled(false);
    }

    // A session on the stand-in's timers, its buttons and look wired as the window does.
    std::unique_ptr<LinkSession> makeSession(
        MSCom &com, std::function<void()> endProgram = [] {})
    {
        auto session = std::make_unique<LinkSession>(state, com, messages, *form.TimOut, *form.Tim,
                                                     std::move(endProgram));
        view = std::make_unique<LinkView>(form, *session);
        return session;
    }

    // The look of a linked window, as the receiver and the editors leave it.
    void lookLinked()
    {
        form.Pic1->show();
        form.Pic2->show();
        form.LabM->show();
        form.Cmd_Write->setEnabled(true);
        form.LabModel->setText(QStringLiteral("Model: VR-404 (A/F)"));
        form.LabLot->setText(QStringLiteral("LOT: 2009-03-21"));
    }

    bool looksUnconnected() const
    {
        return form.Pic1->isHidden() && form.LabM->isHidden() && !form.Cmd_Write->isEnabled() &&
               form.LabLot->text().isEmpty() && form.LabModel->text().isEmpty();
    }

    QWidget window;
    Form form;
    LinkState state;
    RecordingMessageSink messages;
    std::unique_ptr<LinkView> view;
    int endCalls = 0;
};
