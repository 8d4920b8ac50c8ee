#include "window/messageboxsink.h"

#include <QMessageBox>

void MessageBoxSink::warn(const QString &title, const QString &text)
{
    QMessageBox::warning(m_parent, title, text, QMessageBox::Ok);
}
