#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

// The window's client area: the form's own surface, which holds every control of the form at
// its place. White, with the background picture from the top-left corner at natural size.
class ClientArea : public QWidget
{
    Q_OBJECT
public:
    explicit ClientArea(QImage background, QWidget *parent = nullptr);

    // A click on the surface itself, outside its panels and controls (a label lets the press
    // through to the surface, but it is still the label's).
    void setBackgroundClickHandler(std::function<void()> handler)
    {
        m_onBackgroundClick = std::move(handler);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_background;
    std::function<void()> m_onBackgroundClick;
};
