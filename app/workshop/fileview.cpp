#include "workshop/fileview.h"

#include "calibration/calibrationfile.h"
#include "link/messages.h"
#include "workshop/chartwindow.h"
#include "workshop/comparedialog.h"
#include "workshop/plaintext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Enough of a file's start to pass over the blanks a hand edit may have put before the brace.
constexpr qint64 kSniffBytes = 256;

} // namespace

FileView::Kind FileView::kindOf(const QString &path)
{
    if (QFileInfo(path).suffix().compare(CalibrationFile::suffix(), Qt::CaseInsensitive) == 0)
        return Kind::Calibration;
    QFile file(path);
    // Only a regular file is looked into: a pipe or a device could make the look wait.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return Kind::Datalog;
    QByteArray start = file.read(kSniffBytes);
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    return start.trimmed().startsWith('{') ? Kind::Calibration : Kind::Datalog;
}

FileView::FileView(ChartWindow &charts, MessageSink &messages, QObject *parent)
    : QObject(parent), m_charts(charts), m_messages(messages)
{
    connect(&m_charts, &ChartWindow::openingFinished, this,
            [this](bool opened) { m_logShown = m_logShown || opened; });
    connect(&m_charts, &ChartWindow::openingFailed, this, [this](const QString &why) {
        // A log opened later from the window and refused is the window's own affair.
        if (!m_logShown)
            emit failed(why);
    });
}

FileView::~FileView()
{
    if (m_comparison)
        delete m_comparison.data();
}

void FileView::open(const QString &path)
{
    if (kindOf(path) == Kind::Calibration) {
        openCalibration(path);
        return;
    }
    m_chartsUsed = true;
    m_charts.setMessageSink(m_messages);
    m_charts.showAndRaise();
    m_charts.beginOpening(path);
}

QWidget *FileView::window() const
{
    if (m_comparison)
        return m_comparison.data();
    return m_chartsUsed ? &m_charts : nullptr;
}

void FileView::openCalibration(const QString &path)
{
    const CalibrationRead read = CalibrationFile::load(path);
    if (!read.file) {
        const QString why = tr("%1 cannot be shown:\n%2")
                                .arg(ui::quotedField(QDir::toNativeSeparators(path)), read.error);
        m_messages.warn(tr("Orvane"), why);
        emit failed(why);
        return;
    }
    m_comparison = new CompareDialog(path, *read.file);
    m_comparison->setAttribute(Qt::WA_DeleteOnClose);
    m_comparison->setUnit(std::nullopt);
    m_comparison->show();
}
