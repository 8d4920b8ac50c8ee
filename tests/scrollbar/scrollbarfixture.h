/*
 * Test doubles for the scroll bar: two hosts that record what they are told and answer from fields
 * a test sets, and a repeat clock driven by hand. Both hosts log into the same Recorder, so model
 * tests and control tests check notifications, Change and Scroll counts and key codes alike. The
 * onChange and onKeyDown hooks run inside the raised event, so a test can release or press a
 * button while a Change is still being raised.
 */
#pragma once

#include "scrollbar/scrollbar.h"
#include "scrollbar/scrollbarmodel.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace sbtest {

// What a model or a control told its surroundings, in order.
struct Recorder
{
    // Each name is appended as it arrives, so tests compare the whole ordered list, repeats
    // included.
    QStringList notified; // property names
    int changes = 0;
    int scrolls = 0;
    QList<std::int16_t> keyDowns; // codes as raised
    QList<std::int16_t> keyUps;
    QList<std::int16_t> keyPresses;
    // Called with the very references that were raised, after the code is logged, so a handler can
    // rewrite them; an empty function is skipped.
    std::function<void(std::int16_t &, std::int16_t &)> onKeyDown;
    std::function<void()> onChange;

    // The hooks are kept; only what was recorded is wiped.
    void clear()
    {
        notified.clear();
        changes = scrolls = 0;
        keyDowns.clear();
        keyUps.clear();
        keyPresses.clear();
    }
};

// A model host that records everything; its answers can be set.
class ModelHost : public tarvil::ScrollBarModel::Host
{
public:
    Recorder log;
    bool userMode = true;
    bool tabStop = true;
    // Counts every enableControl call, while enabled keeps only the last value passed, starting
    // true.
    int enableCalls = 0;
    bool enabled = true;
    bool timerRunning = false;
    int timerInterval = 0;
    int timerStarts = 0;
    bool captured = false;

    bool hostAmbientUserMode() const override { return userMode; }
    bool hostTabStop() const override { return tabStop; }
    void notifyPropertyChanged(const QString &name) override { log.notified << name; }
    void enableControl(bool on) override
    {
        ++enableCalls;
        enabled = on;
    }
    void raiseChange() override
    {
        // Counted before the hook runs, so a hook already sees this Change in changes.
        ++log.changes;
        if (log.onChange)
            log.onChange();
    }
    void raiseScroll() override { ++log.scrolls; }
    void raiseKeyDown(std::int16_t &code, std::int16_t &shift) override
    {
        log.keyDowns << code;
        if (log.onKeyDown)
            log.onKeyDown(code, shift);
    }
    void raiseKeyUp(std::int16_t &code, std::int16_t &) override { log.keyUps << code; }
    void raiseKeyPress(std::int16_t &ascii) override { log.keyPresses << ascii; }
    void startRepeatTimer(int ms) override
    {
        timerRunning = true;
        timerInterval = ms;
        ++timerStarts;
    }
    void stopRepeatTimer() override { timerRunning = false; }
    void capturePointer(bool on) override { captured = on; }
};

// The host's side of a control: its events and its site.
class Host : public tarvil::ScrollBarEvents, public tarvil::ControlSite
{
public:
    Recorder log;
    bool userMode = true;
    bool tabs = true;

    void KeyDown(std::int16_t &code, std::int16_t &shift) override
    {
        log.keyDowns << code;
        if (log.onKeyDown)
            log.onKeyDown(code, shift);
    }
    void KeyUp(std::int16_t &code, std::int16_t &) override { log.keyUps << code; }
    void KeyPress(std::int16_t &ascii) override { log.keyPresses << ascii; }
    void Change() override
    {
        ++log.changes;
        if (log.onChange)
            log.onChange();
    }
    void Scroll() override { ++log.scrolls; }

    bool ambientUserMode() const override { return userMode; }
    bool tabStop() const override { return tabs; }
    void propertyChanged(const QString &name) override { log.notified << name; }
};

// A repeat clock advanced by hand: ticks fire at the times a QTimer would fire them.
class ManualTimer : public tarvil::RepeatTimer
{
public:
    // Due one interval after the current clock time, replacing any earlier due time: at 100,
    // start(400) makes it due at 500.
    void start(int intervalMs) override
    {
        m_interval = intervalMs;
        m_due = m_now + intervalMs;
        m_active = true;
    }
    void stop() override { m_active = false; }

    // Fires every tick due up to and including now + ms, with the clock set to each due time
    // first; a tick that stops the timer ends the loop. Started with 400 at 0 and running at 50
    // after its first tick, advance(500) fires at 400, 450 and 500.
    void advance(int ms)
    {
        const long long end = m_now + ms;
        while (m_active && m_due <= end) {
            m_now = m_due;
            // Set before tick, so a start or stop made inside the tick overrides this re-arm.
            m_due = m_now + m_interval; // a periodic timer re-arms itself
            tick();
        }
        m_now = end;
    }
    bool active() const { return m_active; }
    int interval() const { return m_interval; }

private:
    long long m_now = 0;
    long long m_due = 0;
    int m_interval = 0;
    bool m_active = false;
};

} // namespace sbtest
