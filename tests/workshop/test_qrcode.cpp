/*
 * Tests qrCodeImage, which turns bytes into a square QR image, or returns a null image and sets an
 * error string on failure. The first test checks the size, the three finder patterns and the light
 * quiet zone for short, medium and long texts. The second checks that every byte changes the
 * output, that output repeats for equal input, and that unencodable texts are refused.
 */
#include "workshop/qrcode.h"

#include <gtest/gtest.h>

namespace {

bool dark(const QImage &image, int x, int y)
{
    // Gray values below 128 count as dark, so mid-grey pixels split at the midpoint.
    return qGray(image.pixel(x, y)) < 128;
}

// A finder pattern with its top-left module at (x, y): a dark 7x7 ring, a light 5x5 ring, a
// dark 3x3 centre.
bool finderAt(const QImage &image, int x, int y)
{
    for (int dy = 0; dy < 7; ++dy)
        for (int dx = 0; dx < 7; ++dx) {
            // ring is the distance to the block's nearest edge: (1,3) gives 1, which must be
            // light; 0 and 2–3 must be dark.
            const int ring = std::min({dx, dy, 6 - dx, 6 - dy});
            if (dark(image, x + dx, y + dy) != (ring != 1))
                return false;
        }
    return true;
}

} // namespace

TEST(QrCode, IsASquareCodeWithItsFinderPatternsAndQuietZone)
{
    for (const QByteArray &text :
         {QByteArray("ORVANE1;model=16;lot=2024-03-21;sha256="
                     "809a79f9a392966a2d0a0db1d40cf64ab24c5a6806648fe0210072b3296432a3"),
          QByteArray("x"), QByteArray(1000, 'a')}) {
        QString error;
        const QImage image = qrCodeImage(text, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(image.width(), image.height());
        // One pixel per module is assumed, so removing both quiet-zone margins leaves the module
        // count.
        const int modules = image.width() - 2 * kQrQuietZone;
        // The sizes of QR versions 1 to 40.
        EXPECT_GE(modules, 21);
        EXPECT_LE(modules, 177);
        // Sizes step by 4 from 21, so 25 passes and 23 fails.
        EXPECT_EQ((modules - 21) % 4, 0) << modules;
        const int q = kQrQuietZone;
        EXPECT_TRUE(finderAt(image, q, q));
        EXPECT_TRUE(finderAt(image, q + modules - 7, q));
        EXPECT_TRUE(finderAt(image, q, q + modules - 7));
        // Only three corners hold finder patterns.
        EXPECT_FALSE(finderAt(image, q + modules - 7, q + modules - 7));
        // Each of the four margin bands, q pixels deep, is checked along the whole edge.
        for (int i = 0; i < image.width(); ++i)
            for (int j = 0; j < q; ++j) {
                EXPECT_FALSE(dark(image, i, j));
                EXPECT_FALSE(dark(image, j, i));
                EXPECT_FALSE(dark(image, i, image.height() - 1 - j));
                EXPECT_FALSE(dark(image, image.width() - 1 - j, i));
            }
    }
}

TEST(QrCode, EncodesEveryByteAndRefusesWhatCannotBeEncoded)
{
    // A zero byte is part of the text, not its end.
    const QByteArray withZero("ab\0cd", 5);
    // The explicit size keeps the zero byte, so this text must differ from "ab".
    EXPECT_NE(qrCodeImage(withZero), qrCodeImage(QByteArray("ab")));
    EXPECT_NE(qrCodeImage("check 1"), qrCodeImage("check 2"));
    EXPECT_EQ(qrCodeImage("check 1"), qrCodeImage("check 1"));

    for (const QByteArray &text : {QByteArray(), QByteArray(2332, 'a'), QByteArray(100000, 'a')}) {
        QString error;
        EXPECT_TRUE(qrCodeImage(text, &error).isNull()) << text.size();
        EXPECT_FALSE(error.isEmpty()) << text.size();
    }
}
