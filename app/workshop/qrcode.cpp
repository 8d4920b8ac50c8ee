#include "workshop/qrcode.h"

#include <QCoreApplication>

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The texts of this file, in a translation context lupdate can tell: it tells one only from
// a class.
struct Phrase
{
    Q_DECLARE_TR_FUNCTIONS(QrCode)
};

struct QrFree
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};

} // namespace

QImage qrCodeImage(const QByteArray &text, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    if (text.isEmpty())
        return fail(Phrase::tr("There is nothing to put into the QR code."));
    const auto tooLong = [&] {
        return fail(Phrase::tr("The text is too long for a QR code (%1 bytes).").arg(text.size()));
    };
    // Far beyond what the largest code holds (2,953 bytes), and safely within an int.
    if (text.size() > 4096)
        return tooLong();
    // Byte mode with the length given, so that a zero byte is encoded rather than ending the
    // text early; version 0 lets the library choose the smallest code that holds it.
    errno = 0;
    const std::unique_ptr<QRcode, QrFree> code(QRcode_encodeData(
        static_cast<int>(text.size()), reinterpret_cast<const unsigned char *>(text.constData()), 0,
        QR_ECLEVEL_M));
    if (!code) {
        if (errno == ERANGE)
            return tooLong();
        return fail(Phrase::tr("The QR code could not be made: %1.")
                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    const int width = code->width;
    const int side = width + 2 * kQrQuietZone;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < width; ++y) {
        uchar *line = image.scanLine(y + kQrQuietZone);
        for (int x = 0; x < width; ++x)
            if (code->data[y * width + x] & 1)
                line[x + kQrQuietZone] = 0;
    }
    return image;
}
