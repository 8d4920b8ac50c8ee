#pragma once

#include "scrollbar/scrollbarmodel.h"

#include <QColor>
#include <QImage>

#include <vector>

namespace tarvil {

// The image list of one slider: the pictures its panes show, drawn once when the control is
// made. Horizontal sliders hold pictures 1 to 8 (arrows, thumb, track, track fill), vertical
// ones 1 to 7, the same pictures turned on their side and without a fill.
class ScrollBarPictures
{
public:
    explicit ScrollBarPictures(ScrollBarOrientation orientation);

    int count() const { return static_cast<int>(m_pictures.size()); }
    bool has(ScrollBarPicture index) const;
    // Throws numeric::RuntimeError (subscript out of range) for an index the list does not hold.
    const QImage &picture(ScrollBarPicture index) const;

    // The colour a pane shows where nothing was displayed or painted.
    static QColor background(ScrollBarOrientation orientation, ScrollBarPane pane);

private:
    std::vector<QImage> m_pictures; // index 1 at position 0
};

} // namespace tarvil
