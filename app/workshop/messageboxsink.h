#pragma once

#include "link/messages.h"

#include <QMessageBox>

#include <memory>

class QWidget;

// Every box the window shows is made here. Its text is shown as it is: boxes quote paths,
// files' fields and what the ECU reports, which Qt would otherwise take for markup when they
// look like some.
std::unique_ptr<QMessageBox> makeMessageBox(QMessageBox::Icon icon, const QString &title,
                                            const QString &text,
                                            QMessageBox::StandardButtons buttons, QWidget *parent);
// A modal box with OK, shown until it is closed.
void showWarning(QWidget *parent, const QString &title, const QString &text);
void showInformation(QWidget *parent, const QString &title, const QString &text);
// A modal question with standard buttons: the one clicked, or the escape button's when the box
// was closed (QMessageBox::NoButton when it was closed with its parent).
QMessageBox::StandardButton askQuestion(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton);
// A modal question; true for Yes. No is the default.
bool askYesNo(QWidget *parent, const QString &title, const QString &text);

// The window's boxes: QMessageBox, modal to `parent`.
class MessageBoxSink : public MessageSink
{
public:
    explicit MessageBoxSink(QWidget *parent) : m_parent(parent) {}
    void warn(const QString &title, const QString &text) override;
    int ask(const Question &question) override;

private:
    QWidget *m_parent;
};
