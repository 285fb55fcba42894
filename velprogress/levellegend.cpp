/*
 * Draws the swatches with their names and counts, and answers the layout's questions about its
 * size. All positions come from place(), which measures the present texts in the present font;
 * painting, swatchRect() and the height functions each call it anew, so no stored geometry can go
 * stale. Entries are kept by level index but set out in kOrder, so index and position on screen
 * differ.
 */
#include "velprogress/levellegend.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "platform/palette.h"
#include "velmap/mapview.h"

namespace vel {

namespace {

// Indexed by level, as counts_ and cLevelFills are; a new order here would put names to the wrong
// swatches.
const char *const kLevelNames[cLevels] = {"neu", "lernen", "festigen", "sicher"};
// Written as the legend's text is: the best known first.
constexpr int kOrder[cLevels] = {3, 2, 1, 0};
constexpr int cGap = 6;     // between swatch and text
constexpr int cSpacing = 18; // between entries

} // namespace

LevelLegend::LevelLegend(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LevelLegend::setCounts(const std::array<int, cLevels> &counts, const QString &text)
{
    counts_ = counts;
    setAccessibleName(text);
    // A longer number widens its entry and can turn one row into two, so the layout must ask for
    // the sizes again; a repaint alone would keep the old height.
    updateGeometry();
    update();
}

QString LevelLegend::entryText(int level) const
{
    return QString::fromUtf8(kLevelNames[level]) + QLatin1Char(' ') + QString::number(counts_[std::size_t(level)]);
}

std::array<LevelLegend::TEntry, cLevels> LevelLegend::place(int width, int *height) const
{
    const QFontMetrics fm = fontMetrics();
    // The swatches a little larger than the text, so that their pattern is seen.
    const int box = std::max(16, fm.height() + 2), line = std::max(box, fm.height()) + 4;
    std::array<int, cLevels> entryWidth{};
    int total = 0;
    for (int i = 0; i < cLevels; ++i) {
        entryWidth[std::size_t(i)] = box + cGap + fm.horizontalAdvance(entryText(i));
        total += entryWidth[std::size_t(i)] + (i ? cSpacing : 0);
    }
    // Widths of 60, 80, 90 and 70 with three gaps of 18 make 354: at 354 all stand in one row, at
    // 353 they go two by two.
    const int perRow = total <= width ? cLevels : 2;
    std::array<TEntry, cLevels> entries;
    int x = 0, y = 0;
    for (int k = 0; k < cLevels; ++k) {
        if (k > 0 && k % perRow == 0) {
            x = 0;
            y += line;
        }
        const int level = kOrder[k];
        entries[std::size_t(level)].swatch = QRect(x, y + (line - box) / 2, box, box);
        entries[std::size_t(level)].text = QPoint(x + box + cGap, y + (line - fm.height()) / 2 + fm.ascent());
        x += entryWidth[std::size_t(level)] + cSpacing;
    }
    if (height)
        *height = y + line;
    return entries;
}

QRect LevelLegend::swatchRect(int level) const { return place(width())[std::size_t(level)].swatch; }

QSize LevelLegend::sizeHint() const
{
    int height = 0;
    place(QWIDGETSIZE_MAX, &height);
    const QFontMetrics fm = fontMetrics();
    // The same sum as the total in place(); were it smaller, a widget given just this width would
    // break into two rows and outgrow the height hinted here.
    int width = 0;
    for (int i = 0; i < cLevels; ++i)
        width += std::max(16, fm.height() + 2) + cGap + fm.horizontalAdvance(entryText(i)) + (i ? cSpacing : 0);
    return {width, height};
}

QSize LevelLegend::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    int widest = 0;
    for (int i = 0; i < cLevels; ++i)
        widest = std::max(widest, fm.horizontalAdvance(entryText(i)));
    const int box = std::max(16, fm.height() + 2);
    // Two of the widest entry side by side, so either row of two fits whatever the counts. A width
    // of 0 is less than any total and so yields the height of two rows.
    return {2 * (box + cGap + widest) + cSpacing, heightForWidth(0)};
}

int LevelLegend::heightForWidth(int width) const
{
    int height = 0;
    place(width, &height);
    return height;
}

void LevelLegend::paintEvent(QPaintEvent *)
{
    const QPalette pal = palette();
    const TMapColours c = MapColours(pal.color(QPalette::Window), pal.color(QPalette::Highlight));
    QPainter p(this);
    const auto entries = place(width());
    for (int level = 0; level < cLevels; ++level) {
        const TEntry &e = entries[std::size_t(level)];
        QPainterPath path;
        path.addRect(e.swatch);
        PaintFill(p, path, cLevelFills[level], c);
        p.setPen(QPen(c.levelBorder, 1));
        p.setBrush(Qt::NoBrush);
        // Half a pixel inwards, so that the outline one pixel wide lies on the swatch's own
        // outermost pixels.
        p.drawRect(QRectF(e.swatch).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(pal.color(QPalette::WindowText));
        p.drawText(e.text, entryText(level));
    }
}

} // namespace vel
