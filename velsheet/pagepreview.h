#pragma once
// A page of a worksheet as it will be printed, scaled to the room it has: the window's preview.
// Painted by the same code as the printed page, at the screen's pixels.
#include <QImage>
#include <QWidget>

#include "velsheet/sheetpages.h"

namespace vel {

class PagePreview : public QWidget {
    Q_OBJECT
public:
    explicit PagePreview(QWidget *parent = nullptr);

    // The sheet (or its key) to show.
    void setPage(const sheet::TSheetSpec &spec, bool key);
    const sheet::TSheetSpec &spec() const { return spec_; }
    bool key() const { return key_; }
    // Where the page is drawn, in the widget's coordinates.
    QRectF pageRect() const;

    QSize sizeHint() const override { return {300, 424}; }
    QSize minimumSizeHint() const override { return {140, 198}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    sheet::TSheetSpec spec_;
    bool key_ = false;
    bool shown_ = false;
    // The page drawn once for a spec, a size and a scale: painting a map page costs milliseconds,
    // and the window repaints for every focus change.
    QImage picture_;
    struct TPictureKey {
        sheet::TSheetSpec spec;
        bool key = false;
        QSize size;
        bool operator==(const TPictureKey &) const = default;
    } pictureKey_;
};

} // namespace vel
