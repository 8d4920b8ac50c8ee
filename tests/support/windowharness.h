#pragma once

// What every test of the whole window needs: the window built as the program builds it, with
// its real controls, and the few ways a test reads or focuses a control of the library.

#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "host/dispids.h"
#include "link/messages.h"
#include "logic/pacing.h"
#include "support/fakeserial.h"
#include "support/recordingmessagesink.h"
#include "workshop/mainwindow.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace harness {

// Where the window takes its access code from when the test gives none.
enum class AccessCode {
    Factory,      // the factory code, whatever the developer's own settings say
    FromSettings, // the settings file, as the program reads it
};

// Services that put the window on a fake serial line and record its message boxes instead of
// showing them. `line` points to the line once the window has made it.
inline MainWindow::Services fakeLineServices(FakeSerial *&line, RecordingMessageSink &boxes)
{
    MainWindow::Services services;
    services.makeSerial = [&line] {
        auto serial = std::make_unique<FakeSerial>();
        line = serial.get();
        return serial;
    };
    services.messages = &boxes;
    // Frames the tests deliver one by one are as far apart as on the line: each reading of
    // the pacing clock is one ECU frame later.
    services.steadyClock = [tick = std::make_shared<std::chrono::nanoseconds>()] {
        return *tick += logic::kParameterSpacing;
    };
    return services;
}

// Builds the window without showing it, so that nothing is ever painted. Services the caller
// leaves empty get quiet stand-ins: no web page opens, the program does not end, and no
// settings file is read or written (the developer's own settings stay out of the tests).
// nullptr with a description when the window could not be built.
inline std::unique_ptr<MainWindow> buildWindow(ControlLoader &loader, MainWindow::Services services,
                                               QString *error,
                                               AccessCode accessCode = AccessCode::Factory)
{
    if (!loader.load(error))
        return nullptr;
    if (!services.openUrl)
        services.openUrl = [](const QUrl &) {};
    if (!services.endProgram)
        services.endProgram = [] {};
    if (!services.settingsFile)
        services.settingsFile = QString();
    if (!services.accessCode && accessCode == AccessCode::Factory)
        services.accessCode = QStringLiteral("qhmtqhmt");
    auto window = std::make_unique<MainWindow>(loader, std::move(services));
    if (!window->isReady()) {
        *error = window->loadError();
        return nullptr;
    }
    return window;
}

// Builds and shows the window, as buildWindow does, and waits until it is on screen.
inline std::unique_ptr<MainWindow> openWindow(ControlLoader &loader, MainWindow::Services services,
                                              QString *error,
                                              AccessCode accessCode = AccessCode::Factory)
{
    auto window = buildWindow(loader, std::move(services), error, accessCode);
    if (!window)
        return nullptr;
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        *error = QStringLiteral("the window was never shown");
        return nullptr;
    }
    return window;
}

inline double gaugeValue(ControlHandle *gauge, tarvil::DispId id = dispid::GaugeValue)
{
    return gauge->get(id).toDouble();
}

inline std::int32_t sliderValue(ControlHandle *slider, tarvil::DispId id = dispid::SliderValue)
{
    return slider->get(id).toInt32();
}

// Gives a control of the library the focus, as a click on it would.
inline void focusControl(ControlHandle *control)
{
    QWidget *w = control->widget();
    QWidget *target = w->focusProxy() ? w->focusProxy() : w;
    const auto children = w->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (child->focusPolicy() != Qt::NoFocus) {
            target = child;
            break;
        }
    }
    target->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
}

} // namespace harness
