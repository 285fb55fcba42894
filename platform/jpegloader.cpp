#include "platform/jpegloader.h"

#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <csetjmp>
#include <cstdint>
#include <cstdio> // jpeglib.h expects FILE and size_t to be declared
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
#include <jerror.h>

namespace vel {
namespace {

// Limits for input from outside: the file is read whole, the picture is held whole as RGB888,
// and the picture and libjpeg's buffers together stay within kMaxDecodeBytes. Decoding touches
// all of that memory even where a file has no data for it, so the limits also bound the time.
constexpr qint64 kMaxFileBytes = qint64(64) << 20;
constexpr std::uint64_t kMaxPixels = std::uint64_t(16) << 20; // 48 MiB as RGB888
constexpr long kMaxDecodeBytes = long(64) << 20;

[[noreturn]] void Fail(const QString &message) { throw LoadError(message.toStdString()); }

[[noreturn]] void Fail(const QString &path, const QString &what)
{
    Fail(QStringLiteral("\"%1\": %2").arg(path, what));
}

// The user reads these in the error box, so the common reasons are given in German.
QString ErrnoText(int error)
{
    switch (error) {
    case ENOENT: return QStringLiteral("Datei nicht gefunden");
    case EACCES:
    case EPERM: return QStringLiteral("keine Leseberechtigung");
    case ELOOP: return QStringLiteral("zu viele symbolische Verknüpfungen");
    case ENOTDIR: return QStringLiteral("ein Teil des Pfads ist kein Ordner");
    case ENAMETOOLONG: return QStringLiteral("Name zu lang");
    case EIO: return QStringLiteral("Ein-/Ausgabefehler");
    default: return QString::fromLocal8Bit(std::generic_category().message(error));
    }
}

[[noreturn]] void FailOpen(const QString &path, int error)
{
    Fail(QStringLiteral("\"%1\" kann nicht geöffnet werden: %2").arg(path, ErrnoText(error)));
}

void RequireRegular(const QString &path, mode_t mode)
{
    if (S_ISDIR(mode))
        Fail(path, QStringLiteral("ist ein Ordner, keine Bilddatei"));
    if (!S_ISREG(mode))
        Fail(path, QStringLiteral("ist keine gewöhnliche Datei"));
}

class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() { ::close(fd_); }
    FdCloser(const FdCloser &) = delete;
    FdCloser &operator=(const FdCloser &) = delete;

private:
    int fd_;
};

QByteArray ReadRegularFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Checked before opening so that a device is never opened at all; O_NONBLOCK keeps a FIFO
    // swapped in afterwards from blocking the open, and fstat then catches it.
    if (::stat(name.constData(), &st) != 0)
        FailOpen(path, errno);
    RequireRegular(path, st.st_mode);

    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        FailOpen(path, errno);
    const FdCloser closer(fd);
    if (::fstat(fd, &st) != 0)
        FailOpen(path, errno);
    RequireRegular(path, st.st_mode);
    if (st.st_size > kMaxFileBytes)
        Fail(path, QStringLiteral("Datei zu groß (%1 Bytes, höchstens 64 MiB)").arg(qint64(st.st_size)));

    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(path, QStringLiteral("Lesefehler: %1").arg(ErrnoText(errno)));
        }
        if (n == 0)
            break; // shrunk since fstat: take what is there
        got += n;
    }
    data.truncate(got);
    return data;
}

// The frame header as found by walking the marker segments the way libjpeg does. libjpeg's header
// fields do not tell lossless or hierarchical frames apart, and builds differ in what they decode
// (libjpeg-turbo 2 decodes arithmetic coding, 3 lossless), so the frame type is judged here,
// before libjpeg sees the data.
struct Frame {
    int sof = 0;        // 0xC0..0xCF, 0 if none was found
    int precision = -1; // bits per sample, -1 if the segment is cut off
    bool dhp = false;   // a DHP marker, which only hierarchical files have
};

bool IsSof(int m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

Frame FindFrame(const unsigned char *p, qsizetype n)
{
    Frame frame;
    qsizetype i = 2; // after SOI
    while (i < n) {
        if (p[i] != 0xFF) { // stray bytes between segments, skipped as libjpeg does
            ++i;
            continue;
        }
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i >= n)
            break;
        const int m = p[i++];
        if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD7))
            continue; // no segment follows
        if (m == 0xD8 || m == 0xD9 || m == 0xDA)
            break; // SOI, EOI or SOS before any frame: libjpeg reports that
        if (m == 0xDE) {
            frame.dhp = true;
            break;
        }
        if (IsSof(m)) {
            frame.sof = m;
            if (i + 2 < n)
                frame.precision = p[i + 2];
            break;
        }
        if (i + 2 > n)
            break;
        const int length = p[i] << 8 | p[i + 1];
        if (length < 2)
            break;
        i += length;
    }
    return frame;
}

// Names the coding process of an SOF marker this program does not decode; empty for SOF0-SOF2.
QString RefusedProcess(int sof)
{
    if (sof <= 0xC2)
        return {};
    // Bit 0x08 means arithmetic coding, 0x04 differential (hierarchical) frames, the low two bits
    // the process; 0 there past SOF0 would be DHT, JPG or DAC, which are no frame headers.
    static const char *const kProcess[] = {"", "sequenziell", "progressiv", "verlustfrei"};
    QStringList words;
    if (sof & 0x08)
        words << QStringLiteral("arithmetisch kodiert");
    if (sof & 0x04)
        words << QStringLiteral("hierarchisch");
    words << QLatin1String(kProcess[sof & 0x03]);
    return words.join(QLatin1Char(' '));
}

struct ErrorManager {
    jpeg_error_mgr pub; // first, so that libjpeg's pointer to it leads back here
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnFatalError(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1); // back into Decode(); an exception must not cross libjpeg's C frames
}

// Warnings (corrupt data, premature end) must not reach stderr: a damaged picture either decodes
// or fails with an error of its own.
void OnEmitMessage(j_common_ptr, int) {}
void OnOutputMessage(j_common_ptr) {}

// Everything that changes after setjmp lives here, in the caller's frame, so longjmp leaves no
// indeterminate locals behind; the destructor releases libjpeg's memory on every path.
struct Decoder {
    jpeg_decompress_struct cinfo {};
    ErrorManager err {};
    QImage image;
    std::vector<JSAMPLE> cmykRow;
    QString refusal; // why the picture was refused after libjpeg read the header

    Decoder()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = OnFatalError;
        err.pub.emit_message = OnEmitMessage;
        err.pub.output_message = OnOutputMessage;
    }
    ~Decoder() { jpeg_destroy_decompress(&cinfo); } // harmless before jpeg_create_decompress
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;
};

// Adobe applications write CMYK inverted (0 means full ink), others plainly.
void CmykToRgb(const JSAMPLE *in, uchar *out, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[0] = uchar((c * k + 127) / 255);
        out[1] = uchar((m * k + 127) / 255);
        out[2] = uchar((y * k + 127) / 255);
    }
}

// Returns false if libjpeg gave up (its message is in d.err.message); d.refusal is set if the
// picture was refused after the header.
bool Decode(Decoder &d, const QByteArray &data)
{
    if (setjmp(d.err.jump))
        return false;
    jpeg_decompress_struct &cinfo = d.cinfo;
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxDecodeBytes;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);

    // FindFrame has refused these already; this holds should it ever read a header differently.
    if (cinfo.arith_code) {
        d.refusal = QStringLiteral("arithmetisch kodiertes JPEG wird nicht unterstützt");
        return true;
    }
    if (cinfo.data_precision != 8) {
        d.refusal = QStringLiteral("%1-Bit-Abtastwerte werden nicht unterstützt, nur 8-Bit").arg(cinfo.data_precision);
        return true;
    }
    if (std::uint64_t(cinfo.image_width) * cinfo.image_height > kMaxPixels) {
        d.refusal = QStringLiteral("Bild zu groß (%1 × %2 Pixel)").arg(cinfo.image_width).arg(cinfo.image_height);
        return true;
    }
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo.out_color_space = JCS_RGB;
        break;
    case JCS_CMYK:
    case JCS_YCCK: // libjpeg turns YCCK into CMYK, but CMYK into nothing else
        cinfo.out_color_space = JCS_CMYK;
        break;
    default:
        d.refusal = QStringLiteral("Farbraum nicht unterstützt (%1 Komponenten)").arg(cinfo.num_components);
        return true;
    }
    const bool cmyk = cinfo.out_color_space == JCS_CMYK;

    d.image = QImage(int(cinfo.image_width), int(cinfo.image_height), QImage::Format_RGB888);
    if (d.image.isNull()) {
        d.refusal = QStringLiteral("nicht genug Speicher für %1 × %2 Pixel").arg(cinfo.image_width).arg(cinfo.image_height);
        return true;
    }
    if (cmyk)
        d.cmykRow.resize(std::size_t(cinfo.image_width) * 4);
    // libjpeg gets what the picture leaves; it refuses to go beyond (it has no backing store).
    cinfo.mem->max_memory_to_use = kMaxDecodeBytes - long(d.image.sizeInBytes());

    // A progressive file is read to its end here; the scanlines below are its final state.
    jpeg_start_decompress(&cinfo);
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        uchar *line = d.image.scanLine(int(cinfo.output_scanline));
        JSAMPROW row = cmyk ? d.cmykRow.data() : line;
        // The memory source never suspends, a premature end reads as EOI, so each call gives a row.
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            d.refusal = QStringLiteral("Dekodieren bei Zeile %1 abgebrochen").arg(cinfo.output_scanline);
            return true;
        }
        if (cmyk)
            CmykToRgb(row, line, cinfo.output_width, inverted);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

QImage LoadPicture(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const char *jpeg : {"jpg", "jpeg", "jpe", "jfif"}) {
        if (suffix.compare(QLatin1String(jpeg), Qt::CaseInsensitive) == 0)
            return LoadJpeg(path);
    }
    Fail(path, QStringLiteral("unbekanntes Bildformat"));
}

QImage LoadJpeg(const QString &path) { return DecodeJpeg(ReadRegularFile(path), path); }

QImage DecodeJpeg(const QByteArray &data, const QString &path)
{
    if (data.isEmpty())
        return {};
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    if (data.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        Fail(path, QStringLiteral("keine JPEG-Datei"));

    const Frame frame = FindFrame(bytes, data.size());
    if (frame.dhp)
        Fail(path, QStringLiteral("hierarchisches JPEG wird nicht unterstützt"));
    const QString process = RefusedProcess(frame.sof);
    if (!process.isEmpty())
        Fail(path, QStringLiteral("JPEG (%1) wird nicht unterstützt").arg(process));
    if (frame.precision >= 0 && frame.precision != 8)
        Fail(path, QStringLiteral("%1-Bit-Abtastwerte werden nicht unterstützt, nur 8-Bit").arg(frame.precision));

    Decoder d;
    if (!Decode(d, data)) {
        const int code = d.err.pub.msg_code;
        if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY)
            Fail(path, QStringLiteral("Bild zu groß zum Dekodieren in %1 MiB (%2 × %3 Pixel)")
                           .arg(kMaxDecodeBytes >> 20).arg(d.cinfo.image_width).arg(d.cinfo.image_height));
        Fail(path, QStringLiteral("JPEG-Fehler: ") + QString::fromLocal8Bit(d.err.message));
    }
    if (!d.refusal.isEmpty())
        Fail(path, d.refusal);
    return std::move(d.image);
}

} // namespace vel
