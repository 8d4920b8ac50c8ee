/*
 * Checks the service-mode access code and unlocks the mode when the code is typed, and lets the
 * lot date be picked in a calendar once it is unlocked. accessCodeFromSettings reads the settings
 * file's raw text and takes the [service] accessCode value from it. A missing file or key gives
 * the factory code; a refused file or a code that fails the checks gives no code and a warning.
 * onKeyTyped feeds each typed character to the code buffer and sets the link state's serviceMode
 * flag. Only while that flag is set does a click on the lot label open the calendar; a picked day
 * is staged through stageLotDate.
 */
#include "window/servicemode.h"

#include "link/configfolder.h"
#include "link/settingsfile.h"
#include "logic/inifile.h"
#include "logic/linkstate.h"
#include "window/form.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStringDecoder>

namespace {

// The code a unit leaves the factory with; a workshop can change it in its settings.
constexpr char kFactoryAccessCode[] = "qhmtqhmt";

// Turns each fault the access-code check reports into the reason quoted in the warning; the empty
// string after the switch is reached only for a value outside the enumeration.
QString faultText(logic::AccessCodeFault fault)
{
    switch (fault) {
    case logic::AccessCodeFault::WrongLength:
        return ServiceMode::tr("it is not 8 characters long");
    case logic::AccessCodeFault::HoldsAtSign:
        return ServiceMode::tr("it holds an \"@\"");
    case logic::AccessCodeFault::HoldsControlCharacter:
        return ServiceMode::tr("it holds a control character");
    }
    return {};
}

} // namespace

ServiceMode::ServiceMode(Form &form, LinkState &state, const std::optional<QString> &accessCode,
                         QObject *parent)
    : QObject(parent), m_form(form), m_state(state)
{
    // A code that fails the fault check is dropped, leaving m_accessCode empty; onKeyTyped unlocks
    // only while it holds a value, so such a code keeps the mode locked.
    if (accessCode) {
        std::u32string code = accessCode->toStdU32String();
        if (!logic::accessCodeFault(code))
            m_accessCode = std::move(code);
    }
}

QString ServiceMode::settingsPath()
{
    return settingsFilePath();
}

ServiceMode::AccessCodeSetting ServiceMode::accessCodeFromSettings(const QString &path)
{
    const QString factory = QString::fromLatin1(kFactoryAccessCode);
    const SettingsText file = readSettingsText(path);
    // A missing file is the normal case and gives the factory code with no warning.
    if (file.state == SettingsText::State::Missing)
        return {factory, {}};
    // QSettings would read "ab,cdefg" as a list and "ab;cdefg" as "ab"; the code is the text
    // of its line as written.
    if (file.state == SettingsText::State::Refused)
        return {std::nullopt, tr("orvane: the settings file %1 cannot be read (%2); the service "
                                 "mode stays locked.")
                                  .arg(QDir::toNativeSeparators(path), file.reason)};
    const QByteArray &text = file.text;
    const auto raw = logic::rawIniValue(std::string_view(text.constData(), text.size()), "service",
                                        "accessCode");
    // A file that exists but lacks the key also falls back to the factory code, silently.
    if (!raw)
        return {factory, {}};

    QString why;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Invalid UTF-8 sets hasError, so the code is refused rather than used with replacement
    // characters in it.
    const QString code = utf8(QByteArrayView(raw->data(), static_cast<qsizetype>(raw->size())));
    if (utf8.hasError())
        why = tr("it is not UTF-8 text");
    else if (const auto fault = logic::accessCodeFault(code.toStdU32String()))
        why = faultText(*fault);
    // why stays empty only when the text decoded cleanly and the fault check found nothing.
    if (why.isEmpty())
        return {code, {}};
    // The code itself is never shown.
    return {std::nullopt,
            tr("orvane: the access code in %1 cannot be used: %2. The value of accessCode in "
               "section [service] must be exactly 8 characters, none of them \"@\" or a control "
               "character, written without quotes. The service mode stays locked.")
                .arg(QDir::toNativeSeparators(path), why)};
}

// The event filter on the label turns a released click into onLabLotClick; a day is staged on a
// single click or on activation (Enter or double click) in the calendar.
void ServiceMode::connectHandlers()
{
    m_form.LabLot->installEventFilter(this);
    connect(m_form.Calendar1, &QCalendarWidget::clicked, this, &ServiceMode::onCalendarDayPicked);
    connect(m_form.Calendar1, &QCalendarWidget::activated, this, &ServiceMode::onCalendarDayPicked);
}

void ServiceMode::onKeyTyped(const QString &text)
{
    // Each code point is passed on its own, so a character outside the Basic Multilingual Plane
    // counts as one key, not two.
    for (const char32_t c : text.toStdU32String()) {
        // The buffer follows the keys even while no code can unlock.
        const bool matches = m_codeBuffer.keyTyped(c, m_accessCode ? *m_accessCode : U"");
        // Only the first match while locked emits serviceModeEntered; later matches find the flag
        // already set and do nothing.
        if (matches && m_accessCode && !m_state.serviceMode) {
            m_state.serviceMode = true;
            emit serviceModeEntered();
        }
    }
}

void ServiceMode::onLabLotClick()
{
    if (!m_state.serviceMode)
        return;
    // A caption that holds no valid date (the ECU may report month 0 or day 0) opens the
    // calendar at today's date instead.
    QDate date = QDate::currentDate();
    // A caption that lotDateFromCaption cannot parse keeps today's date as the selection.
    if (const auto lot = logic::lotDateFromCaption(m_form.LabLot->text().toStdString()))
        date = QDate(lot->year, lot->month, lot->day);
    m_form.Calendar1->setSelectedDate(date);
    m_form.Calendar1->setVisible(true);
    m_form.Calendar1->raise();
    m_form.Calendar1->setFocus();
}

void ServiceMode::onCalendarDayPicked(const QDate &date)
{
    if (!date.isValid())
        return;
    // The calendar hides only when stageLotDate accepts the date; a refused date leaves it open
    // for another pick.
    if (logic::stageLotDate(m_state, {date.year(), date.month(), date.day()}))
        m_form.Calendar1->setVisible(false);
}

void ServiceMode::onFocusChanged(QWidget *old, QWidget *now)
{
    QWidget *calendar = m_form.Calendar1;
    // The calendar counts together with all of its child widgets, so moving the focus into its own
    // month or year controls does not hide it.
    const auto within = [calendar](QWidget *w) {
        return w && (w == calendar || calendar->isAncestorOf(w));
    };
    // Only focus leaving the calendar hides it; focus moving between other widgets leaves it as it
    // is.
    if (within(old) && !within(now))
        m_form.Calendar1->setVisible(false);
}

void ServiceMode::onWindowClick()
{
    m_form.Calendar1->setVisible(false);
}

bool ServiceMode::eventFilter(QObject *watched, QEvent *event)
{
    // A press on the label released outside it is not taken as a click.
    if (watched == m_form.LabLot && event->type() == QEvent::MouseButtonRelease &&
        m_form.LabLot->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
        onLabLotClick();
    // The event is never consumed, so the label still gets it as usual.
    return QObject::eventFilter(watched, event);
}
