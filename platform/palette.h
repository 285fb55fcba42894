#pragma once
// Colours that stay readable whatever colour scheme the desktop has: the quiz fixes some colours
// (the evaluation line's text, the success field's background) and leaves the rest to the
// scheme, which may be dark. What is left open is chosen here by its contrast ratio, measured
// as WCAG 2 does.
#include <QColor>
#include <array>

class QLineEdit;
class QWidget;

namespace vel {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(const QColor &c);
// (lighter + 0.05) / (darker + 0.05), from 1 (same) to 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);

// Black or white, whichever reads better on `background`.
QColor ReadableOn(const QColor &background);

// The background for a field whose text takes the colour `text`: `base` when the text reaches
// `minRatio` on it, otherwise white for a light `base` and black for a dark one.
QColor BaseFor(const QColor &text, const QColor &base, double minRatio);

// The colour of `hue`'s kind (its hue and saturation) whose contrast with `background` is nearest
// above `ratio`, going darker on a light background and lighter on a dark one.
QColor AtContrast(const QColor &hue, const QColor &background, double ratio);

// The colour of `hue`'s kind that stands out from `from` by `ratio`, as near to `hue`'s own
// lightness as that allows, lighter or darker, whichever is nearer.
QColor ApartFrom(const QColor &hue, const QColor &from, double ratio);

// The map's colours for a background and the scheme's highlight, chosen by contrast: the land
// stands out from the background, the borders from the land, the selection from the land and
// from its own outline, at 3 : 1 or more, in light and dark schemes alike.
//
// The four levels of the Lernstand ("neu", "lernen", "festigen", "sicher") are grey, orange,
// light blue and dark blue: apart in lightness and along the blue-yellow axis, which red-green
// colour blindness keeps. Their borders (levelBorder) are black or white, whichever stands out
// from all four; each stands out from them, and from the background where they do not; its
// pattern (levelMark) is black or white, whichever reads on it.
struct TMapColours {
    QColor land, hover, border, selected, selectedOutline, asked, askedOutline, picked, hatch, label, halo;
    QColor levelBorder;
    std::array<QColor, 4> level, levelMark;
    bool operator==(const TMapColours &) const = default;
};
TMapColours MapColours(const QColor &background, const QColor &highlight);

// The Lernstand's chart of answers per day: the right ones and the wrong ones (hatched in
// wrongMark), blue and orange as the levels are, apart from each other in lightness, each at
// 3 : 1 or more against the background, as the axis and its text are.
struct TChartColours {
    QColor right, wrong, wrongMark, axis, text, focus;
    bool operator==(const TChartColours &) const = default;
};
TChartColours ChartColours(const QColor &background, const QColor &text, const QColor &highlight);

// Keeps `edit`'s own background one on which `text` reaches `minRatio`, now and whenever the
// application's palette changes.
void KeepBaseFor(QLineEdit *edit, const QColor &text, double minRatio);

// Sets the text of `widget`'s current item (a table's current cell) to black or white, whichever
// reads on the scheme's highlight: the styles' own may carry white text too light on it. Called
// again on a change of scheme; the palette is set only when it changes, as a new one repolishes.
void SetReadableHighlightedText(QWidget *widget);

} // namespace vel
