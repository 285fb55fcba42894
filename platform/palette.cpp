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

void KeepBaseFor(QLineEdit *edit, const QColor &text, double minRatio)
{
    ApplyBase(edit, text, minRatio);
    new BaseKeeper(edit, text, minRatio);
}

} // namespace vel
