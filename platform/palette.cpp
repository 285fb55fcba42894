#include "platform/palette.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

namespace vel {
namespace {

double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The colour as it reaches the screen, eight bits a channel: a ratio measured before the rounding
// may fall just short after it.
QColor Painted(const QColor &c) { return QColor(c.rgb()); }

void ApplyBase(QLineEdit *edit, const QColor &text, double minRatio)
{
    const QColor base = BaseFor(text, QApplication::palette(edit).color(QPalette::Base), minRatio);
    QPalette p = edit->palette();
    if (p.isBrushSet(QPalette::Active, QPalette::Base) && p.color(QPalette::Base) == base)
        return; // also ends the palette change that setting it causes
    p.setColor(QPalette::Base, base);
    edit->setPalette(p);
}

// Follows a change of colour scheme while the program runs.
class BaseKeeper : public QObject {
public:
    BaseKeeper(QLineEdit *edit, const QColor &text, double minRatio)
        : QObject(edit), edit_(edit), text_(text), minRatio_(minRatio)
    {
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A new application palette reaches the field as a change of its own palette.
        if (watched == edit_ && (event->type() == QEvent::PaletteChange
                                 || event->type() == QEvent::ApplicationPaletteChange))
            ApplyBase(edit_, text_, minRatio_);
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit *edit_;
    QColor text_;
    double minRatio_;
};

} // namespace

double RelativeLuminance(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor &background)
{
    const QColor black(Qt::black), white(Qt::white);
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

QColor BaseFor(const QColor &text, const QColor &base, double minRatio)
{
    if (ContrastRatio(text, base) >= minRatio)
        return base;
    // Stays on the scheme's side: a light field turns white, a dark one black.
    return ReadableOn(base) == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
}

QColor AtContrast(const QColor &hue, const QColor &background, double ratio)
{
    const bool darker = RelativeLuminance(background) > 0.18;
    float h, s, l;
    hue.getHslF(&h, &s, &l);
    QColor best = hue;
    for (int step = 0; step <= 100; ++step) {
        best = Painted(QColor::fromHslF(h, s, darker ? 1.0f - step / 100.0f : step / 100.0f));
        if (ContrastRatio(best, background) >= ratio)
            break;
    }
    return best;
}

QColor ApartFrom(const QColor &hue, const QColor &from, double ratio)
{
    float h, s, l;
    hue.toHsl().getHslF(&h, &s, &l);
    // Out from the hue's own lightness both ways at once; black and white, the ends, reach 3 : 1
    // from any colour that one of them does.
    for (int step = 0; step <= 100; ++step) {
        for (const float light : {l - step / 100.0f, l + step / 100.0f}) {
            if (light < 0.0f || light > 1.0f)
                continue;
            const QColor c = Painted(QColor::fromHslF(h, s, light));
            if (ContrastRatio(c, from) >= ratio)
                return c;
        }
    }
    return ReadableOn(from);
}

TMapColours MapColours(const QColor &background, const QColor &highlight)
{
    TMapColours c;
    // A muted green for the land, as an atlas has it, just past 3 : 1 against the background.
    c.land = AtContrast(QColor::fromHsl(95, 40, 128), background, 3.3);
    // Black or white for the borders, whichever stands out more from the land.
    c.border = ReadableOn(c.land);
    // Lighter under the pointer, but with the borders still at 3 : 1 on it.
    c.hover = c.land.lighter(125);
    if (ContrastRatio(c.hover, c.border) < 3.0)
        c.hover = c.land.darker(125);
    // The scheme's highlight, made light or dark enough to tell from the land around it; its
    // outline is whichever of black and white reads on it, so that it parts from its border too.
    c.selected = ApartFrom(highlight, c.land, 3.0);
    c.selectedOutline = ReadableOn(c.selected);
    c.asked = QColor(0x00, 0xFF, 0x00); // the quiz's lime and red
    // The lime is light in every scheme: its outline is the colour that reads on it.
    c.askedOutline = ReadableOn(c.asked);
    c.picked = QColor(0xFF, 0x00, 0x00);
    c.hatch = Qt::black;
    c.label = Qt::black;
    c.halo = Qt::white;
    static const QColor kLevels[] = {QColor(0xE6, 0xE6, 0xE6), QColor(0xF0, 0xA8, 0x30), QColor(0x6A, 0xAE, 0xE0),
                                     QColor(0x2F, 0x6D, 0xB8)};
    const auto leastContrast = [&](const QColor &border) {
        double least = 21.0;
        for (const QColor &level : kLevels)
            least = std::min(least, ContrastRatio(level, border));
        return least;
    };
    c.levelBorder = leastContrast(Qt::black) >= leastContrast(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    const bool bordersShow = ContrastRatio(c.levelBorder, background) >= 3.0;
    for (std::size_t i = 0; i < c.level.size(); ++i) {
        QColor level = kLevels[i];
        // Where the borders are lost on the background (a dark scheme), the fill itself must
        // part the state from it.
        if (!bordersShow && ContrastRatio(level, background) < 3.0)
            level = ApartFrom(level, background, 3.0);
        if (ContrastRatio(level, c.levelBorder) < 3.0)
            level = ApartFrom(level, c.levelBorder, 3.0);
        c.level[i] = level;
        c.levelMark[i] = ReadableOn(level);
    }
    return c;
}

TChartColours ChartColours(const QColor &background, const QColor &text, const QColor &highlight)
{
    TChartColours c;
    const bool dark = RelativeLuminance(background) <= 0.18;
    // The right ones the stronger, the wrong ones lighter (on a dark background darker) and
    // hatched: told apart by lightness and pattern as well as by hue.
    c.right = AtContrast(QColor(0x2F, 0x6D, 0xB8), background, dark ? 6.0 : 5.5);
    c.wrong = AtContrast(QColor(0xF0, 0xA0, 0x30), background, 3.0);
    c.wrongMark = ReadableOn(c.wrong);
    c.text = ContrastRatio(text, background) >= 4.5 ? text : ReadableOn(background);
    c.axis = c.text;
    c.focus = ApartFrom(highlight, background, 3.0);
    return c;
}

void KeepBaseFor(QLineEdit *edit, const QColor &text, double minRatio)
{
    ApplyBase(edit, text, minRatio);
    new BaseKeeper(edit, text, minRatio);
}

void SetReadableHighlightedText(QWidget *widget)
{
    QPalette p = widget->palette();
    const QColor readable = ReadableOn(QApplication::palette(widget).color(QPalette::Highlight));
    if (p.color(QPalette::HighlightedText) != readable) {
        p.setColor(QPalette::HighlightedText, readable);
        widget->setPalette(p);
    }
}

} // namespace vel
