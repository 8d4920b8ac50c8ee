#pragma once

#include "link/portresolver.h"
#include "logic/linkstate.h"
#include "window/form.h"
#include "window/linkevents.h"
#include "window/yield.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSerialPortInfo>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ClientArea;
class ControlLoader;
class EditorPanel;
class LinkSession;
class LinkStatusView;
class LinkView;
class HelpWindow;
class Locks;
class PlausibilityView;
class MessageSink;
class MSCom;
class Receiver;
class ServiceMode;
class Switches;
class TurboTablePanel;
class UnstoredChangesView;
class QActionGroup;
class QMessageBox;
class QScrollArea;
class QWindow;
struct StartOptions;

// The window "Test": the tool's only window. It owns, for the whole run, every control, the
// serial component, the timers and the link state, and wires each control, timer and
// notification to its handler.
//
// The form's client area (Form::Test) keeps its size and every control its place; around it the
// window has a menu bar above and a status bar below. The tools that follow add to them:
//   window.addFileAction(tr("Start datalog…"))         an item of the File menu, above Quit
//   window.addMenu(tr("&View"))                         a menu of its own, after File
//   window.statusBar()->addPermanentWidget(indicator)   a permanent field of the status bar
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // What the window takes from its surroundings; tests replace any of these.
    struct Services
    {
        std::function<QDateTime()> now;            // the clock's time
        std::function<void(const QUrl &)> openUrl; // the desktop's "open"
        std::function<std::unique_ptr<MSCom>()> makeSerial;
        MessageSink *messages = nullptr;           // modal boxes; default: real ones
        std::function<void()> endProgram;          // Close, and after the close request
        std::optional<QString> accessCode;         // default: the user's settings
        std::function<void(const QString &)> warn; // start-up warnings; default: standard error
        std::function<void()> runPendingEvents;    // default: the Qt event loop
        // The settings file that remembers "Reconnect automatically"; default: the user's. An
        // empty path: none, nothing is read or written.
        std::optional<QString> settingsFile;
        // What the port numbers mean; default: the user's configuration folder.
        std::optional<PortResolver> ports;
        // The serial adapters the system knows, for the Port menu; default: QSerialPortInfo.
        std::function<QList<QSerialPortInfo>()> adapters;
        // The user guide's file; default: the installed one (the source tree's when the program
        // runs from its build tree).
        std::optional<QString> userGuide;
        // A steady clock that paces the parameter frames; default: std::chrono's.
        std::function<std::chrono::nanoseconds()> steadyClock;
    };

    explicit MainWindow(ControlLoader &controls);
    MainWindow(ControlLoader &controls, Services services, QWidget *parent = nullptr);
    ~MainWindow() override;

    bool isReady() const { return m_ready; }
    QString loadError() const { return m_loadError; }

    Form &form() { return m_form; }
    LinkState &linkState() { return m_link; }
    MSCom &serial() { return *m_serial; }
    LinkSession &session() { return *m_session; }
    TurboTablePanel &table() { return *m_table; }
    // What the receive path reports, for the tools that follow the link.
    LinkEvents &events() { return m_events; }
    // The status line and "Reconnect automatically".
    LinkStatusView &linkStatus() { return *m_linkStatus; }
    PlausibilityView &plausibility() { return *m_plausibility; }
    // What the ECU runs with and has not stored, across link losses.
    UnstoredChangesView &unstored() { return *m_unstored; }
    // One line a setting the ECU runs with and has not stored: "Ad/RPM 100 → 101".
    QStringList unstoredChangeLines() const;
    // One line for standard error when the program is ended from outside; empty when nothing
    // is unstored.
    QString unstoredChangesSummary() const;

    // Runs `action` now, or once the handler that is letting events run has returned: anything
    // that opens a dialog goes through here, so that no dialog holds a decode.
    // `context`, when given, must still exist when a deferred action runs.
    void outsideYield(std::function<void()> action, QObject *context = nullptr);
    // What is still under way that closing would cut short (a restore), as a sentence; empty
    // when nothing is.
    void setUnfinishedWork(std::function<QString()> describe)
    {
        m_unfinishedWork = std::move(describe);
    }

    // The menus, for the tools that add their items.
    QMenu *fileMenu() const { return m_fileMenu; }
    QMenu *portMenu() const { return m_portMenu; }
    QMenu *helpMenu() const { return m_helpMenu; }
    // A new item of the File menu, above Quit (and above a separator). Returns it to connect.
    QAction *addFileAction(const QString &text);
    // A tool's own action as an item of the File menu, above Quit.
    void addFileAction(QAction *action);
    // A separator between groups of File items, above Quit.
    void addFileSeparator();
    // A new menu of the menu bar, after File and the menus added before it.
    QMenu *addMenu(const QString &title);
    QAction *quitAction() const { return m_quit; }
    // Port → "Assign adapters…": disabled until the tool that assigns them connects it.
    QAction *assignAdaptersAction() const { return m_assignAdapters; }
    QAction *reconnectAction() const { return m_reconnect; }
    QAction *disconnectAction() const { return m_disconnect; }
    QAction *userGuideAction() const { return m_userGuide; }
    QAction *checkConnectionAction() const { return m_checkConnection; }
    // The user guide's window once Help → User guide or F1 opened it.
    HelpWindow *helpWindow() const { return m_helpWindow.get(); }
    QAction *aboutAction() const { return m_about; }
    // The Port menu's items for ports 1 to 8, as last built.
    const std::vector<QAction *> &portActions() const { return m_portActions; }

    // Before the window is shown: the port chosen and Connect pressed once it is shown.
    void applyStartOptions(const StartOptions &options);
    // The open job's plate, named in the title; empty when no job is open.
    void setJobName(const QString &plate);

    // Fits the window to a screen with room for `available` (window frame included): when the
    // whole window does not fit, the form scrolls inside a smaller window; otherwise nothing
    // changes. Done on its own whenever the window is shown or its screen changes.
    void fitToScreen(const QSize &available);
    bool formScrolls() const { return m_formScrolls; }

    // Handlers.
    void writeClock();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Which close is waiting for the Write command to leave.
    enum class CloseKind {
        CloseButton,  // Cmd_End: the program ends at once
        CloseRequest, // the window's close request, and Quit
    };
    // What to do about a close, once unstored changes were asked about.
    enum class CloseChoice { Close, StoreFirst, Stay };

    void startUp();
    void createTableCells();
    void connectHandlers();
    void createMenus();
    void readSettings();
    void onLabWebClick();
    void onFocusMoved(QWidget *now);
    void watchFocusWhileInactive();
    void watchScreen();
    void onKeyPreview(QObject *target, const QString &text);

    void updateTitle();
    CloseChoice askBeforeClosing();
    void onCloseClicked();
    void storeThenClose(CloseKind kind);
    void sendWriteBeforeClose();
    void checkWriteLeft();
    void finishClose();
    void abandonClose(const QString &why);

    void rebuildPortActions();
    // A port chosen in the Port menu; while connected, after asking.
    void choosePort(int port);
    void onReconnectToggled(bool on);
    void openUserGuide();
    void checkConnection();
    void showAbout();
    QString settingsFile() const;

    Services m_services;
    ControlLoader &m_controlLoader;
    LinkState m_link;
    LinkEvents m_events;
    Form m_form;
    std::vector<std::unique_ptr<ControlHandle>> m_controls;
    QImage m_background;
    bool m_ready = false;
    QString m_loadError;
    QString m_formTitle; // the form's caption
    QString m_jobName;   // the open job's plate, or empty

    PendingEvents m_pendingEvents;
    QMetaObject::Connection m_focusConnection;
    QMetaObject::Connection m_inactiveFocusConnection;
    QPointer<QWindow> m_watchedWindow;
    QPointer<QWindow> m_screenWindow;
    QMetaObject::Connection m_screenConnection; // the screen's available room
    // The widget the focus handlers last saw take the focus.
    QPointer<QWidget> m_focusHolder;
    ClientArea *m_clientArea = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    bool m_formScrolls = false;
    bool m_connectWhenShown = false;

    QMenu *m_fileMenu = nullptr;
    QAction *m_fileToolsEnd = nullptr; // the separator above Quit
    QAction *m_quit = nullptr;
    QMenu *m_portMenu = nullptr;
    QAction *m_assignAdapters = nullptr;
    QAction *m_reconnect = nullptr;
    QAction *m_disconnect = nullptr;
    QActionGroup *m_portGroup = nullptr;
    std::vector<QAction *> m_portActions;
    QMenu *m_helpMenu = nullptr;
    QAction *m_userGuide = nullptr;
    QAction *m_checkConnection = nullptr;
    QAction *m_about = nullptr;
    QPointer<QMessageBox> m_aboutBox;

    std::optional<CloseKind> m_storingBeforeClose;
    bool m_closeAgreed = false; // the next close request was already agreed to
    QTimer m_wireWait;          // while the Write command waits to leave

    std::unique_ptr<MSCom> m_serial;
    std::unique_ptr<MessageSink> m_ownMessages;
    std::unique_ptr<MessageSink> m_outsideYieldMessages;
    MessageSink *m_messages = nullptr;
    std::unique_ptr<LinkSession> m_session;
    std::unique_ptr<LinkView> m_linkView;
    std::unique_ptr<Receiver> m_receiver;
    std::unique_ptr<EditorPanel> m_editors;
    std::unique_ptr<TurboTablePanel> m_table;
    std::unique_ptr<Switches> m_switches;
    std::unique_ptr<ServiceMode> m_serviceMode;
    std::unique_ptr<LinkStatusView> m_linkStatus;
    std::unique_ptr<UnstoredChangesView> m_unstored;
    std::unique_ptr<Locks> m_locks;
    std::unique_ptr<PlausibilityView> m_plausibility;
    std::unique_ptr<HelpWindow> m_helpWindow;
    std::function<QString()> m_unfinishedWork;
};
