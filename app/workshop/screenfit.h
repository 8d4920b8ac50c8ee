#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class QScreen;
class QWidget;

// Keeps a top-level window within the room its screen has for windows (the available geometry
// less the frame the window system draws): no larger than the size it asks for, and placed so
// that its frame lies inside, when it is made, each time it is shown and whenever its screen or
// the screen's room changes. A 1024 × 600 netbook or a screen scaled by 1.5 then still shows
// the window's buttons; what the window holds must scroll or shrink to the size it is given.
class ScreenFit : public QObject
{
    Q_OBJECT
public:
    // Watches `window` (a top-level widget, whose child the watcher becomes) and sizes it now.
    static ScreenFit *keep(QWidget *window, QSize wanted);

    // The size a window that asks for `wanted` and cannot be smaller than `minimum` is given in
    // `room`.
    static QSize fitted(QSize wanted, QSize minimum, QSize room);

    // Sizes and places the window for its screen as it is now.
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ScreenFit(QWidget *window, QSize wanted);
    void follow(QScreen *screen);

    QWidget *m_window;
    QSize m_wanted;
    QPointer<QScreen> m_screen;
    QMetaObject::Connection m_roomChanged;
    bool m_watchingHandle = false;
};
