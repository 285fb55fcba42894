// libFuzzer entry for the JPEG decoder: the input is the content of a .jpg file, decoded as the
// picker's cells decode it (fitted into 200 × 100). Besides the sanitizers' findings, a result
// that breaks the loader's promises aborts; so does a full-size decoding that differs from plain
// libjpeg's wherever plain libjpeg reads the bytes without a single warning.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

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

// The oracle decodes the whole picture twice; beyond this many pixels an input would only be slow.
constexpr std::uint64_t kMaxOraclePixels = std::uint64_t(1) << 20;

struct Plain {
    jpeg_decompress_struct cinfo {};
    jpeg_error_mgr err {};
    std::jmp_buf jump;
    bool created = false;
    ~Plain()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

void PlainExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Plain *>(cinfo->client_data)->jump, 1); }
// The first warning ends it: such a picture is not compared, and a file whose data end early
// would otherwise be decoded through every row of its header's size.
void PlainWarning(j_common_ptr cinfo, int level)
{
    if (level < 0)
        PlainExit(cinfo);
}

// Plain libjpeg with its default settings (only block smoothing off, RGB out), as any program
// would call it. Returns false where it fails, warns, or the picture is not one for the oracle.
bool DecodePlain(Plain &p, const std::uint8_t *data, std::size_t size, std::vector<unsigned char> &pixels,
                 QSize &outSize)
{
    if (setjmp(p.jump))
        return false;
    p.cinfo.err = jpeg_std_error(&p.err);
    p.err.error_exit = PlainExit;
    p.err.emit_message = PlainWarning;
    p.cinfo.client_data = &p;
    jpeg_create_decompress(&p.cinfo);
    p.created = true;
    jpeg_mem_src(&p.cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&p.cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    if (p.cinfo.jpeg_color_space != JCS_GRAYSCALE && p.cinfo.jpeg_color_space != JCS_YCbCr
        && p.cinfo.jpeg_color_space != JCS_RGB)
        return false;
    if (std::uint64_t(p.cinfo.image_width) * p.cinfo.image_height > kMaxOraclePixels)
        return false;
    p.cinfo.out_color_space = JCS_RGB;
    p.cinfo.do_block_smoothing = FALSE;
    jpeg_start_decompress(&p.cinfo);
    const std::size_t stride = std::size_t(p.cinfo.output_width) * 3;
    pixels.resize(stride * p.cinfo.output_height);
    while (p.cinfo.output_scanline < p.cinfo.output_height) {
        JSAMPROW row = pixels.data() + stride * p.cinfo.output_scanline;
        if (jpeg_read_scanlines(&p.cinfo, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&p.cinfo);
    outSize = QSize(int(p.cinfo.output_width), int(p.cinfo.output_height));
    return true;
}

void CompareWithPlain(const std::uint8_t *data, std::size_t size, const QByteArray &bytes)
{
    std::vector<unsigned char> expected;
    QSize expectedSize;
    {
        Plain plain;
        if (!DecodePlain(plain, data, size, expected, expectedSize))
            return;
    }
    vel::Picture picture;
    try {
        picture = vel::DecodeJpeg(bytes, QStringLiteral("fuzz.jpg"));
    } catch (const vel::LoadError &e) {
        // The loader's one bound that libjpeg does not have (kMaxArithmeticSamples).
        if (std::strstr(e.what(), "arithmetisch kodiertes Bild zu groß"))
            return;
        std::fprintf(stderr, "%s\n", e.what());
        Broken("refused a file that plain libjpeg decodes without a warning");
    }
    const QImage &image = picture.image;
    if (image.size() != expectedSize || picture.size != expectedSize)
        Broken("a full-size picture of another size than plain libjpeg's");
    const std::size_t stride = std::size_t(expectedSize.width()) * 3;
    for (int y = 0; y < image.height(); ++y) {
        if (std::memcmp(image.constScanLine(y), expected.data() + stride * std::size_t(y), stride) != 0) {
            std::fprintf(stderr, "first differing row: %d of %d\n", y, image.height());
            Broken("a full-size picture that differs from plain libjpeg's");
        }
    }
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
    if (size > 0)
        CompareWithPlain(data, size, bytes);
    return 0;
}
