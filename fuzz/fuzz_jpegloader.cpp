// libFuzzer entry for the JPEG decoder: the input is the content of a .jpg file, decoded as the
// picker's cells decode it (fitted into 200 × 100). Besides the sanitizers' findings, a result
// that breaks the loader's promises aborts.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/jpegloader.h"

namespace {

[[noreturn]] void Broken(const char *what)
{
    std::fprintf(stderr, "loader broke its promise: %s\n", what);
    std::abort();
}

// The cell's fit: a picture larger than 200 × 100 proportionally into it, a smaller one whole.
QSize CellFit(QSize file)
{
    if (file.width() <= 200 && file.height() <= 100)
        return file;
    return file.scaled(200, 100, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // No copy: ASan then catches a read one byte past the input.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const vel::Picture picture = vel::DecodeJpeg(bytes, QStringLiteral("fuzz.jpg"), CellFit);
        const QImage &image = picture.image;
        if (image.isNull() != (size == 0))
            Broken("a null picture from non-empty data, or a picture from nothing");
        if (!image.isNull()) {
            if (image.format() != QImage::Format_RGB888)
                Broken("a picture not in RGB888");
            const QSize want = CellFit(picture.size);
            if (image.size() != want.boundedTo(picture.size))
                Broken("a picture not of the size asked for");
            // Every row was written: reading the last pixel lets ASan see a short buffer.
            const uchar *last = image.constScanLine(image.height() - 1) + 3 * (image.width() - 1);
            volatile uchar sink = last[0] ^ last[1] ^ last[2];
            (void)sink;
        }
    } catch (const vel::LoadError &e) {
        if (!std::strstr(e.what(), "fuzz.jpg"))
            Broken("an error message that does not name the file");
    }
    return 0;
}
