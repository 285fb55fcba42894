#include "platform/imagecell.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/accessible.h"

namespace vel {

QRect CellDrawRect(QSize picture, QSize cell, bool stretch)
{
    const int pw = picture.width(), ph = picture.height();
    const int cw = cell.width(), ch = cell.height();
    if (pw <= 0 || ph <= 0)
        return {};
    if (stretch || pw > cw || ph > ch) {
        // Integer arithmetic in 64 bits: a large picture must not overflow the products.
        long long w = cw;
        long long h = static_cast<long long>(ph) * w / pw;
        if (h > ch) {
            h = ch;
            w = static_cast<long long>(pw) * h / ph;
        }
        return QRect(0, 0, static_cast<int>(w), static_cast<int>(h));
    }
    return QRect(0, 0, pw, ph);
}

namespace {

// What assistive technology sees of a cell: a selectable item, selected while it carries the
// selection mark, whose press action selects it as a click does.
class ImageCellAccessible : public QAccessibleWidget {
public:
    explicit ImageCellAccessible(ImageCell *cell) : QAccessibleWidget(cell, QAccessible::ListItem) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = cell()->stretch();
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction()) {
            if (cell()->isEnabled())
                emit cell()->clicked();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    ImageCell *cell() const { return static_cast<ImageCell *>(widget()); }
};

} // namespace

ImageCell::ImageCell(QWidget *parent) : QWidget(parent)
{
    InstallAccessibleOnce<ImageCellAccessible, ImageCell>();
    // Reached with Tab and the picker's arrow keys, so that a flag can be picked without a mouse.
    setFocusPolicy(Qt::StrongFocus);
}

void ImageCell::loadFromFile(const QString &path)
{
    // Decode first, so that a failure leaves the old picture in place.
    setPicture(decode(path, size(), devicePixelRatioF()));
}

namespace {

// The device pixels a picture whose drawing rule works on `logical` needs at most in a cell of
// `cell` size: the largest it is ever drawn is with the stretch mark on (the same as off for a
// picture larger than the cell).
QSize DevicePixelsFor(QSize logical, QSize cell, qreal dpr)
{
    const QRect drawn = CellDrawRect(logical, cell, true);
    return QSize(int(std::ceil(drawn.width() * dpr)), int(std::ceil(drawn.height() * dpr)));
}

} // namespace

QString ImageCell::highResolutionName(const QString &path)
{
    // Qt's naming for pictures of twice the resolution: "@2x" before the extension.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (dot <= separator + 1)
        return path + QLatin1String("@2x");
    return path.left(dot) + QLatin1String("@2x") + path.mid(dot);
}

Picture ImageCell::decode(const QString &path, QSize cell, qreal dpr)
{
    const auto ownFit = [cell, dpr](QSize file) { return DevicePixelsFor(file, cell, dpr).boundedTo(file); };
    if (dpr <= 1)
        return LoadPicture(path, ownFit);
    // On a screen of more pixels than the picture, its @2x file is drawn where there is one: two
    // of its pixels to one of the picture's, decoded (at most) at what the cell shows of it.
    Picture sharp;
    try {
        sharp = LoadPicture(highResolutionName(path), [cell, dpr](QSize file) {
            return DevicePixelsFor(file / 2, cell, dpr).boundedTo(file);
        });
    } catch (const LoadError &) {
        // Missing or broken: the picture itself serves, as on any screen.
    }
    if (sharp.image.isNull())
        return LoadPicture(path, ownFit);
    // The picture itself still decides: it is read to its end, so that its faults are reported
    // as on any screen, and its size is the one the drawing rule works on. Only its pixels are
    // not wanted, so libjpeg's smallest scale does.
    Picture own = LoadPicture(path, [](QSize) { return QSize(1, 1); });
    if (own.size.isEmpty())
        return own;
    return Picture{std::move(sharp.image), own.size};
}

void ImageCell::setPicture(const QImage &picture)
{
    setPicture(Picture{picture, picture.size()});
}

void ImageCell::setPicture(Picture picture)
{
    picture_ = std::move(picture.image);
    pictureSize_ = picture.size;
    update();
}

void ImageCell::setStretch(bool on)
{
    if (stretch_ == on)
        return;
    stretch_ = on;
    update();
    // The stretch is the selection mark: screen readers learn of it as the selected state.
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void ImageCell::setFocusMarkShown(bool on)
{
    if (focusMarkShown_ == on)
        return;
    focusMarkShown_ = on;
    if (hasFocus())
        update();
}

void ImageCell::paintEvent(QPaintEvent *)
{
    const QRect r = drawRect();
    QPainter painter(this);
    if (!r.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A picture decoded below the file's resolution is drawn into the rectangle the file's
        // size gives; at one device pixel per pixel that is a plain copy.
        if (r.size() == picture_.size())
            painter.drawImage(r.topLeft(), picture_);
        else
            painter.drawImage(QRectF(r), picture_);
    }
    // The stretch alone is a small change on a small picture: frame the marked cell as well.
    if (stretch_) {
        QPen pen(palette().color(QPalette::Highlight), 3);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }
    // The keyboard focus: a dashed black-and-white line inside the selection frame, so that both
    // marks show at once and the focus stands out on light and dark pictures alike.
    if (hasFocus() && focusMarkShown_) {
        const QRectF focus = QRectF(rect()).adjusted(6.5, 6.5, -6.5, -6.5);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawRect(focus);
        QPen dashes(Qt::black, 2, Qt::CustomDashLine);
        dashes.setDashPattern({2, 2});
        painter.setPen(dashes);
        painter.drawRect(focus);
    }
}

void ImageCell::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        emit clicked();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ImageCell::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void ImageCell::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void ImageCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    event->accept();
}

void ImageCell::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (event->button() == Qt::LeftButton && wasPressed && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}

} // namespace vel
