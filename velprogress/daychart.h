#pragma once
// The Lernstand's chart of the last days: one bar a day, the right answers below and the wrong
// ones stacked on them, hatched. The arrow keys (and the pointer) pick a day, whose answers and
// rate are told in a line of text (currentText) and to screen readers; the chart's own
// accessible name is the whole history as text (LearnHistoryText).
#include <QList>
#include <QWidget>

#include "velprogress/schedule.h"

namespace vel {

class Announcer;

class DayChart : public QWidget {
    Q_OBJECT
public:
    explicit DayChart(QWidget *parent = nullptr);

    // The days, the oldest first (LearnHistory); no day picked.
    void setDays(const QList<TLearnDay> &days);
    const QList<TLearnDay> &days() const { return days_; }

    // The day the keys are on, -1 for none.
    int focusedDay() const { return focused_; }
    void focusDay(int index);
    int hoveredDay() const { return hovered_; }
    // The picked day's text (LearnDayText): the hovered day's, else the focused day's; the whole
    // history's when none is picked.
    QString currentText() const;
    // Where a day's bar slot is drawn, in the chart's coordinates.
    QRect daySlot(int index) const;

    void setAnnouncer(Announcer *announcer) { announcer_ = announcer; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentTextChanged(const QString &text);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct TGeometry {
        QRectF plot;     // the bars' room
        qreal slot = 0;  // one day's width
        int scale = 1;   // answers at the plot's top
        int textHeight = 0;
    };
    TGeometry geometry() const;
    int dayAt(const QPoint &pos) const;
    void setHovered(int index);
    void currentChanged();

    QList<TLearnDay> days_;
    int focused_ = -1, hovered_ = -1;
    Announcer *announcer_ = nullptr;
};

} // namespace vel
