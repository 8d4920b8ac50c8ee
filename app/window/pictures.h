#pragma once

#include <QCursor>
#include <QFont>
#include <QImage>

// The window's pictures, drawn by code so the project ships no binary art.
namespace pictures {

QImage background();  // pale cut-away drawing of a car, 962 x 541
QImage logo();        // maker's logo, 390 x 146
QImage icon();        // window icon, 64 x 64
QCursor handCursor(); // pointer of the web link

// `font` at the largest pixel size, up to its own, at which `text` fits `width` pixels: the
// fonts a desktop has differ in width, and drawn text is cut off at its box.
QFont fitText(QFont font, const QString &text, qreal width);

// A picture by the name the saved form uses ("background", "logo", "icon").
QImage byName(const QString &name);

} // namespace pictures
