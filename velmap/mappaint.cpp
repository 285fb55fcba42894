/*
 * Draws each inset from back to front: its line to the map, then the clipped land and state, then
 * the frame.
 */
#include "velmap/mappaint.h"

#include <QPainter>

namespace vel::map {

void PaintInsets(QPainter &p, const TMapLayout &layout, const TInsetLook &look, const QTransform &toDevice)
{
    for (const TMapLayout::TInset &inset : layout.insets) {
        const QRectF box = toDevice.mapRect(inset.box);
        p.setPen(look.anchor);
        p.drawLine(toDevice.map(inset.boxAnchor), toDevice.map(inset.mapAnchor));
        // Keeps the clip to the land and the state: restore() ends it before the frame, whose
        // outer half it would cut off.
        p.save();
        p.setClipRect(box);
        p.fillRect(box, look.background);
        const QPainterPath around = toDevice.map(inset.land), state = toDevice.map(inset.path);
        p.fillPath(around, look.around);
        p.strokePath(around, look.aroundBorder);
        p.fillPath(state, look.state);
        p.strokePath(state, look.stateBorder);
        p.restore();
        p.setPen(look.frame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
    }
}

} // namespace vel::map
