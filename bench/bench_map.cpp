// The map window: painting the map as the program paints it (a state under the pointer, one
// selected, the boxes) against a widget of the same size painting the same outlines, already laid
// out, with the same pens; the first "Karte" of a run to the map's first paint; and hit-testing one
// pointer move. Built twice: at 100 % and on a 200 % screen (Qt's scale factor 2, offscreen).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/benchmain.h"
#include "bench/floormap.h"
#include "velmap/mapgeometry.h"
#include "velmap/mapview.h"
#include "velmap/velmap.h"

namespace {

#ifndef VEL_MAP_SCALE
#define VEL_MAP_SCALE 1
#endif
constexpr double kScale = VEL_MAP_SCALE;

QImage Canvas(QSize size)
{
    QImage image(size * kScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    return image;
}

// The map control as the window holds it, choosing, one state selected and one under the pointer.
struct ShownMap {
    TfVelMap map;
    ShownMap()
    {
        map.mvMap->startChoice();
        map.mvMap->selectState(7);
    }
};

void BM_MapPaint(benchmark::State &state)
{
    ShownMap m;
    QImage image = Canvas(m.map.mvMap->size());
    for (auto _ : state) {
        m.map.mvMap->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_MapPaint)->Unit(benchmark::kMicrosecond);

void BM_MapPaintFloor(benchmark::State &state)
{
    bench::FloorMap floor(QSize(620, 450));
    QImage image = Canvas(floor.size());
    for (auto _ : state) {
        floor.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_MapPaintFloor)->Unit(benchmark::kMicrosecond);

// The window made, laid out and painted once, as the first "Karte" does; the first run of the
// process also builds the outlines, which is reported apart.
void BM_MapFirstPaint(benchmark::State &state)
{
    static double firstMs = -1;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        TfVelMap map;
        map.mvMap->startChoice();
        QImage image = Canvas(map.size());
        map.render(&image);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (firstMs < 0)
            firstMs = ms;
    }
    state.counters["first_ms"] = firstMs;
}
BENCHMARK(BM_MapFirstPaint)->Unit(benchmark::kMicrosecond);

// One pointer move: the state under a point, over a sweep of the whole view.
void BM_MapHitTest(benchmark::State &state)
{
    const vel::map::TMapLayout layout = vel::map::LayoutMap(QSizeF(620, 450));
    std::vector<QPointF> points;
    for (int y = 0; y < 450; y += 9)
        for (int x = 0; x < 620; x += 11)
            points.emplace_back(x + 0.5, y + 0.5);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vel::map::StateAt(layout, points[i]));
        i = (i + 1) % points.size();
    }
}
BENCHMARK(BM_MapHitTest)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Before the application object exists: Qt reads the factor once, at start.
    if (kScale != 1)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(kScale));
    const std::string at = kScale == 1 ? " at 100 %" : " at 200 %";
    return bench::Main(argc, argv,
                       {{"map painting" + at, "BM_MapPaint", "BM_MapPaintFloor", 1.2},
                        {"  first Karte to first paint" + at, "BM_MapFirstPaint", "", 100, "first_ms", "ms"},
                        {"  window made and painted again", "BM_MapFirstPaint", "", 100000},
                        {"hit-testing one pointer move", "BM_MapHitTest", "", 50}});
}
