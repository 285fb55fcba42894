#pragma once
// The states' flags from the program's own vector drawings (flags/N.svg, compiled in as a
// resource), free of any widget: found from any working directory, sharp at every scale, and
// drawn as paths onto a page or a PDF.
#include <QImage>
#include <QRectF>
#include <QSize>

class QPainter;

namespace vel {

// Flag n's drawing (1 to 16) in an image of `size` pixels; a null image when it cannot be drawn.
QImage FlagPicture(int n, QSize size);
// Flag n's drawing as vector paths into `target`; false when it cannot be drawn.
bool PaintFlag(QPainter &painter, int n, const QRectF &target);

} // namespace vel
