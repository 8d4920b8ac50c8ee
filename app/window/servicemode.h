#pragma once

#include "logic/accesscode.h"
#include "logic/lotdate.h"

#include <QObject>
#include <QString>

#include <optional>
#include <string>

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
    // Without a code, or with one that can never be typed, the service mode stays locked.
    ServiceMode(Form &form, LinkState &state, const std::optional<QString> &accessCode,
                QObject *parent = nullptr);

    // What the settings file says about the access code.
    struct AccessCodeSetting
    {
        std::optional<QString> code; // nothing: the service mode stays locked
        QString warning;             // for standard error at start; empty when all is well
    };

    // orvane/orvane.conf in the user's configuration folder.
    static QString settingsPath();
    // The code in section [service], key accessCode, taken exactly as written; the factory
    // code when the file or the key is missing. A file that cannot be read or a code that can
    // never be typed leaves the service mode locked, with a warning that says why.
    static AccessCodeSetting accessCodeFromSettings(const QString &path = settingsPath());

    void connectHandlers();

    // Every character typed on the window, before the control with the focus gets it.
    void onKeyTyped(const QString &text);

signals:
    // The access code was typed: Dwell, Base Curve and the lot date may be changed.
    void serviceModeEntered();

public:
    void onLabLotClick();
    void onCalendarDayPicked(const QDate &date);
    void onFocusChanged(QWidget *old, QWidget *now);
    void onWindowClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Form &m_form;
    LinkState &m_state;
    std::optional<std::u32string> m_accessCode;
    logic::CodeBuffer m_codeBuffer;
};
