// A picture of the neighbours' map data to look at (docs/neighbours-data.png): Germany with its
// states faint, the nine around it with their capitals' dots and their names at the label points, the other countries
// grey, the sea blue. Run under QT_QPA_PLATFORM=offscreen: neighboursrender OUT.png [HEIGHT]
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "velmap/mapgeometry.h"
#include "velneighbours/neighbourdata.h"

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const int height = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 900;
    const vel::neighbours::TNeighbourData &d = vel::neighbours::NeighbourData();
    if (!d.valid)
        return 1;
    const QRectF b = d.bounds;
    const double scale = (height - 20) / b.height();
    const int width = int(b.width() * scale) + 20;
    // Projected y is north: flip it.
    QTransform t;
    t.translate(10, 10);
    t.scale(scale, -scale);
    t.translate(-b.left(), -b.bottom());

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xcf, 0xe3, 0xf3));
    p.drawPath(t.map(d.frame));
    p.setClipPath(t.map(d.frame));
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0.8));
    p.setBrush(QColor(0xd6, 0xd6, 0xd6));
    for (const QPainterPath &o : d.others)
        p.drawPath(t.map(o));
    const QRgb colours[] = {0xe8c4a0, 0xc8dca0, 0xe0b8c8, 0xb8d0e8, 0xe8e0a0,
                              0xc0b8e0, 0xa8dcc8, 0xe8c0a8, 0xd8c8a0};
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.0));
    for (size_t i = 0; i < d.neighbours.size(); ++i) {
        p.setBrush(QColor(QRgb(colours[i])));
        p.drawPath(t.map(d.neighbours[i].outline));
    }
    p.setBrush(QColor(0xfa, 0xfa, 0xf2));
    p.drawPath(t.map(d.germany));
    // The states' borders, faint, from the states' map at the same projection.
    const vel::map::TMapLayout layout = vel::map::LayoutMap(QSizeF(1000, 1000));
    const QTransform states = layout.toView.inverted() * t;
    p.setPen(QPen(QColor(0xb0, 0xb0, 0xa0), 0.6));
    p.setBrush(Qt::NoBrush);
    for (int s = 1; s <= 16; ++s)
        p.drawPath(states.map(layout.paths[s]));
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.0));
    p.drawPath(t.map(d.germany));

    QFont font = p.font();
    font.setPixelSize(height / 60);
    p.setFont(font);
    for (const auto &n : d.neighbours) {
        const QPointF c = t.map(n.capitalPoint);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xb0, 0x20, 0x20));
        p.drawEllipse(c, 3.5, 3.5);
        p.setPen(Qt::black);
        const QPointF l = t.map(n.labelPoint);
        QRectF r(l.x() - 100, l.y() - 12, 200, 24);
        p.drawText(r, Qt::AlignCenter, n.name);
    }
    p.end();
    return image.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
