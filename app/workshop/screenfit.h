#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class QScreen;
class QWidget;

// Keeps a top-level window within the room its screen has for windows (the available geometry
// less the frame the window system draws): it asks for a size when it is made, and is made
// smaller where the screen has less room, and placed so that its frame lies inside, then and
// each time it is shown or its screen or the screen's room changes. A size the technician gave
// it is kept where it fits. A 1024 × 600 netbook or a screen scaled by 1.5 then still shows
// the window's buttons; what the window holds must scroll or shrink to the size it is given.
class ScreenFit : public QObject
{
    Q_OBJECT
public:
    // Watches `window` (a top-level widget, whose child the watcher becomes) and sizes it now:
    // `wanted`, or less.
    static ScreenFit *keep(QWidget *window, QSize wanted);

    // The size a window that asks for `wanted` and cannot be smaller than `minimum` is given in
    // `room`.
    static QSize fitted(QSize wanted, QSize minimum, QSize room);

    // Sizes and places the window for its screen as it is now.
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ScreenFit(QWidget *window);
    void follow(QScreen *screen);

    QWidget *m_window;
    QPointer<QScreen> m_screen;
    QMetaObject::Connection m_roomChanged;
    bool m_watchingHandle = false;
};
