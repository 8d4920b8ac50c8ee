#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The quiet zone a reader needs around a QR code, in modules.
inline constexpr int kQrQuietZone = 4;

// `text` as a QR code (byte mode, error correction level M): one pixel per module, dark
// modules black (0) and light ones white (255) in a grayscale image, with the quiet zone
// around. A null image, with the reason in `error`, when `text` is empty or too long for the
// largest code.
QImage qrCodeImage(const QByteArray &text, QString *error = nullptr);
