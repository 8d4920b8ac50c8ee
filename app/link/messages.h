#pragma once

#include <QString>

#include <utility>
#include <vector>

class QWidget;

// The one way the link reports to the user: a modal box with the exclamation icon and an OK
// button. Behind an interface so that tests can see the boxes without blocking.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual void warn(const QString &title, const QString &text) = 0;
};

// The window's boxes: QMessageBox, modal to `parent`.
class MessageBoxSink : public MessageSink
{
public:
    explicit MessageBoxSink(QWidget *parent) : m_parent(parent) {}
    void warn(const QString &title, const QString &text) override;

private:
    QWidget *m_parent;
};

// Keeps every box (title, text) instead of showing it.
class RecordingMessageSink : public MessageSink
{
public:
    void warn(const QString &title, const QString &text) override
    {
        boxes.emplace_back(title, text);
    }
    std::vector<std::pair<QString, QString>> boxes;
};
