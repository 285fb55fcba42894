#pragma once
// A state's flag drawn from the program's own vector drawing (flagdrawing.h), so that it is sharp
// at every scale and found from any working directory. It keeps
// the drawing's 5 : 3 and a thin frame, so that a white stripe stands apart from a light window.
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace vel {

class FlagView : public QWidget {
    Q_OBJECT
public:
    explicit FlagView(QWidget *parent = nullptr);

    // Flag n (1 to 16), 0 for none.
    void setFlag(int n);
    int flag() const { return flag_; }
    // Where the drawing lies inside the frame, in the widget's coordinates.
    QRectF flagRect() const;
    QSize sizeHint() const override { return {152, 92}; }


protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int flag_ = 0;
    // The drawing rendered once for a flag, a size and a scale: the window repaints it often, and
    // rendering the more detailed arms costs more than the rest of the window.
    QPixmap picture_;
    struct TPictureKey {
        int flag = 0;
        QSize size;
        qreal dpr = 0;
        bool operator==(const TPictureKey &) const = default;
    } pictureKey_;
};

} // namespace vel
