#pragma once
// The key to the Lernstand map: a swatch of each level, filled and patterned as the map fills
// its states (PaintFill), with the level's name and how many states stand at it, "sicher" first.
// Screen readers read it as one line (LearnLegend).
#include <QWidget>
#include <array>

#include "velmap/mapmarks.h"

namespace vel {

class LevelLegend : public QWidget {
    Q_OBJECT
public:
    explicit LevelLegend(QWidget *parent = nullptr);

    // The counts in the order of cLevelFills; `text` as screen readers hear it.
    void setCounts(const std::array<int, cLevels> &counts, const QString &text);
    const std::array<int, cLevels> &counts() const { return counts_; }
    // A level's entry as written: "sicher 5".
    QString entryText(int level) const;
    // Where a level's swatch is drawn (level as in cLevelFills).
    QRect swatchRect(int level) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The entries' places for a width: one row, or two of two where one does not fit.
    struct TEntry {
        QRect swatch;
        QPoint text;
    };
    std::array<TEntry, cLevels> place(int width, int *height = nullptr) const;

    std::array<int, cLevels> counts_{};
};

} // namespace vel
