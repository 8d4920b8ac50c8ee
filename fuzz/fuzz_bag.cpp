// Saved control state as a host hands it over: an arbitrary property bag read by one of
// Tarvil's controls through the host side of the binding (create, ReadProperties, size, show),
// then every property read back, the control painted, and its state saved. A bag the control
// accepts must come back from a second instance exactly as the first one saved it: what is
// loaded is taken as stored. A bag it refuses must fail cleanly.
//
// Input: byte 0 picks the class (and whether the saved extents or a fixed size place it);
// then records of a key byte, a type byte and the value's bytes:
//   key   < 0xE0: one of the classes' saved keys (or an extent), its case varied by bit 7 of
//         the type byte; else a key of (key & 0x1F) raw bytes taken from the input
//   type  & 7: 0 empty, 1 int16, 2 int32, 3 single, 4 double, 5 boolean (16-bit), 6 text (a
//         length byte and UTF-8 bytes), 7 the key is written again with the previous value

#include "fuzzsupport.h"

#include "binding/propertybag.h"
#include "binding/typeinfo.h"
#include "host/controlhandle.h"
#include "host/controlloader.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

namespace {

std::vector<QString> g_keys;

class Reader
{
public:
    Reader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_at >= m_size; }
    std::uint8_t byte() { return atEnd() ? 0 : m_data[m_at++]; }
    template <typename T> T value()
    {
        T v{};
        unsigned char raw[sizeof(T)] = {};
        for (auto &b : raw)
            b = byte();
        std::memcpy(&v, raw, sizeof(T));
        return v;
    }
    QByteArray bytes(std::size_t n)
    {
        n = std::min(n, m_size - std::min(m_at, m_size));
        QByteArray b(reinterpret_cast<const char *>(m_data + m_at), static_cast<qsizetype>(n));
        m_at += n;
        return b;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

tarvil::PropertyBag bagFrom(Reader &in)
{
    tarvil::PropertyBag bag;
    tarvil::Variant previous;
    while (!in.atEnd()) {
        const std::uint8_t k = in.byte();
        const std::uint8_t t = in.byte();
        QString key;
        if (k < 0xE0) {
            key = g_keys[k % g_keys.size()];
            if (t & 0x80)
                key = key.toUpper();
        } else {
            key = QString::fromUtf8(in.bytes(k & 0x1F));
        }
        tarvil::Variant v;
        switch (t & 7) {
        case 0:
            break;
        case 1:
            v = tarvil::Variant(in.value<std::int16_t>());
            break;
        case 2:
            v = tarvil::Variant(in.value<std::int32_t>());
            break;
        case 3:
            v = tarvil::Variant(in.value<float>());
            break;
        case 4:
            v = tarvil::Variant(in.value<double>());
            break;
        case 5:
            v = tarvil::Variant(tarvil::VariantBool{in.value<std::int16_t>()});
            break;
        case 6:
            v = tarvil::Variant(QString::fromUtf8(in.bytes(in.byte())));
            break;
        default:
            v = previous;
            break;
        }
        bag.write(key, v);
        previous = v;
    }
    return bag;
}

std::unique_ptr<ControlHandle> create(const tarvil::ClassInfo &cls, QWidget &container,
                                      const tarvil::PropertyBag &bag, bool savedExtents)
{
    const QRect place = savedExtents ? QRect() : QRect(0, 0, 3000, 1500);
    return fuzz::controls().create(cls.classId.toString(), &container, QStringLiteral("Fuzzed"),
                                   &bag, place);
}

// The control's own keys. The extents are the host's, and a size that went through whole
// pixels may come back a few HIMETRIC units off.
std::vector<std::pair<QString, tarvil::Variant>> ownEntries(const tarvil::PropertyBag &bag)
{
    std::vector<std::pair<QString, tarvil::Variant>> own;
    for (const auto &entry : bag.entries())
        if (!entry.first.startsWith(QLatin1String("_extent"), Qt::CaseInsensitive))
            own.push_back(entry);
    return own;
}

QString describe(const tarvil::PropertyBag &bag)
{
    QStringList parts;
    for (const auto &[key, value] : bag.entries())
        parts << key + QLatin1Char('=') + value.toString();
    return parts.join(QLatin1Char(' '));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv);
    fuzz::controls();
    g_keys = {QStringLiteral("_extentx"), QStringLiteral("_extenty")};
    for (const tarvil::ClassInfo &c : tarvil::TarvilLibrary.classes)
        for (const tarvil::MemberInfo &m : c.defaultInterface.members)
            g_keys.push_back(
                QString::fromLatin1(m.name.data(), static_cast<qsizetype>(m.name.size())));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Reader in(data, size);
    const std::uint8_t head = in.byte();
    const auto &classes = tarvil::TarvilLibrary.classes;
    const tarvil::ClassInfo &cls = classes[head % classes.size()];
    const bool savedExtents = head & 0x80;
    const tarvil::PropertyBag bag = bagFrom(in);

    // Sizes beyond a metre are left out: a control that big is a matter of memory for its
    // pictures (a slider 16 million pixels tall takes seconds and a gigabyte to paint), not of
    // reading its saved state.
    if (savedExtents) {
        for (const char *key : {"_extentx", "_extenty"}) {
            try {
                if (std::fabs(bag.read(QLatin1String(key), 0).toDouble()) > 100000)
                    return 0;
            } catch (const std::exception &) {
                // Unreadable: the loader's own fallback decides the size.
            }
        }
    }

    QWidget container;
    container.resize(400, 300);
    auto control = create(cls, container, bag, savedExtents);
    if (!control)
        return 0; // refused: the error was reported to the caller, nothing else to check

    for (const tarvil::MemberInfo &m : cls.defaultInterface.members) {
        bool ok = false;
        QString error;
        const tarvil::Variant v = control->get(m.id, &ok, &error);
        if (!ok)
            fuzz::fail("a property of a loaded control cannot be read",
                       QString::fromLatin1(m.name.data(), static_cast<qsizetype>(m.name.size())) +
                           QStringLiteral(": ") + error);
        if (v.type() != m.type)
            fuzz::fail("a property comes back with another type");
    }

    if (QWidget *w = control->widget()) {
        QImage image(QSize(200, 120), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        w->render(&image);
    }

    tarvil::PropertyBag saved;
    QString error;
    if (!control->save(saved, &error))
        fuzz::fail("a loaded control cannot be saved", error);
    auto again = create(cls, container, saved, savedExtents);
    if (!again)
        fuzz::fail("a control refuses what it saved itself", describe(saved));
    tarvil::PropertyBag savedAgain;
    if (!again->save(savedAgain, &error))
        fuzz::fail("a reloaded control cannot be saved", error);
    if (ownEntries(saved) != ownEntries(savedAgain))
        fuzz::fail("saved state changes on the way through a second instance",
                   describe(saved) + QStringLiteral(" -> ") + describe(savedAgain));
    return 0;
}
