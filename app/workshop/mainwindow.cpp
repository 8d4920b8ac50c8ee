#include "workshop/mainwindow.h"

#include "binding/units.h"
#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "link/configfolder.h"
#include "link/linksession.h"
#include "link/messages.h"
#include "link/mscom.h"
#include "link/portresolver.h"
#include "link/serialport.h"
#include "link/settingsfile.h"
#include "window/clientarea.h"
#include "window/controls.h"
#include "window/editorpanel.h"
#include "window/formloader.h"
#include "window/linkevents.h"
#include "window/linkview.h"
#include "window/locks.h"
#include "window/pictures.h"
#include "window/receiver.h"
#include "window/servicemode.h"
#include "window/switches.h"
#include "window/turbotablepanel.h"
#include "workshop/commandline.h"
#include "workshop/connectiondialog.h"
#include "workshop/help.h"
#include "workshop/helpwindow.h"
#include "workshop/linkstatusview.h"
#include "workshop/messageboxsink.h"
#include "workshop/plaintext.h"
#include "workshop/plausibilityview.h"
#include "workshop/unstoredchangesview.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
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
    : QMainWindow(parent), m_services(std::move(services)), m_controlLoader(controls),
      m_pendingEvents(m_services.runPendingEvents)
{
    initFormResources();
    if (!m_services.now)
        // In UTC: the status line asks for the time at every frame, and the local time
        // looks at the system's time zone each time it is asked.
        m_services.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_services.openUrl)
        m_services.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    if (!m_services.endProgram)
        m_services.endProgram = [] { QCoreApplication::exit(0); };
    if (!m_services.warn)
        m_services.warn = [](const QString &text) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        };
    if (!m_services.ports)
        m_services.ports = PortResolver::fromEnvironment();
    if (!m_services.adapters)
        m_services.adapters = [] { return QSerialPortInfo::availablePorts(); };
    m_background = pictures::background();

    // The form's client area, inside a scroll area that only scrolls when the screen is too
    // small for the window.
    m_clientArea = new ClientArea(m_background);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("formScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidget(m_clientArea);
    setCentralWidget(m_scrollArea);

    FormLoader loader(controls);
    m_ready = loader.load(QStringLiteral(":/forms/test.form.json"), m_clientArea, m_form,
                          m_controls, &m_loadError);
    if (!m_ready)
        return;
    m_formTitle = m_clientArea->windowTitle();
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(m_clientArea->windowIcon());
    updateTitle();

    m_serial = m_services.makeSerial ? m_services.makeSerial()
                                     : std::make_unique<SerialPort>(*m_services.ports);
    MessageSink *boxes = m_services.messages;
    if (!boxes) {
        m_ownMessages = std::make_unique<MessageBoxSink>(this);
        boxes = m_ownMessages.get();
    }
    m_outsideYieldMessages = std::make_unique<OutsideYieldSink>(*boxes, m_pendingEvents);
    m_messages = m_outsideYieldMessages.get();
    m_session = std::make_unique<LinkSession>(m_link, *m_serial, *m_messages, *m_form.TimOut,
                                              *m_form.Tim, m_services.endProgram);
    m_linkView = std::make_unique<LinkView>(m_form, *m_session);
    m_receiver = std::make_unique<Receiver>(m_form, m_link, *m_serial, *m_session, m_events,
                                            m_services.steadyClock);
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
    m_locks = std::make_unique<Locks>(m_form, m_link, m_events, *m_session, *m_serviceMode);
    statusBar()->setSizeGripEnabled(false);
    m_linkStatus = std::make_unique<LinkStatusView>(*statusBar(), m_form, *m_session, m_events,
                                                    *m_serial, *m_services.ports, m_services.now);
    m_unstored =
        std::make_unique<UnstoredChangesView>(m_link, m_form, m_events, *m_session, *statusBar());
    m_plausibility =
        std::make_unique<PlausibilityView>(m_form, m_link, m_events, *m_session, *statusBar());
    m_editors->setStagedFarHandler([this](logic::Editor e) { m_plausibility->stagedFar(e); });

    startUp();
    createMenus();
    readSettings();
    connectHandlers();
    fitToScreen(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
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

    // Port "1" is chosen until the technician picks another. Its tooltip says what each number
    // means, built afresh whenever it shows.
    m_form.ComPort->setCurrentIndex(0);
    m_form.ComPort->setToolTip(ui::plainToolTip(portToolTip(*m_services.ports)));

    // The form holds the first table cell; the other 17 are its copies.
    createTableCells();

    // The calendar's region is narrow: day names that would be cut short become letters.
    ui::fitDayNames(m_form.Calendar1);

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
    connect(m_form.Cmd_End, &QPushButton::clicked, this,
            [this] { outsideYield([this] { guarded([this] { onCloseClicked(); }); }); });
    m_clientArea->setBackgroundClickHandler(
        [this] { guarded([this] { m_serviceMode->onWindowClick(); }); });

    // Unstored changes: parameters sent since the last Write left, whatever happened to the
    // link meanwhile.
    connect(m_unstored.get(), &UnstoredChangesView::forgotten, this, [this] { updateTitle(); });
    connect(&m_events, &LinkEvents::parameterSent, this, [this] {
        m_link.parameterSent();
        updateTitle();
    });
    connect(m_session.get(), &LinkSession::writeSent, this, [this] {
        m_link.writeSent();
        updateTitle();
    });
    connect(m_session.get(), &LinkSession::linkLost, this, [this] {
        updateTitle();
        if (m_storingBeforeClose)
            abandonClose(tr("The link to the ECU was lost before the Write command left: the "
                            "changes may not be stored. The window stays open."));
    });
    // From Connect until the link ends, through the resynchronising pauses of the port.
    connect(m_session.get(), &LinkSession::connectFailed, this, [this] {
        updateTitle();
        m_disconnect->setEnabled(false);
    });
    connect(m_session.get(), &LinkSession::linkUp, this,
            [this] { m_disconnect->setEnabled(true); });
    connect(m_session.get(), &LinkSession::linkLost, this,
            [this] { m_disconnect->setEnabled(false); });
    // A Write that found the port closed for a resynchronising pause goes once it is open
    // again (the session's reopen handler runs first).
    connect(m_form.Tim, &QTimer::timeout, this, [this] {
        if (m_storingBeforeClose && m_link.unstoredChanges)
            guarded([this] { sendWriteBeforeClose(); });
    });
    m_wireWait.setInterval(10);
    connect(&m_wireWait, &QTimer::timeout, this, [this] { guarded([this] { checkWriteLeft(); }); });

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
                   m_services.now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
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
    } else if (watched == m_form.ComPort && event->type() == QEvent::ToolTip) {
        // A link made since start-up shows too.
        m_form.ComPort->setToolTip(ui::plainToolTip(portToolTip(*m_services.ports)));
    } else if (watched == m_form.LabWeb && event->type() == QEvent::MouseButtonRelease) {
        if (m_form.LabWeb->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
            guarded([this] { onLabWebClick(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_ready)
        writeClock();
    QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_session) {
        event->accept();
        return;
    }
    if (m_pendingEvents.yielding()) {
        // Asked once the handler that lets events run is done; the question's own event loop
        // would hold it, and the link with it, while it is open.
        event->ignore();
        outsideYield([this] { close(); });
        return;
    }
    if (!std::exchange(m_closeAgreed, false)) {
        const CloseChoice choice = askBeforeClosing();
        if (choice != CloseChoice::Close) {
            event->ignore();
            if (choice == CloseChoice::StoreFirst)
                guarded([this] { storeThenClose(CloseKind::CloseRequest); });
            return;
        }
    }
    guarded([this] { m_session->closeRequested(); });
    event->accept();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_ready)
        return;
    watchFocusWhileInactive();
    watchScreen();
    if (std::exchange(m_connectWhenShown, false))
        QMetaObject::invokeMethod(
            this, [this] { m_form.Cmd_Start->click(); }, Qt::QueuedConnection);
}

void MainWindow::createMenus()
{
    // File: the tools' items go above the separator; Quit is the window's close request.
    m_fileMenu = menuBar()->addMenu(tr("&File"));
    m_fileToolsEnd = m_fileMenu->addSeparator();
    m_quit = m_fileMenu->addAction(tr("&Quit"), this, &QWidget::close);
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    m_portMenu = menuBar()->addMenu(tr("&Port"));
    m_assignAdapters = m_portMenu->addAction(tr("&Assign adapters\u2026"));
    m_assignAdapters->setEnabled(false);
    m_disconnect = m_portMenu->addAction(tr("&Disconnect"));
    m_disconnect->setEnabled(false);
    m_disconnect->setStatusTip(tr("End the link with the ECU; Orvane stays open"));
    connect(m_disconnect, &QAction::triggered, this,
            [this] { guarded([this] { m_session->disconnectClicked(); }); });
    m_reconnect = m_portMenu->addAction(tr("&Reconnect automatically"));
    m_reconnect->setCheckable(true);
    connect(m_reconnect, &QAction::toggled, this, &MainWindow::onReconnectToggled);
    m_portMenu->addSeparator();
    m_portGroup = new QActionGroup(this);
    m_portGroup->setExclusive(true);
    // What a number means changes as adapters come and go and links are made.
    connect(m_portMenu, &QMenu::aboutToShow, this,
            [this] { guarded([this] { rebuildPortActions(); }); });
    connect(m_form.ComPort, &QComboBox::currentIndexChanged, this, [this](int index) {
        for (std::size_t i = 0; i < m_portActions.size(); ++i)
            m_portActions[i]->setChecked(static_cast<int>(i) == index);
    });
    rebuildPortActions();

    m_helpMenu = menuBar()->addMenu(tr("&Help"));
    m_userGuide = m_helpMenu->addAction(tr("&User guide"), this,
                                        [this] { guarded([this] { openUserGuide(); }); });
    m_userGuide->setShortcut(QKeySequence::HelpContents);
    m_checkConnection = m_helpMenu->addAction(tr("&Check connection\u2026"), this, [this] {
        // A dialog: never inside a handler that lets events run.
        outsideYield([this] { guarded([this] { checkConnection(); }); }, this);
    });
    m_about = m_helpMenu->addAction(tr("&About Orvane"), this,
                                    [this] { guarded([this] { showAbout(); }); });
}

QAction *MainWindow::addFileAction(const QString &text)
{
    auto *action = new QAction(text, m_fileMenu);
    addFileAction(action);
    return action;
}

void MainWindow::addFileAction(QAction *action)
{
    m_fileMenu->insertAction(m_fileToolsEnd, action);
}

void MainWindow::addFileSeparator()
{
    m_fileMenu->insertSeparator(m_fileToolsEnd);
}

QMenu *MainWindow::addMenu(const QString &title)
{
    auto *menu = new QMenu(title, menuBar());
    menuBar()->insertMenu(m_portMenu->menuAction(), menu);
    return menu;
}

void MainWindow::rebuildPortActions()
{
    for (QAction *action : m_portActions)
        delete action;
    m_portActions.clear();
    const QList<QSerialPortInfo> adapters = m_services.adapters();
    for (int port = MSCom::kFirstPort; port <= MSCom::kLastPort; ++port) {
        auto *action = new QAction(
            portMenuText(port, portTarget(*m_services.ports, port, adapters)), m_portMenu);
        action->setCheckable(true);
        action->setChecked(m_form.ComPort->currentIndex() == port - MSCom::kFirstPort);
        m_portGroup->addAction(action);
        m_portMenu->addAction(action);
        connect(action, &QAction::triggered, this, [this, port] {
            // A dialog may open: never inside a handler that lets events run.
            outsideYield([this, port] { guarded([this, port] { choosePort(port); }); }, this);
        });
        m_portActions.push_back(action);
    }
}

void MainWindow::choosePort(int port)
{
    const int index = port - MSCom::kFirstPort;
    if (index == m_form.ComPort->currentIndex())
        return;
    if (m_serial->portOpen()) {
        Question question;
        question.title = m_formTitle;
        question.text = tr("Orvane is connected on port %1. Disconnect and choose port %2?")
                            .arg(m_serial->commPort())
                            .arg(port);
        question.answers = {{tr("Disconnect"), Question::Role::Destructive},
                            {tr("Stay connected"), Question::Role::Reject}};
        question.defaultAnswer = 1;
        question.escapeAnswer = 1;
        if (m_messages->ask(question) != 0) {
            // The menu's check mark goes back to the port in use.
            for (std::size_t i = 0; i < m_portActions.size(); ++i)
                m_portActions[i]->setChecked(static_cast<int>(i) == m_form.ComPort->currentIndex());
            return;
        }
        m_session->disconnectClicked();
    }
    m_form.ComPort->setCurrentIndex(index);
}

QString MainWindow::settingsFile() const
{
    return m_services.settingsFile.value_or(settingsFilePath());
}

void MainWindow::readSettings()
{
    const QString path = settingsFile();
    if (path.isEmpty())
        return;
    QString error;
    const auto reconnect =
        readSetting(path, QStringLiteral("link"), QStringLiteral("reconnect"), &error);
    if (!error.isEmpty())
        m_services.warn(QStringLiteral("orvane: %1").arg(error));
    const bool on = reconnect && reconnect->trimmed() == QLatin1String("true");
    const QSignalBlocker quiet(m_reconnect); // read, not changed: nothing to write back
    m_reconnect->setChecked(on);
    m_linkStatus->setReconnect(on);
}

void MainWindow::onReconnectToggled(bool on)
{
    m_linkStatus->setReconnect(on);
    const QString path = settingsFile();
    if (path.isEmpty())
        return;
    QString error;
    if (!writeSetting(path, QStringLiteral("link"), QStringLiteral("reconnect"),
                      on ? QStringLiteral("true") : QStringLiteral("false"), &error))
        m_messages->warn(tr("Settings"),
                         tr("The setting is used for this run but cannot be kept: %1.").arg(error));
}

void MainWindow::checkConnection()
{
    ConnectionDialog::Services services;
    services.paths.configHome = m_services.ports->configHome();
    services.paths.dev = m_services.ports->deviceFolder();
    const int port = std::clamp<int>(parsePortNumber(m_form.ComPort->currentText()),
                                     MSCom::kFirstPort, MSCom::kLastPort);
    auto *dialog = new ConnectionDialog(port, std::move(services), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void MainWindow::openUserGuide()
{
    const QString path =
        m_services.userGuide.value_or(userGuidePath(QCoreApplication::applicationDirPath()));
    // A guide that cannot be read says so in its own window.
    if (!m_helpWindow)
        m_helpWindow = std::make_unique<HelpWindow>(path, m_services.openUrl, this);
    m_helpWindow->showChapter(helpChapterFor(QApplication::focusWidget(), m_link.modelCode));
    m_helpWindow->showAndRaise();
}

void MainWindow::showAbout()
{
    if (m_aboutBox) {
        m_aboutBox->raise();
        m_aboutBox->activateWindow();
        return;
    }
    AboutFacts facts;
    facts.libraryPath = m_controlLoader.loadedPath();
    facts.libraryVersion = m_controlLoader.loadedVersion();
    facts.configFolder = m_services.ports->configHome() + QStringLiteral("/orvane");
    facts.settingsFile = settingsFile();
    // Not modal to the program: the link goes on while it is read.
    auto *box = new QMessageBox(QMessageBox::Information, tr("About Orvane"), aboutText(facts),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("aboutBox"));
    box->setTextFormat(Qt::PlainText);
    box->setIconPixmap(windowIcon().pixmap(64, 64));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    m_aboutBox = box;
    box->show();
}

void MainWindow::outsideYield(std::function<void()> action, QObject *context)
{
    m_pendingEvents.outsideYield(std::move(action), context);
}

QStringList MainWindow::unstoredChangeLines() const
{
    return m_unstored ? m_unstored->lines() : QStringList();
}

QString MainWindow::unstoredChangesSummary() const
{
    if (!m_link.unstoredChanges)
        return {};
    const QStringList lines = unstoredChangeLines();
    return lines.isEmpty() ? tr("the ECU has changes that were not stored with Write")
                           : tr("the ECU has changes that were not stored with Write: %1")
                                 .arg(lines.join(QStringLiteral("; ")));
}

void MainWindow::setJobName(const QString &plate)
{
    m_jobName = plate;
    updateTitle();
}

void MainWindow::updateTitle()
{
    QString title =
        m_jobName.isEmpty() ? m_formTitle : tr("%1 \u2014 Job %2").arg(m_formTitle, m_jobName);
    if (m_link.unstoredChanges)
        title = tr("%1 \u2014 changes not stored").arg(title);
    setWindowTitle(title);
}

MainWindow::CloseChoice MainWindow::askBeforeClosing()
{
    if (!m_link.unstoredChanges) {
        // Nothing to ask; a Write that is still leaving goes with the port's close.
        m_wireWait.stop();
        m_storingBeforeClose.reset();
        return CloseChoice::Close;
    }
    Question question;
    question.title = m_formTitle;
    question.text = tr("The ECU has changes that are not stored. Store them now?");
    const QStringList lines = unstoredChangeLines();
    if (!lines.isEmpty())
        question.text += QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    question.answers = {{tr("Store and close"), Question::Role::Accept},
                        {tr("Close without storing"), Question::Role::Destructive},
                        {tr("Cancel"), Question::Role::Reject}};
    question.defaultAnswer = 0;
    question.escapeAnswer = 2;
    switch (m_messages->ask(question)) {
    case 0:
        return CloseChoice::StoreFirst;
    case 1:
        m_storingBeforeClose.reset();
        return CloseChoice::Close;
    default:
        // Everything stays as it was, a Write waiting for the port included.
        m_storingBeforeClose.reset();
        return CloseChoice::Stay;
    }
}

void MainWindow::onCloseClicked()
{
    switch (askBeforeClosing()) {
    case CloseChoice::Close:
        m_session->endClicked();
        break;
    case CloseChoice::StoreFirst:
        storeThenClose(CloseKind::CloseButton);
        break;
    case CloseChoice::Stay:
        break;
    }
}

void MainWindow::storeThenClose(CloseKind kind)
{
    const QString unfinished = m_unfinishedWork ? m_unfinishedWork() : QString();
    if (!unfinished.isEmpty()) {
        Question question;
        question.title = m_formTitle;
        question.text = tr("%1\n\nStore what the ECU holds now and close?").arg(unfinished);
        question.answers = {{tr("Store and close"), Question::Role::Destructive},
                            {tr("Cancel"), Question::Role::Reject}};
        question.defaultAnswer = 1;
        question.escapeAnswer = 1;
        if (m_messages->ask(question) != 0)
            return;
    }
    m_storingBeforeClose = kind;
    if (m_link.unstoredChanges) {
        sendWriteBeforeClose();
        return;
    }
    // The link went down while the question was open: the changes went with it.
    abandonClose(tr("The link to the ECU was lost: the changes could not be stored. The window "
                    "stays open."));
}

void MainWindow::sendWriteBeforeClose()
{
    m_session->writeClicked();
    if (!m_link.unstoredChanges) {
        checkWriteLeft();
        return;
    }
    // Not sent: the port is closed for a resynchronising pause, and the Write goes when it is
    // open again; or there is no link, or the port did not take it, and the changes cannot be
    // stored now.
    if (m_form.Tim->isActive())
        return;
    abandonClose(m_serial->portOpen()
                     ? tr("The Write command could not be sent: the changes are not stored. The "
                          "window stays open.")
                     : tr("The link to the ECU was lost: the changes could not be stored. The "
                          "window stays open."));
}

void MainWindow::checkWriteLeft()
{
    if (!m_storingBeforeClose)
        return;
    if (m_serial->bytesToWrite() > 0) {
        if (!m_wireWait.isActive())
            m_wireWait.start();
        return;
    }
    finishClose();
}

void MainWindow::finishClose()
{
    m_wireWait.stop();
    const CloseKind kind = *std::exchange(m_storingBeforeClose, std::nullopt);
    if (kind == CloseKind::CloseButton) {
        m_session->endClicked();
        return;
    }
    // After the close request under way, if this runs inside one: a close request made from
    // within its own handling is dropped.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_closeAgreed = true;
            close();
            m_closeAgreed = false;
        },
        Qt::QueuedConnection);
}

void MainWindow::abandonClose(const QString &why)
{
    m_wireWait.stop();
    m_storingBeforeClose.reset();
    // Said once the link's own handling is over: this may run inside a link loss's report.
    QMetaObject::invokeMethod(
        this, [this, why] { m_messages->warn(m_formTitle, why); }, Qt::QueuedConnection);
}

void MainWindow::applyStartOptions(const StartOptions &options)
{
    if (options.port)
        m_form.ComPort->setCurrentIndex(*options.port - MSCom::kFirstPort);
    m_connectWhenShown = options.connect;
}

void MainWindow::watchScreen()
{
    QWindow *handle = windowHandle();
    if (!handle || handle == m_screenWindow)
        return;
    m_screenWindow = handle;
    const auto follow = [this](QScreen *screen) {
        disconnect(m_screenConnection);
        if (!screen)
            return;
        const auto fit = [this, screen] { fitToScreen(screen->availableGeometry().size()); };
        m_screenConnection = connect(screen, &QScreen::availableGeometryChanged, this, fit);
        fit();
    };
    connect(handle, &QWindow::screenChanged, this, follow);
    follow(handle->screen());
}

void MainWindow::fitToScreen(const QSize &available)
{
    const QSize form = m_clientArea->size();
    // The whole window as the form wants it: menu bar, form, status bar.
    m_scrollArea->setFixedSize(form);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    const QSize whole = sizeHint();
    // The frame the window system draws around the window, once it is known.
    const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize(0, 0);
    const QSize room = available - frame;
    m_formScrolls = whole.width() > room.width() || whole.height() > room.height();
    if (!m_formScrolls)
        return; // the layout holds the window at its whole size
    // The window takes what the screen has, and the form scrolls inside it, so that Write and
    // Close can always be reached.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollArea);
    m_scrollArea->setMinimumSize(QSize(4 * bar, 4 * bar));
    m_scrollArea->setMaximumSize(form + QSize(bar, bar));
    const QSize around = whole - form; // menu bar and status bar
    setMinimumSize(around + m_scrollArea->minimumSize());
    setMaximumSize(whole + QSize(bar, bar));
    resize(room.boundedTo(maximumSize()).expandedTo(minimumSize()));
}
