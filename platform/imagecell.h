#pragma once
// A picture cell: draws its picture from the top-left corner, scaled down to fit when it is larger
// than the cell, and scaled up to touch the cell's width or height while the stretch mode is on.
// A click anywhere inside the cell is reported, and so is Space while the cell has the keyboard
// focus; screen readers see a selectable item whose press action is that click.
#include <QImage>
#include <QRect>
#include <QWidget>

namespace vel {

// The rectangle a picture of `picture` size is drawn in, inside a cell of `cell` size.
QRect CellDrawRect(QSize picture, QSize cell, bool stretch);

class ImageCell : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch)
public:
    explicit ImageCell(QWidget *parent = nullptr);

    // Loads the picture from a file; on failure the cell keeps its previous picture and the
    // loader's error propagates.
    void loadFromFile(const QString &path);
    void setPicture(const QImage &picture);
    const QImage &picture() const { return picture_; }

    bool stretch() const { return stretch_; }
    void setStretch(bool on);

    // The rectangle the current picture is drawn in.
    QRect drawRect() const { return CellDrawRect(picture_.size(), size(), stretch_); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage picture_;
    bool stretch_ = false;
    bool pressed_ = false;
};

} // namespace vel
