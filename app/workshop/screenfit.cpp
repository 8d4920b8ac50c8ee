#include "workshop/screenfit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

ScreenFit *ScreenFit::keep(QWidget *window, QSize wanted)
{
    auto *fit = new ScreenFit(window);
    window->resize(wanted);
    fit->fit();
    return fit;
}

ScreenFit::ScreenFit(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

QSize ScreenFit::fitted(QSize wanted, QSize minimum, QSize room)
{
    return wanted.boundedTo(room).expandedTo(minimum);
}

void ScreenFit::fit()
{
    QScreen *screen = m_window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The frame is known once the window is shown; before, the parent's tells what it will be.
    QSize frame(0, 0);
    if (m_window->isVisible()) {
        frame = m_window->frameGeometry().size() - m_window->geometry().size();
    } else if (const QWidget *parent = m_window->parentWidget();
               parent && parent->window()->isVisible()) {
        const QWidget *outer = parent->window();
        frame = outer->frameGeometry().size() - outer->geometry().size();
    }
    const QSize minimum = m_window->minimumSizeHint().expandedTo(m_window->minimumSize());
    // The size it has (the one it asked for, or the technician's) while the screen has room.
    m_window->resize(fitted(m_window->size(), minimum, available.size() - frame));
    if (!m_window->isVisible())
        return; // placed where it is shown: a dialog over its parent, within the screen
    // The frame's top-left corner, moved only as far as needed to bring the frame inside.
    const QRect outer(m_window->pos(), m_window->size() + frame);
    const int x =
        std::max(available.left(), std::min(outer.left(), available.right() + 1 - outer.width()));
    const int y =
        std::max(available.top(), std::min(outer.top(), available.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != outer.topLeft())
        m_window->move(x, y);
}

void ScreenFit::follow(QScreen *screen)
{
    if (screen == m_screen)
        return;
    disconnect(m_roomChanged);
    m_screen = screen;
    if (screen)
        m_roomChanged = connect(screen, &QScreen::availableGeometryChanged, this, &ScreenFit::fit);
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show) {
        if (QWindow *handle = m_window->windowHandle(); handle && !m_watchingHandle) {
            m_watchingHandle = true;
            connect(handle, &QWindow::screenChanged, this, [this](QScreen *screen) {
                follow(screen);
                fit();
            });
        }
        follow(m_window->screen());
        fit();
    }
    return QObject::eventFilter(watched, event);
}
