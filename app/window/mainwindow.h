#pragma once

#include "logic/linkstate.h"
#include "window/form.h"
#include "window/linkevents.h"
#include "window/yield.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ControlLoader;
class EditorPanel;
class LinkSession;
class LinkView;
class MessageSink;
class MSCom;
class Receiver;
class ServiceMode;
class Switches;
class TurboTablePanel;
class QWindow;

// The window "Test": the tool's only window. It owns, for the whole run, every control, the
// serial component, the timers and the link state, and wires each control, timer and
// notification to its handler.
class MainWindow : public QWidget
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

    // Handlers.
    void writeClock();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void startUp();
    void createTableCells();
    void connectHandlers();
    void onLabWebClick();
    void onFocusMoved(QWidget *now);
    void watchFocusWhileInactive();
    void onKeyPreview(QObject *target, const QString &text);

    Services m_services;
    LinkState m_link;
    LinkEvents m_events;
    Form m_form;
    std::vector<std::unique_ptr<ControlHandle>> m_controls;
    QImage m_background;
    bool m_ready = false;
    QString m_loadError;

    PendingEvents m_pendingEvents;
    QMetaObject::Connection m_focusConnection;
    QMetaObject::Connection m_inactiveFocusConnection;
    QPointer<QWindow> m_watchedWindow;
    // The widget the focus handlers last saw take the focus.
    QPointer<QWidget> m_focusHolder;
    std::unique_ptr<MSCom> m_serial;
    std::unique_ptr<MessageSink> m_ownMessages;
    std::unique_ptr<LinkSession> m_session;
    std::unique_ptr<LinkView> m_linkView;
    std::unique_ptr<Receiver> m_receiver;
    std::unique_ptr<EditorPanel> m_editors;
    std::unique_ptr<TurboTablePanel> m_table;
    std::unique_ptr<Switches> m_switches;
    std::unique_ptr<ServiceMode> m_serviceMode;
};
