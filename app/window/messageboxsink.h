#pragma once

#include "link/messages.h"

class QWidget;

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
