#pragma once
// Picture loading for the image cells: the format follows from the file-name extension,
// JPEG is decoded by libjpeg directly.
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace vel {

// Every loader failure; the message always names the file.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A decoded picture: `image` may be smaller than the file, `size` is always the file's own pixel
// size, which is what the cell's drawing rule works on. Both are empty for a zero-byte file.
struct Picture {
    QImage image;
    QSize size;
};

// Given the file's pixel size, the pixel size to decode to (clamped to 1 .. the file's size). An
// empty function decodes at the file's size.
using DecodeFit = std::function<QSize(QSize fileSize)>;

// Files with several scans (progressive, or sequential with one scan per component) are decoded
// through libjpeg's buffer of every DCT coefficient of the picture; such a file is refused where
// that buffer alone would pass this.
// 256 MiB hold a 4:2:0 picture of some 89 million pixels, a 4:4:4 one of 44 million.
inline constexpr std::uint64_t kMaxCoefficientBytes = std::uint64_t(256) << 20;

// The arithmetic decoder runs on through every block of a scan, also where the data have ended
// (it reads zeros there, and a flat part of a picture may well be coded in its last few bits), so
// its work follows the header, not the data: a file is refused where the samples its scans code
// (64 for each block of each scan's components, counted as the scan headers are read) pass this.
// 16 Mi samples: a 4:2:0 picture of 11 million pixels in one scan, of some 2.4 million with the
// scans of libjpeg's usual progression.
inline constexpr std::uint64_t kMaxArithmeticSamples = std::uint64_t(16) << 20;

// Loads the picture at `path`. The format is chosen from the extension, compared without regard
// to case; "jpg"/"jpeg"/"jpe"/"jfif" go to LoadJpeg. Throws LoadError (naming the file) on any
// failure. Safe to call from several threads at once.
Picture LoadPicture(const QString &path, const DecodeFit &fit);
// The same at the file's full size; a zero-byte file yields a null QImage.
QImage LoadPicture(const QString &path);

// Decodes a JPEG file into a QImage::Format_RGB888 image of fit(file size): baseline, extended
// sequential or progressive, Huffman or arithmetic coding (the latter where the installed libjpeg
// decodes it, as Debian's does), with 8-bit samples, greyscale, YCbCr, RGB, CMYK or YCCK. libjpeg
// scales by the smallest of its DCT scales that still covers the wanted size and gives fewer
// pixels than the file (else 8/8, so a picture at its own size is exactly libjpeg's full decoding),
// the rest is an area-averaging downscale row band by row band, so memory follows the wanted size.
// The file is read as a stream, up to its end-of-image marker. Where the data end (also inside a
// marker segment after the frame header), decoding stops: what the data reached is shown, the rest
// is grey. Refused: anything but a regular file, lossless and hierarchical files, other sample
// precisions, several-scan files over kMaxCoefficientBytes, arithmetic-coded ones over
// kMaxArithmeticSamples, and whatever the installed libjpeg cannot decode. A file without bytes yields an empty Picture.
Picture LoadJpeg(const QString &path, const DecodeFit &fit = {});

// LoadJpeg's decoding on bytes in memory; `path` is only named in messages.
Picture DecodeJpeg(const QByteArray &data, const QString &path, const DecodeFit &fit = {});

} // namespace vel
