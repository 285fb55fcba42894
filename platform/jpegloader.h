#pragma once
// Picture loading for the image cells: the format follows from the file-name extension,
// JPEG is decoded by libjpeg directly.
#include <QImage>
#include <QString>
#include <stdexcept>

namespace vel {

// Every loader failure; the message always names the file.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads the picture at `path`. The format is chosen from the extension, compared without regard
// to case; "jpg"/"jpeg"/"jpe"/"jfif" go to LoadJpeg. A zero-byte file yields a null QImage.
// Throws LoadError (naming the file) on any failure.
QImage LoadPicture(const QString &path);

// Decodes a JPEG file into a QImage::Format_RGB888 image.
QImage LoadJpeg(const QString &path);

} // namespace vel
