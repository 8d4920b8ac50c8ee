#pragma once

#include "logic/turbotable.h"
#include "model/ecu.h"
#include "support/calibrationunit.h"
#include "workshop/installationreport.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <algorithm>

// Jobs whose reports the tests read back, and the user guide's picture shows: a 6-cylinder
// ignition unit, and an A/F unit in turbo mode with its table, each with a few settings changed
// by a Write.
namespace fixtures {

inline QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2024, 5, 17), QTime(hour, minute), QTimeZone(7200));
}

inline Job job(qint64 id = 7)
{
    Job j;
    j.id = id;
    j.vehicle.plate = QStringLiteral("AB-123-CD");
    j.vehicle.vin = QStringLiteral("WVWZZZ1JZXW000001");
    j.vehicle.makeModel = QStringLiteral("Volkswagen Golf 1.6");
    j.vehicle.odometerKm = 123456;
    j.vehicle.customerName = QStringLiteral("Maria Lindqvist");
    j.vehicle.customerPhone = QStringLiteral("+46 70 123 45 67");
    j.vehicle.kitSerial = QStringLiteral("KIT-2024-0042");
    j.vehicle.technician = QStringLiteral("Jonas Berg");
    j.opened = at(9, 15);
    return j;
}

inline RestorePoint point(qint64 jobId, RestorePointKind kind, const QDateTime &when,
                          const logic::Calibration &c)
{
    RestorePoint p;
    p.jobId = jobId;
    p.kind = kind;
    p.at = when;
    p.calibration = c;
    return p;
}

// An ignition unit as found, and as left with its Max RPM lowered.
inline logic::Calibration ignitionFound()
{
    return ignition(6).reported();
}
inline logic::Calibration ignitionLeft()
{
    return ignition(6).at(9, 840, 2).reported();
}

// An A/F unit in turbo mode with its table read: as found, and as left with Max RPM and the
// first step cell of the table changed.
struct AirFuelUnit
{
    ecusim::EcuFrame live;
    ecusim::EcuFrame table;
    logic::Calibration reported() const
    {
        auto c = logic::reportedCalibration(live, table);
        EXPECT_TRUE(c);
        return c.value_or(logic::Calibration{});
    }
};

inline AirFuelUnit airFuelUnit()
{
    ecusim::UnitConfig config;
    config.unit = ecusim::Unit::Af606;
    config.mode = ecusim::AfMode::Turbo;
    const ecusim::Ecu ecu(config);
    return {ecu.liveFrame({}), ecu.tableFrame()};
}

inline logic::Calibration airFuelFound()
{
    return airFuelUnit().reported();
}

inline logic::Calibration airFuelLeft()
{
    AirFuelUnit u = airFuelUnit();
    const logic::Calibration found = u.reported();
    u.live[static_cast<std::size_t>(protocol::liveOffset(10))] -= 20;
    const auto step = std::find_if(
        found.settings.begin(), found.settings.end(), [&](const logic::SettingValue &v) {
            const auto s = logic::findSetting(found.unit.modelCode, v.key);
            return s && s->kind == logic::SettingKind::TableCell && !logic::isSpeedCell(s->cell);
        });
    EXPECT_NE(step, found.settings.end());
    if (step != found.settings.end())
        u.table[static_cast<std::size_t>(protocol::tableOffset(step->position))] -= 3;
    return u.reported();
}

inline ReportSettings reportSettings(const QString &logo = {})
{
    ReportSettings s;
    s.workshop = QStringLiteral("Gasworks Ltd");
    s.address = QStringLiteral("12 Mill Road\nSpringfield 4021\nTel. +46 8 555 0100");
    s.logo = logo;
    s.checklist = defaultChecklist();
    return s;
}

// A small logo, drawn here so that no picture file is needed.
inline QImage logoImage()
{
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1b, 0x6a, 0xa5));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(10, 10, 100, 100));
    p.setBrush(QColor(0xf2, 0xa9, 0x00));
    p.drawEllipse(QRectF(40, 40, 40, 40));
    p.setPen(QColor(0x1b, 0x6a, 0xa5));
    QFont f = p.font();
    f.setPixelSize(28);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(118, 10, 120, 100), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("GAS\nWORKS"));
    return image;
}

// The A/F unit's job with a Write: what the user guide shows.
inline InstallationReport airFuelReport(const QString &logo = {})
{
    Job j = job();
    j.unitModel = QStringLiteral("VR-606 (A/F)");
    j.unitLot = QStringLiteral("2024-03-21");
    j.vehicle.notes = QStringLiteral("Customer reports hesitation on gas above 4000 rpm.");
    return makeInstallationReport(
        j,
        {point(j.id, RestorePointKind::AsFound, at(9, 20), airFuelFound()),
         point(j.id, RestorePointKind::AsLeft, at(11, 40), airFuelLeft())},
        reportSettings(logo), at(12, 5));
}

} // namespace fixtures
