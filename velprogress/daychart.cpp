/*
 * Draws one stacked bar per day and turns key, pointer and tooltip events into a day's text. Two
 * separate indexes into days_ hold the state, one for the keys and one for the pointer, with -1
 * for none; setDays resets both, since old indexes mean nothing in a new list. A change of either
 * index asks for a repaint and emits the current text, in which the pointer's day wins. Painting,
 * hit testing and tooltips all take their layout from geometry(), so a bar is hit where it is
 * drawn.
 */
#include "velprogress/daychart.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "platform/announcer.h"
#include "platform/palette.h"
#include "velprogress/progressdata.h"

namespace vel {

namespace {

// The number at the chart's top: `n` rounded up to half of its largest power of ten (7, 25,
// 90, 250), so that the highest bar nearly fills the chart.
int NiceCeiling(int n)
{
    int power = 1;
    // Comparing with n / 10 avoids overflowing power. For 23 the loop ends at 10, the step is 5,
    // and 23 is rounded up to 25.
    while (power <= n / 10)
        power *= 10;
    const int step = std::max(1, power / 2);
    // No answers at all still give 1, so paintEvent can divide by the scale.
    return std::max(1, (n + step - 1) / step * step);
}

// In pixels. geometry() reserves the margins with it and paintEvent places labels by it, so both
// must use the same value.
constexpr int cPad = 4;

} // namespace

DayChart::DayChart(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would come only while a button is held, and hovering would
    // pick nothing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DayChart::setDays(const QList<TLearnDay> &days)
{
    days_ = days;
    focused_ = hovered_ = -1;
    setAccessibleName(LearnHistoryText(days_));
    setAccessibleDescription(QStringLiteral("Pfeiltasten wählen einen Tag."));
    update();
    emit currentTextChanged(currentText());
}

void DayChart::focusDay(int index)
{
    // Needed before the clamp, whose upper bound would be -1, below its lower one.
    if (days_.isEmpty())
        return;
    index = std::clamp(index, 0, int(days_.size()) - 1);
    focused_ = index;
    setAccessibleDescription(LearnDayText(days_[focused_]));
    update();
    // While the pointer is on a day, the signal carries that day's text, although the announcer
    // below says the focused one.
    currentChanged();
    // Heard wherever the day is moved to, also when it stays at an end.
    if (announcer_ && hasFocus())
        announcer_->say(LearnDayText(days_[focused_]));
}

QString DayChart::currentText() const
{
    const int day = hovered_ >= 0 ? hovered_ : focused_;
    return day >= 0 && day < days_.size() ? LearnDayText(days_[day]) : LearnHistoryText(days_);
}

void DayChart::currentChanged() { emit currentTextChanged(currentText()); }

QSize DayChart::sizeHint() const
{
    const int line = fontMetrics().height();
    // Two text lines hold the key above and the dates below the bars. The width grows with the
    // days: 30 days ask for 30 * 14 + 40 = 460 pixels.
    return {std::max(420, int(days_.size()) * 14 + 40), 2 * line + 76};
}

QSize DayChart::minimumSizeHint() const
{
    const int line = fontMetrics().height();
    return {std::max(240, int(days_.size()) * 6 + 40), 2 * line + 50};
}

DayChart::TGeometry DayChart::geometry() const
{
    TGeometry g;
    int top = 0;
    for (const TLearnDay &d : days_)
        top = std::max(top, d.right + d.wrong);
    // The scale comes first, because the width of its label decides where the plot begins.
    g.scale = NiceCeiling(top);
    const QFontMetrics fm = fontMetrics();
    g.textHeight = fm.height();
    const int left = fm.horizontalAdvance(QString::number(g.scale)) + 2 * cPad;
    // The height left after the key, the date line and three pads. At least 1 pixel each way keeps
    // the slot width above zero, so dayAt can divide by it.
    g.plot = QRectF(left, g.textHeight + cPad, std::max(1, width() - left - cPad),
                    std::max(1, height() - 2 * g.textHeight - 3 * cPad));
    g.slot = days_.isEmpty() ? g.plot.width() : g.plot.width() / qreal(days_.size());
    return g;
}

QRect DayChart::daySlot(int index) const
{
    const TGeometry g = geometry();
    // Rounded outwards to whole pixels, so neighbours may share a column: a slot from 42.2 to 54.4
    // becomes 42 to 55, and the next begins at 54.
    return QRectF(g.plot.left() + index * g.slot, g.plot.top(), g.slot, g.plot.height()).toAlignedRect();
}

int DayChart::dayAt(const QPoint &pos) const
{
    const TGeometry g = geometry();
    // Any height within the widget counts, so a day with a low bar or none can still be pointed
    // at.
    if (days_.isEmpty() || pos.x() < g.plot.left() || pos.x() >= g.plot.right() || pos.y() < 0 || pos.y() > height())
        return -1;
    // With the plot at 30 and slots of 12.2, x = 55 gives 25 / 12.2, so day 2. The clamp catches
    // rounding at the right edge.
    return std::clamp(int((pos.x() - g.plot.left()) / g.slot), 0, int(days_.size()) - 1);
}

void DayChart::setHovered(int index)
{
    // Moves within one slot end here, without a repaint or a signal.
    if (index == hovered_)
        return;
    hovered_ = index;
    update();
    currentChanged();
}

bool DayChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int day = dayAt(help->pos());
        if (day >= 0)
            QToolTip::showText(help->globalPos(), LearnDayText(days_[day]), this, daySlot(day));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void DayChart::keyPressEvent(QKeyEvent *event)
{
    const int last = int(days_.size()) - 1;
    const int from = focused_ >= 0 ? focused_ : last;
    switch (event->key()) {
    // With no day focused yet, either arrow lands on the last day instead of stepping from it.
    case Qt::Key_Left: focusDay(focused_ >= 0 ? from - 1 : last); break;
    case Qt::Key_Right: focusDay(focused_ >= 0 ? from + 1 : last); break;
    case Qt::Key_Home: focusDay(0); break;
    case Qt::Key_End: focusDay(last); break;
    default: QWidget::keyPressEvent(event); return;
    }
    // Accepted even at either end, so the key does not go on to the parent widget.
    event->accept();
}

void DayChart::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(dayAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void DayChart::leaveEvent(QEvent *event)
{
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void DayChart::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The keys start on today, which screen readers hear as the description.
    if (focused_ < 0 && !days_.isEmpty()) {
        // Set directly, as focusDay would also make the announcer speak.
        focused_ = int(days_.size()) - 1;
        setAccessibleDescription(LearnDayText(days_[focused_]));
        currentChanged();
    }
    update();
}

void DayChart::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // The focused day is kept for the next time; just its frame goes.
    update();
}

void DayChart::paintEvent(QPaintEvent *)
{
    const QPalette pal = palette();
    const TChartColours c = ChartColours(pal.color(QPalette::Window), pal.color(QPalette::WindowText),
                                         pal.color(QPalette::Highlight));
    const TGeometry g = geometry();
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();

    // The key: which colour is which, as the bars draw them.
    const auto swatch = [&](const QRect &r, bool right) {
        p.fillRect(r, right ? c.right : c.wrong);
        if (!right) {
            p.save();
            // Lets the hatching scale with the painter's transform; save and restore keep the hint
            // from later drawing.
            p.setRenderHint(QPainter::NonCosmeticBrushPatterns);
            p.fillRect(r, QBrush(c.wrongMark, Qt::BDiagPattern));
            p.restore();
        }
        p.setPen(c.axis);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    const QString rightText = QStringLiteral("richtig"), wrongText = QStringLiteral("falsch");
    const int box = fm.ascent();
    // The key is laid out from the right edge leftwards, each text measured before its box is
    // placed.
    int x = width() - cPad - fm.horizontalAdvance(wrongText);
    p.setPen(c.text);
    p.drawText(x, fm.ascent(), wrongText);
    x -= box + cPad;
    swatch(QRect(x, (fm.height() - box) / 2, box, box), false);
    x -= 3 * cPad + fm.horizontalAdvance(rightText);
    // Set again because swatch leaves the axis pen behind.
    p.setPen(c.text);
    p.drawText(x, fm.ascent(), rightText);
    x -= box + cPad;
    swatch(QRect(x, (fm.height() - box) / 2, box, box), true);

    // The scale: its top and the base line.
    p.setPen(c.text);
    const QRectF &plot = g.plot;
    p.drawText(QRectF(0, plot.top() - fm.height() / 2.0, plot.left() - cPad, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(g.scale));
    p.drawText(QRectF(0, plot.bottom() - fm.height() / 2.0, plot.left() - cPad, fm.height()),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));
    QPen dotted(c.axis, 1, Qt::DotLine);
    p.setPen(dotted);
    p.drawLine(QPointF(plot.left(), plot.top() + 0.5), QPointF(plot.right(), plot.top() + 0.5));

    // The bars.
    const qreal gap = g.slot >= 6 ? std::max(1.0, g.slot / 5) : 0;
    for (int i = 0; i < days_.size(); ++i) {
        const TLearnDay &d = days_[i];
        const qreal left = plot.left() + i * g.slot + gap / 2, w = g.slot - gap;
        // With a height of 200 and a scale of 25, 18 right and 5 wrong answers make 144 and 40
        // pixels.
        const qreal rightH = plot.height() * d.right / g.scale, wrongH = plot.height() * d.wrong / g.scale;
        const QRectF rightBar(left, plot.bottom() - rightH, w, rightH);
        const QRectF wrongBar(left, rightBar.top() - wrongH, w, wrongH);
        if (d.right > 0)
            p.fillRect(rightBar, c.right);
        if (d.wrong > 0) {
            p.fillRect(wrongBar, c.wrong);
            p.save();
            p.setRenderHint(QPainter::NonCosmeticBrushPatterns);
            p.fillRect(wrongBar, QBrush(c.wrongMark, Qt::BDiagPattern));
            p.restore();
        }
    }
    // Drawn after the bars and just below their feet, so they do not cover it.
    p.setPen(QPen(c.axis, 1));
    p.drawLine(QPointF(plot.left(), plot.bottom() + 0.5), QPointF(plot.right(), plot.bottom() + 0.5));

    // The first day and today beneath.
    if (!days_.isEmpty()) {
        p.setPen(c.text);
        const QRectF below(plot.left(), plot.bottom() + cPad, plot.width(), fm.height());
        p.drawText(below, Qt::AlignLeft | Qt::AlignVCenter, days_.front().date.toString(QStringLiteral("dd.MM.")));
        // Written whatever the last entry's date is, so the list has to end with today.
        p.drawText(below, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("heute"));
    }

    // The picked days: the pointer's thin and dashed, the keys' strong, seen on any bar.
    if (hovered_ >= 0 && hovered_ != focused_) {
        QPen pen(c.axis, 1, Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(daySlot(hovered_).adjusted(0, 0, -1, -1));
    }
    if (hasFocus() && focused_ >= 0) {
        p.setPen(QPen(c.focus, 2));
        p.setBrush(Qt::NoBrush);
        // The 2 pixel pen straddles its line, so moving in by 1 keeps the frame inside the slot.
        p.drawRect(QRectF(daySlot(focused_)).adjusted(1, 1, -1, -1));
    }
}

} // namespace vel
