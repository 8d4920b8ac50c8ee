#pragma once

#include "link/linkstate.h"

#include <QWidget>

// The window "Test": the tool's only window. It owns every control and the link state.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    LinkState &linkState() { return m_link; }

private:
    LinkState m_link;
};
