#include "host/controlhandle.h"
#include "host/controlloader.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane"));

    ControlLoader controls;
    QString error;
    if (!controls.load(&error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Orvane"), error);
        return 1;
    }
    MainWindow window(controls);
    if (!window.isReady()) {
        QMessageBox::critical(nullptr, QStringLiteral("Orvane"), window.loadError());
        return 1;
    }
    window.show();
    return QApplication::exec();
}
