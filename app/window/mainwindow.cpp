#include "window/mainwindow.h"

#include "binding/units.h"
#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "link/linksession.h"
#include "link/messages.h"
#include "link/mscom.h"
#include "link/portresolver.h"
#include "link/serialport.h"
#include "window/controls.h"
#include "window/editorpanel.h"
#include "window/formloader.h"
#include "window/linkevents.h"
#include "window/linkview.h"
#include "window/messageboxsink.h"
#include "window/pictures.h"
#include "window/receiver.h"
#include "window/servicemode.h"
#include "window/switches.h"
#include "window/turbotablepanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <cstdio>

static void initFormResources()
{
    Q_INIT_RESOURCE(orvane);
}

namespace {

using tarvil::units::kTwipsPerPixel;

template <typename F> void guarded(F &&handler) noexcept
{
    // A handler's failure must not reach the event loop; the link recovers by itself.
    try {
        handler();
    } catch (const std::exception &e) {
        qWarning("orvane: %s", e.what());
    } catch (...) {
        qWarning("orvane: unexpected failure in a handler");
    }
}

} // namespace

MainWindow::MainWindow(ControlLoader &controls) : MainWindow(controls, Services{}) {}

MainWindow::MainWindow(ControlLoader &controls, Services services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_pendingEvents(m_services.runPendingEvents)
{
    initFormResources();
    if (!m_services.now)
        m_services.now = [] { return QDateTime::currentDateTime(); };
    if (!m_services.openUrl)
        m_services.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    if (!m_services.endProgram)
        m_services.endProgram = [] { QCoreApplication::exit(0); };
    if (!m_services.warn)
        m_services.warn = [](const QString &text) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        };
    m_background = pictures::background();
    setAttribute(Qt::WA_OpaquePaintEvent);

    FormLoader loader(controls);
    m_ready = loader.load(QStringLiteral(":/forms/test.form.json"), this, m_form, m_controls,
                          &m_loadError);
    if (!m_ready)
        return;

    m_serial = m_services.makeSerial
                   ? m_services.makeSerial()
                   : std::make_unique<SerialPort>(PortResolver::fromEnvironment());
    MessageSink *messages = m_services.messages;
    if (!messages) {
        m_ownMessages = std::make_unique<MessageBoxSink>(this);
        messages = m_ownMessages.get();
    }
    m_session = std::make_unique<LinkSession>(m_link, *m_serial, *messages, *m_form.TimOut,
                                              *m_form.Tim, m_services.endProgram);
    m_linkView = std::make_unique<LinkView>(m_form, *m_session);
    m_receiver = std::make_unique<Receiver>(m_form, m_link, *m_serial, *m_session, m_events);
    m_editors = std::make_unique<EditorPanel>(m_form, m_link, m_pendingEvents);
    m_table = std::make_unique<TurboTablePanel>(m_form, m_link, m_pendingEvents);
    m_switches = std::make_unique<Switches>(m_form, m_link, *m_session);
    std::optional<QString> accessCode = m_services.accessCode;
    if (!accessCode) {
        const ServiceMode::AccessCodeSetting setting = ServiceMode::accessCodeFromSettings();
        if (!setting.warning.isEmpty())
            m_services.warn(setting.warning);
        accessCode = setting.code;
    }
    m_serviceMode = std::make_unique<ServiceMode>(m_form, m_link, accessCode);

    startUp();
    connectHandlers();
}

MainWindow::~MainWindow()
{
    // Closing the window still moves the focus and may make controls raise events; nothing of
    // that may reach handlers whose objects are going away.
    disconnect(m_focusConnection);
    disconnect(m_inactiveFocusConnection);
    if (qApp)
        qApp->removeEventFilter(this);
    for (const auto &control : m_controls)
        control->setEventHandler({});
}

void MainWindow::startUp()
{
    // The editor panel shows the part of the background that lies under it, so that when it
    // appears only its controls seem to come up.
    auto *pic1 = static_cast<ui::Panel *>(m_form.Pic1);
    QImage under(pic1->size(), QImage::Format_RGB32);
    under.fill(Qt::white);
    QPainter painter(&under);
    painter.drawImage(QPointF(-pic1->x(), -pic1->y()), m_background);
    painter.end();
    pic1->setPicture(under);

    // Port "1" is chosen until the technician picks another.
    m_form.ComPort->setCurrentIndex(0);
    m_form.ComPort->setToolTip(portToolTip(PortResolver::fromEnvironment()));

    // The form holds the first table cell; the other 17 are its copies.
    createTableCells();

    writeClock();
}

void MainWindow::createTableCells()
{
    QLabel *cell0 = m_form.Lab_KD[0];
    const int left0 = qRound(cell0->x() * kTwipsPerPixel);
    const int rpmTop = qRound(m_form.Lab_K[1]->y() * kTwipsPerPixel);
    const int stepTop = qRound(m_form.Lab_K[0]->y() * kTwipsPerPixel);
    for (int i = 1; i <= 17; ++i) {
        int left = 0;
        int top = 0;
        if (i <= 7) {
            top = rpmTop;
            left = left0 + i * 1020;
        } else if (i <= 15) {
            top = stepTop;
            left = left0 + (i - 8) * 1020;
        } else {
            top = i == 16 ? rpmTop : stepTop;
            left = 10260;
        }
        // A copy of cell 0 in everything but position and visibility.
        auto *cell = new QLabel(cell0->parentWidget());
        cell->setFont(cell0->font());
        cell->setPalette(cell0->palette());
        cell->setAutoFillBackground(cell0->autoFillBackground());
        cell->setFrameStyle(cell0->frameStyle());
        cell->setAlignment(cell0->alignment());
        ui::setCaption(cell, cell0->text());
        const QString name = QStringLiteral("Lab_KD(%1)").arg(i);
        cell->setObjectName(name);
        cell->setAccessibleName(name);
        cell->setGeometry(qRound(left / kTwipsPerPixel), qRound(top / kTwipsPerPixel),
                          cell0->width(), cell0->height());
        cell->setVisible(true);
        m_form.Lab_KD[static_cast<std::size_t>(i)] = cell;
    }
}

void MainWindow::connectHandlers()
{
    connect(m_form.Ti, &QTimer::timeout, this, [this] { guarded([this] { writeClock(); }); });
    m_session->setReceiveHandler([this] { guarded([this] { m_receiver->onReceive(); }); });
    m_receiver->setTableDisplay([this] { m_table->ShowTable(); });
    m_editors->connectHandlers();
    m_table->connectHandlers();
    m_switches->connectHandlers();
    m_serviceMode->connectHandlers();
    m_focusConnection =
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget *, QWidget *now) { guarded([&] { onFocusMoved(now); }); });
    // Key preview: every character typed on the window passes here before its control.
    qApp->installEventFilter(this);
}

void MainWindow::writeClock()
{
    ui::setCaption(m_form.LabData,
                   m_services.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    m_form.LabData->adjustSize();
}

void MainWindow::onLabWebClick()
{
    // The result is not looked at: a desktop without a browser simply shows nothing.
    m_services.openUrl(QUrl(m_form.LabWeb->property("url").toString()));
}

void MainWindow::onFocusMoved(QWidget *now)
{
    QWidget *old = m_focusHolder;
    if (old == now)
        return;
    m_focusHolder = now;
    m_editors->onFocusChanged(old, now);
    m_table->onFocusChanged(old, now);
    m_serviceMode->onFocusChanged(old, now);
}

void MainWindow::watchFocusWhileInactive()
{
    // A click on an inactive window gives the clicked control the window's focus at once, but
    // the application's focus only once the window system activates the window, which may come
    // after the click has been handled. The editors must hold their focus before their handlers
    // run, so the focus within this window is followed while it is inactive too.
    QWindow *handle = windowHandle();
    if (!handle || handle == m_watchedWindow)
        return;
    disconnect(m_inactiveFocusConnection);
    m_watchedWindow = handle;
    m_inactiveFocusConnection =
        connect(handle, &QWindow::focusObjectChanged, this, [this](QObject *object) {
            if (!isActiveWindow())
                guarded([&] { onFocusMoved(qobject_cast<QWidget *>(object)); });
        });
}

void MainWindow::onKeyPreview(QObject *target, const QString &text)
{
    // A key event travels from the focus widget up to its parents; only its first delivery
    // counts, on this window.
    auto *w = qobject_cast<QWidget *>(target);
    if (!w || w->window() != this)
        return;
    QWidget *first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    if (w != first)
        return;
    m_serviceMode->onKeyTyped(text);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Tab and Backtab carry a "\t" but only move the focus: nothing is typed.
        const bool movesFocus = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!movesFocus && !key->text().isEmpty())
            guarded([&] { onKeyPreview(watched, key->text()); });
    } else if (watched == m_form.LabWeb && event->type() == QEvent::MouseButtonRelease) {
        if (m_form.LabWeb->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
            guarded([this] { onLabWebClick(); });
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_ready)
        writeClock();
    QWidget::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_session)
        guarded([this] { m_session->closeRequested(); });
    event->accept();
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    // A click on the window's own surface, outside its panels and controls (a label lets the
    // press through to the window, but it is still the label's).
    if (m_serviceMode && !childAt(event->position().toPoint()))
        guarded([this] { m_serviceMode->onWindowClick(); });
    QWidget::mousePressEvent(event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_ready)
        watchFocusWhileInactive();
}

void MainWindow::paintEvent(QPaintEvent *)
{
    // White client area with the drawing from the top-left corner at natural size.
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(QPointF(0, 0), m_background);
}
