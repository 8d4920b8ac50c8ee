#pragma once

#include "link/messages.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

// Lets pending window events run, as the editors' change handlers do before they look at
// their focus flag. The window owns one; a change raised while events are already being let
// through does not yield again, since nesting the event loop deeper would only let the same
// events re-enter. Tests replace the event loop with their own function.
//
// Nothing that opens a dialog may run inside a yield: the dialog's own event loop would hold
// the handler that yielded, and the decode it belongs to, for as long as it is open, and the
// link would starve behind it. Such actions go through outsideYield(), which runs them at once
// or, inside a yield, once the handler that yielded has returned to the event loop.
class PendingEvents
{
public:
    PendingEvents() = default;
    explicit PendingEvents(std::function<void()> run) : m_run(std::move(run)) {}

    void yield()
    {
        if (m_yielding)
            return;
        m_yielding = true;
        if (m_run)
            m_run();
        else
            QCoreApplication::processEvents();
        m_yielding = false;
        if (!m_deferred.empty())
            // Queued: the handler that yielded goes on first. Should the next turn of the
            // event loop be another yield of the same handler, the actions wait again.
            QMetaObject::invokeMethod(
                &m_context, [this] { runDeferred(); }, Qt::QueuedConnection);
    }

    bool yielding() const { return m_yielding; }

    // `context`, when given, must still exist when a deferred action runs; otherwise the
    // action is dropped.
    void outsideYield(std::function<void()> action, QObject *context = nullptr)
    {
        if (m_yielding)
            m_deferred.push_back({std::move(action), context, context != nullptr});
        else
            action();
    }

private:
    void runDeferred()
    {
        auto actions = std::exchange(m_deferred, {});
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (m_yielding) {
                // An earlier action's dialog let a handler yield: the rest wait for it.
                m_deferred.insert(m_deferred.end(), std::make_move_iterator(actions.begin() + i),
                                  std::make_move_iterator(actions.end()));
                return;
            }
            if (!actions[i].hasContext || actions[i].context)
                actions[i].action();
        }
    }

    std::function<void()> m_run;
    bool m_yielding = false;
    struct Deferred
    {
        std::function<void()> action;
        QPointer<QObject> context;
        bool hasContext = false;
    };
    std::vector<Deferred> m_deferred;
    QObject m_context; // the deferred actions go with the window
};

// The window's boxes, kept out of yields: a warning raised inside one (a line error, a failed
// Connect clicked during a decode) is shown once the handler that yielded is done. Questions
// need their answer at once; whoever asks one makes sure it is outside a yield.
class OutsideYieldSink : public MessageSink
{
public:
    OutsideYieldSink(MessageSink &boxes, PendingEvents &pendingEvents)
        : m_boxes(boxes), m_pendingEvents(pendingEvents)
    {}
    void warn(const QString &title, const QString &text) override
    {
        m_pendingEvents.outsideYield([this, title, text] { m_boxes.warn(title, text); });
    }
    int ask(const Question &question) override { return m_boxes.ask(question); }

private:
    MessageSink &m_boxes;
    PendingEvents &m_pendingEvents;
};
