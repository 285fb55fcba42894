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

// Decodes a JPEG file into a QImage::Format_RGB888 image: baseline, extended sequential or
// progressive Huffman coding with 8-bit samples, greyscale, YCbCr, RGB, CMYK or YCCK. A truncated
// file decodes as far as its data go (the rest comes out grey). Refused: anything but a regular
// file, files over 64 MiB, pictures over 16 Mi pixels or whose decoding needs more than 64 MiB
// (picture and libjpeg's buffers together: progressive files reach that at 6 to 13 Mi pixels),
// arithmetic coding, lossless and hierarchical files, other sample precisions. A zero-byte file
// yields a null QImage.
QImage LoadJpeg(const QString &path);

// LoadJpeg's decoding, on the file's bytes already read; `path` is only named in messages.
QImage DecodeJpeg(const QByteArray &data, const QString &path);

} // namespace vel
