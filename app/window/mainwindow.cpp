#include "window/mainwindow.h"

MainWindow::MainWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Test"));
    setWindowTitle(QStringLiteral("GAS Calibration"));
    setFixedSize(11910 / 15, 8520 / 15);
    setStyleSheet(QStringLiteral("background: white;"));
}
