#include "calibration/calibrationdigest.h"

#include <QCryptographicHash>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

namespace {

void appendUint32(QByteArray &out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((v >> shift) & 0xFFu));
}

void appendLength(QByteArray &out, std::size_t n)
{
    // A calibration holds a few dozen short settings; anything that does not fit 32 bits is
    // clamped rather than wrapped, which keeps the form of every real calibration unique.
    appendUint32(out, static_cast<std::uint32_t>(
                          std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max())));
}

} // namespace

QByteArray calibrationCanonicalForm(const logic::Calibration &c)
{
    const std::vector<logic::UnitSetting> order = logic::unitSettings(c.unit.modelCode, true);
    const auto rank = [&](const logic::SettingValue &v) {
        const auto it = std::find_if(order.begin(), order.end(),
                                     [&](const logic::UnitSetting &s) { return s.key == v.key; });
        return static_cast<std::size_t>(it - order.begin());
    };
    std::vector<const logic::SettingValue *> settings;
    settings.reserve(c.settings.size());
    for (const logic::SettingValue &v : c.settings)
        settings.push_back(&v);
    // A total order, so that even settings the unit does not know, or one held twice, come out
    // the same whatever order they were given in.
    std::sort(settings.begin(), settings.end(),
              [&](const logic::SettingValue *a, const logic::SettingValue *b) {
                  const std::size_t ra = rank(*a);
                  const std::size_t rb = rank(*b);
                  return std::tie(ra, a->key, a->position, a->bytes) <
                         std::tie(rb, b->key, b->position, b->bytes);
              });

    QByteArray out;
    out.append(static_cast<char>(c.unit.modelByte));
    for (const logic::SettingValue *v : settings) {
        appendLength(out, v->key.size());
        out.append(v->key.data(), static_cast<qsizetype>(v->key.size()));
        appendUint32(out, static_cast<std::uint32_t>(v->position));
        appendLength(out, v->bytes.size());
        for (const std::uint8_t b : v->bytes)
            out.append(static_cast<char>(b));
    }
    return out;
}

QString calibrationDigest(const logic::Calibration &c)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(calibrationCanonicalForm(c), QCryptographicHash::Sha256).toHex());
}

QString calibrationCheckText(const logic::Calibration &c)
{
    const QByteArray lot = QUrl::toPercentEncoding(QString::fromStdString(c.unit.lot));
    return QStringLiteral("ORVANE1;model=%1;lot=%2;sha256=%3")
        .arg(c.unit.modelByte)
        .arg(QString::fromLatin1(lot), calibrationDigest(c));
}
