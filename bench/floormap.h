#pragma once
// The map's floor, for the benchmarks of the map and of the review: a widget painting the
// states' outlines, laid out beforehand, filled and outlined with the map's pens, and the boxes.
#include <QPainter>
#include <QWidget>

#include "velmap/mapgeometry.h"
#include "velmap/mapview.h"

namespace bench {

// The floor: the outlines, laid out beforehand, filled and outlined with the map's pens.
class FloorMap : public QWidget {
public:
    explicit FloorMap(QSize size, QWidget *parent = nullptr) : QWidget(parent)
    {
        resize(size);
        layout_ = vel::map::LayoutMap(size);
        colours_ = vel::MapColours(palette().color(QPalette::Window), palette().color(QPalette::Highlight));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPen border(colours_.border, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        const QPen thick(colours_.border, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        for (int s = 1; s <= 16; ++s)
            p.fillPath(layout_.paths[std::size_t(s)], s == 7 ? colours_.selected : colours_.land);
        for (int s = 1; s <= 16; ++s)
            p.strokePath(layout_.paths[std::size_t(s)], s == 7 ? thick : border);
        for (const auto &inset : layout_.insets) {
            p.setPen(border);
            p.drawLine(inset.boxAnchor, inset.mapAnchor);
            p.save();
            p.setClipRect(inset.box);
            p.fillRect(inset.box, palette().color(QPalette::Window));
            p.fillPath(inset.land, colours_.land);
            p.strokePath(inset.land, border);
            p.fillPath(inset.path, colours_.land);
            p.strokePath(inset.path, border);
            p.restore();
            p.setPen(border);
            p.drawRect(inset.box);
        }
    }

private:
    vel::map::TMapLayout layout_;
    vel::TMapColours colours_;
};

} // namespace bench
