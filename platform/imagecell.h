#pragma once
// A picture cell: draws its picture from the top-left corner, scaled down to fit when it is larger
// than the cell, and scaled up to touch the cell's width or height while the stretch mode is on.
// A click anywhere inside the cell is reported, and so is Space while the cell has the keyboard
// focus; screen readers see a selectable item whose press action is that click.
#include <QImage>
#include <QRect>
#include <QWidget>

#include "platform/jpegloader.h"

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
    // Decodes a file at the resolution a cell of `cell` size needs on a screen of `dpr`; safe on
    // any thread. Throws the loader's error. Where `dpr` is above 1 and the file has a readable
    // twin of twice its resolution (highResolutionName), the picture is the twin's, at the
    // file's size for the drawing rule; the file itself is still read and its faults thrown.
    static Picture decode(const QString &path, QSize cell, qreal dpr);
    // The name of a file's twin of twice the resolution: flags/3.jpg gives flags/3@2x.jpg.
    static QString highResolutionName(const QString &path);
    void setPicture(const QImage &picture);
    // A decoded picture, drawn by the rule on its file's size.
    void setPicture(Picture picture);
    // What the cell holds, perhaps at less than the file's resolution.
    const QImage &picture() const { return picture_; }
    // The size the drawing rule works on: the file's.
    QSize pictureSize() const { return pictureSize_; }

    bool stretch() const { return stretch_; }
    void setStretch(bool on);
    // The focus mark is drawn only while this is on: its window turns it on while the keyboard is
    // in use, as desktops show focus cues, and not for a mouse user.
    bool focusMarkShown() const { return focusMarkShown_; }
    void setFocusMarkShown(bool on);

    // The rectangle the current picture is drawn in.
    QRect drawRect() const { return CellDrawRect(pictureSize_, size(), stretch_); }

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
    QSize pictureSize_;
    bool stretch_ = false;
    bool pressed_ = false;
    bool focusMarkShown_ = false;
};

} // namespace vel
