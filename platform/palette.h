#pragma once
// Colours that stay readable whatever colour scheme the desktop has: the quiz fixes some colours
// (the evaluation line's text, the success field's background) and leaves the rest to the
// scheme, which may be dark. What is left open is chosen here by its contrast ratio, measured
// as WCAG 2 does.
#include <QColor>

class QLineEdit;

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

// Keeps `edit`'s own background one on which `text` reaches `minRatio`, now and whenever the
// application's palette changes.
void KeepBaseFor(QLineEdit *edit, const QColor &text, double minRatio);

} // namespace vel
