#pragma once

#include "link/servicemode.h"

#include <QObject>
#include <QString>

class QDate;
class QWidget;
struct Form;
struct LinkState;

// The hidden service mode: typing the access code anywhere on the window unlocks the Dwell
// and Base Curve editors of ignition controllers and the lot date, which is picked in a
// calendar and staged at positions 14 and 15.
class ServiceMode : public QObject
{
    Q_OBJECT
public:
    ServiceMode(Form &form, LinkState &state, QString accessCode, QObject *parent = nullptr);

    // The access code from the user's settings (orvane/orvane.conf in the configuration
    // folder, key "service/accessCode"), or the factory code when none is set.
    static QString accessCodeFromSettings();

    void connectHandlers();

    // Every character typed on the window, before the control with the focus gets it.
    void onKeyTyped(const QString &text);
    void onLabLotClick();
    void onCalendarDayPicked(const QDate &date);
    void onFocusChanged(QWidget *old, QWidget *now);
    void onWindowClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Form &m_form;
    LinkState &m_state;
    std::u32string m_accessCode;
    logic::CodeBuffer m_codeBuffer;
};
