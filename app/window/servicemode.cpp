#include "window/servicemode.h"

#include "link/linkstate.h"
#include "window/form.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The code a unit leaves the factory with; a workshop can change it in its settings.
constexpr char kFactoryAccessCode[] = "qhmtqhmt";

} // namespace

ServiceMode::ServiceMode(Form &form, LinkState &state, QString accessCode, QObject *parent)
    : QObject(parent), m_form(form), m_state(state), m_accessCode(accessCode.toStdU32String())
{}

QString ServiceMode::accessCodeFromSettings()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    QSettings settings(config + QStringLiteral("/orvane/orvane.conf"), QSettings::IniFormat);
    return settings
        .value(QStringLiteral("service/accessCode"), QString::fromLatin1(kFactoryAccessCode))
        .toString();
}

void ServiceMode::connectHandlers()
{
    m_form.LabLot->installEventFilter(this);
    connect(m_form.Calendar1, &QCalendarWidget::clicked, this, &ServiceMode::onCalendarDayPicked);
    connect(m_form.Calendar1, &QCalendarWidget::activated, this, &ServiceMode::onCalendarDayPicked);
}

void ServiceMode::onKeyTyped(const QString &text)
{
    for (const char32_t c : text.toStdU32String()) {
        if (m_codeBuffer.keyTyped(c, m_accessCode))
            m_state.ServiceMode = true;
    }
}

void ServiceMode::onLabLotClick()
{
    if (!m_state.ServiceMode)
        return;
    // A caption that holds no valid date (the ECU may report month 0 or day 0) opens the
    // calendar at today's date instead.
    QDate date = QDate::currentDate();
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
    if (logic::stageLotDate(m_state, {date.year(), date.month(), date.day()}))
        m_form.Calendar1->setVisible(false);
}

void ServiceMode::onFocusChanged(QWidget *old, QWidget *now)
{
    QWidget *calendar = m_form.Calendar1;
    const auto within = [calendar](QWidget *w) {
        return w && (w == calendar || calendar->isAncestorOf(w));
    };
    if (within(old) && !within(now))
        m_form.Calendar1->setVisible(false);
}

void ServiceMode::onWindowClick()
{
    m_form.Calendar1->setVisible(false);
}

bool ServiceMode::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form.LabLot && event->type() == QEvent::MouseButtonRelease &&
        m_form.LabLot->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
        onLabLotClick();
    return QObject::eventFilter(watched, event);
}
