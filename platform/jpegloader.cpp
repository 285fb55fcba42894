#include "platform/jpegloader.h"

#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio> // jpeglib.h expects FILE and size_t to be declared
#include <cstring>
#include <memory>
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

// The read buffer holds the largest marker segment (2 + 65535 bytes) whole with room to spare:
// segments reach libjpeg only complete, so that a file cut inside one ends like a file cut between
// two (see Source).
constexpr std::size_t kBufferBytes = std::size_t(128) << 10;
// libjpeg's own allocations: the coefficient buffer of a several-scan file plus its working
// buffers, which follow the decoded (scaled) width.
constexpr long kMaxLibjpegBytes = long(kMaxCoefficientBytes) + (long(64) << 20);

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
    case EISDIR: return QStringLiteral("ist ein Ordner");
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

// Opens a regular file for reading; never a device, FIFO, socket or directory, never blocking.
int OpenRegularFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Checked before opening so that a device is never opened at all; O_NONBLOCK keeps a FIFO
    // swapped in afterwards from blocking the open, and fstat then catches it. The size stat
    // reports is not used: files under /proc report 0 and have content.
    if (::stat(name.constData(), &st) != 0)
        FailOpen(path, errno);
    RequireRegular(path, st.st_mode);

    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        FailOpen(path, errno);
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        FailOpen(path, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        RequireRegular(path, st.st_mode);
    }
    return fd;
}

// Where the bytes come from: a file descriptor or memory.
struct Input {
    int fd = -1;
    const unsigned char *memory = nullptr;
    std::size_t memoryLeft = 0;

    // Bytes read into `to`, 0 at the end, -1 with errno on an error.
    long read(unsigned char *to, std::size_t n)
    {
        if (fd < 0) {
            n = std::min(n, memoryLeft);
            std::memcpy(to, memory, n);
            memory += n;
            memoryLeft -= n;
            return long(n);
        }
        for (;;) {
            const ssize_t got = ::read(fd, to, n);
            if (got >= 0 || errno != EINTR)
                return long(got);
        }
    }
};

bool IsSof(int m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// The frame header as found by walking the marker segments the way libjpeg does. libjpeg's header
// fields do not tell lossless or hierarchical frames apart, and builds differ in what they decode
// (libjpeg-turbo 3 decodes lossless files, which this loader's scaling cannot take), so those are
// judged here, before libjpeg sees the frame header. Arithmetic coding is left to libjpeg, which
// reports it where it was built without that decoder.
struct Frame {
    int sof = 0;        // 0xC0..0xCF, 0 if none was found
    int precision = -1; // bits per sample
    int width = 0, height = 0, components = 0;
    bool dhp = false;   // a DHP marker, which only hierarchical files have
};

// Walks the stream as it is read and tells how much of the buffer libjpeg may have: everything
// but a marker segment not yet whole (or a trailing run of 0xFF that may begin a marker).
class MarkerWalk {
public:
    Frame frame;
    bool frameWhole = false; // the frame header has been read complete
    bool scanSeen = false;   // a whole SOS segment has been passed
    bool judged = false;     // the first frame-related marker was seen

    // Scans from where it stopped up to `n`; returns the end of what may be handed on.
    std::size_t scan(const unsigned char *p, std::size_t n)
    {
        while (pos_ < n && !done_) {
            if (p[pos_] != 0xFF) { // entropy-coded data, or stray bytes libjpeg skips
                ++pos_;
                continue;
            }
            std::size_t i = pos_;
            while (i < n && p[i] == 0xFF)
                ++i;
            if (i >= n)
                return pos_; // the marker code is still to come
            const int m = p[i];
            if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
                pos_ = i + 1; // stuffed byte, TEM, RSTn, SOI: no segment follows
                continue;
            }
            if (m == 0xD9) {
                done_ = true; // libjpeg reads no further than the end-of-image marker
                break;
            }
            if (i + 3 > n)
                return pos_;
            const std::size_t length = std::size_t(p[i + 1]) << 8 | p[i + 2];
            if (length < 2) { // libjpeg judges a bogus length itself
                pos_ = i + 3;
                continue;
            }
            if (i + 1 + length > n)
                return pos_; // hold the segment back until it is whole
            inspect(m, p + i + 3, length - 2);
            pos_ = i + 1 + length;
        }
        return done_ ? n : pos_;
    }

    // The buffer dropped its first `n` bytes.
    void shift(std::size_t n) { pos_ = n <= pos_ ? pos_ - n : 0; }
    void start(std::size_t at) { pos_ = at; }

private:
    void inspect(int m, const unsigned char *payload, std::size_t length)
    {
        if (m == 0xDA)
            scanSeen = true;
        if (judged)
            return;
        if (m == 0xDE) {
            frame.dhp = true;
            judged = true;
        } else if (IsSof(m)) {
            frame.sof = m;
            if (length >= 6) {
                frame.precision = payload[0];
                frame.height = payload[1] << 8 | payload[2];
                frame.width = payload[3] << 8 | payload[4];
                frame.components = payload[5];
            }
            frameWhole = true;
            judged = true;
        } else if (m == 0xDA) {
            judged = true; // SOS before any frame: libjpeg reports that
        }
    }

    std::size_t pos_ = 0;
    bool done_ = false;
};

// Names the coding process of an SOF marker this program does not decode; empty for SOF0-SOF2
// and their arithmetic-coded counterparts SOF9 and SOF10.
QString RefusedProcess(int sof)
{
    if (sof <= 0xC2 || sof == 0xC9 || sof == 0xCA)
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

// Why a frame is refused before libjpeg reads it; empty if it is not.
QString FrameRefusal(const Frame &frame)
{
    if (frame.dhp)
        return QStringLiteral("hierarchisches JPEG wird nicht unterstützt");
    const QString process = RefusedProcess(frame.sof);
    if (!process.isEmpty())
        return QStringLiteral("JPEG (%1) wird nicht unterstützt").arg(process);
    if (frame.precision >= 0 && frame.precision != 8)
        return QStringLiteral("%1-Bit-Abtastwerte werden nicht unterstützt, nur 8-Bit").arg(frame.precision);
    return {};
}

// libjpeg's source manager over Input, through a bounded buffer. A marker segment is handed on
// only whole; where the input ends, what is held back is dropped and libjpeg reads an end-of-image
// marker instead, as its own sources do at a premature end. So a file cut inside a later
// Huffman table or scan header reads like one cut between segments, and ends cleanly.
struct Source {
    jpeg_source_mgr pub {}; // first, so that libjpeg's pointer to it leads back here
    Input input;
    std::unique_ptr<unsigned char[]> buffer{new unsigned char[kBufferBytes]};
    std::size_t length = 0; // bytes in the buffer
    std::size_t handed = 0; // of which libjpeg has the first `handed`
    std::uint64_t handedBefore = 0; // bytes handed over in earlier fills
    std::uint64_t total = 0; // bytes read
    MarkerWalk walk;
    bool ended = false;     // the input has no more bytes
    bool madeUpEnd = false; // libjpeg was given the end-of-image marker of a cut-off file
    int readError = 0;      // errno of a failed read
    QString refusal;        // a frame refused as it went by

    // Reads once more; false at the end of the input.
    bool readMore(j_common_ptr cinfo)
    {
        const long got = input.read(buffer.get() + length, kBufferBytes - length);
        if (got < 0) {
            readError = errno;
            ERREXIT(cinfo, JERR_FILE_READ);
        }
        if (got == 0) {
            ended = true;
            return false;
        }
        length += std::size_t(got);
        total += std::uint64_t(got);
        return true;
    }

    // Before libjpeg starts: at least the two bytes that tell a JPEG file.
    void prime()
    {
        while (length < 2 && !ended) {
            const long got = input.read(buffer.get() + length, kBufferBytes - length);
            if (got < 0 && errno != EINTR) {
                readError = errno;
                return;
            }
            if (got == 0)
                ended = true;
            if (got > 0) {
                length += std::size_t(got);
                total += std::uint64_t(got);
            }
        }
        walk.start(2);
    }

    static void Init(j_decompress_ptr) {}
    static void Term(j_decompress_ptr) {}

    static boolean Fill(j_decompress_ptr cinfo)
    {
        auto *s = reinterpret_cast<Source *>(cinfo->src);
        // libjpeg has used up what it was handed: drop that, keep what was held back.
        s->handedBefore += s->handed;
        std::memmove(s->buffer.get(), s->buffer.get() + s->handed, s->length - s->handed);
        s->length -= s->handed;
        s->walk.shift(s->handed);
        s->handed = 0;
        for (;;) {
            std::size_t ready = s->walk.scan(s->buffer.get(), s->length);
            if (s->walk.judged && s->refusal.isEmpty())
                s->refusal = FrameRefusal(s->walk.frame);
            if (!s->refusal.isEmpty())
                ERREXIT(cinfo, JERR_SOF_UNSUPPORTED); // Decode() reports the refusal instead
            if (ready == 0 && s->length == kBufferBytes)
                ready = s->length; // cannot happen with whole segments; never stall
            if (ready > 0) {
                s->handed = ready;
                s->pub.next_input_byte = s->buffer.get();
                s->pub.bytes_in_buffer = ready;
                return TRUE;
            }
            if (s->ended || !s->readMore(reinterpret_cast<j_common_ptr>(cinfo))) {
                static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
                s->length = 0; // a cut-off segment is dropped
                s->walk.start(0);
                s->madeUpEnd = true;
                s->pub.next_input_byte = kEnd;
                s->pub.bytes_in_buffer = 2;
                WARNMS(cinfo, JWRN_JPEG_EOF);
                return TRUE;
            }
        }
    }

    static void Skip(j_decompress_ptr cinfo, long n)
    {
        jpeg_source_mgr *src = cinfo->src;
        if (n <= 0)
            return;
        while (n > long(src->bytes_in_buffer)) {
            n -= long(src->bytes_in_buffer);
            src->bytes_in_buffer = 0;
            Fill(cinfo); // always gives bytes, a made-up end marker at the latest
        }
        src->next_input_byte += n;
        src->bytes_in_buffer -= std::size_t(n);
    }

    // How far libjpeg has read into the file's bytes (a made-up end marker does not count).
    std::uint64_t position() const { return handedBefore + (handed - std::min(handed, pub.bytes_in_buffer)); }

    Source()
    {
        pub.init_source = Init;
        pub.fill_input_buffer = Fill;
        pub.skip_input_data = Skip;
        pub.resync_to_restart = jpeg_resync_to_restart;
        pub.term_source = Term;
    }
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;
};

struct ErrorManager {
    jpeg_error_mgr pub; // first, so that libjpeg's pointer to it leads back here
    std::jmp_buf jump;
    bool ranOut = false; // a scan's decoder has run out of data
};

void OnFatalError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1); // back into Decode(); an
    // exception must not cross libjpeg's C frames
}

// Warnings (corrupt data, premature end) must not reach stderr: a damaged picture either decodes
// or fails with an error of its own. One of them is noted: the entropy decoder needed bits where
// a marker stands, so the scan's data have ended (at the input's end, the made-up end marker).
// A restart marker ends only the restart interval where the file declares restarts.
void OnEmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0 || cinfo->err->msg_code != JWRN_HIT_MARKER || cinfo->is_decompressor == FALSE)
        return;
    const auto *d = reinterpret_cast<j_decompress_ptr>(cinfo);
    const int m = d->unread_marker;
    if (m >= 0xD0 && m <= 0xD7 && d->restart_interval != 0)
        return;
    reinterpret_cast<ErrorManager *>(cinfo->err)->ranOut = true;
}
void OnOutputMessage(j_common_ptr) {}

// German for libjpeg's fatal errors that a damaged or unusual file can cause; the rest are errors
// in how the library is called, told by a general text with libjpeg's code.
QString LibjpegText(const jpeg_error_mgr &err)
{
    const int *p = err.msg_parm.i;
    const auto hex = [](int v) { return QStringLiteral("0x%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')); };
    switch (err.msg_code) {
    case JERR_ARITH_NOTIMPL: return QStringLiteral("arithmetische Kodierung wird nicht unterstützt");
    case JERR_BAD_COMPONENT_ID: return QStringLiteral("ungültige Komponentennummer %1 im Scan-Kopf").arg(p[0]);
    case JERR_BAD_DCT_COEF: return QStringLiteral("DCT-Koeffizient außerhalb des gültigen Bereichs");
    case JERR_BAD_DCTSIZE: return QStringLiteral("DCT-Blockgröße %1 wird nicht unterstützt").arg(p[0]);
    case JERR_BAD_HUFF_TABLE: return QStringLiteral("fehlerhafte Huffman-Tabelle");
    case JERR_BAD_J_COLORSPACE: return QStringLiteral("fehlerhafter JPEG-Farbraum");
    case JERR_BAD_LENGTH: return QStringLiteral("fehlerhafte Länge eines Markersegments");
    case JERR_BAD_MCU_SIZE: return QStringLiteral("Abtastfaktoren zu groß für einen verschränkten Scan");
    case JERR_BAD_PRECISION: return QStringLiteral("Abtastgenauigkeit %1 Bit wird nicht unterstützt").arg(p[0]);
    case JERR_BAD_PROGRESSION:
        return QStringLiteral("ungültige Parameter eines progressiven Scans (Ss=%1 Se=%2 Ah=%3 Al=%4)")
            .arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]);
    case JERR_BAD_SAMPLING: return QStringLiteral("fehlerhafte Abtastfaktoren");
    case JERR_CCIR601_NOTIMPL: return QStringLiteral("CCIR-601-Abtastung wird nicht unterstützt");
    case JERR_COMPONENT_COUNT: return QStringLiteral("zu viele Farbkomponenten: %1, höchstens %2").arg(p[0]).arg(p[1]);
    case JERR_CONVERSION_NOTIMPL: return QStringLiteral("Farbumwandlung wird nicht unterstützt");
    case JERR_DAC_INDEX: return QStringLiteral("fehlerhafter Index %1 einer arithmetischen Tabelle").arg(p[0]);
    case JERR_DAC_VALUE: return QStringLiteral("fehlerhafter Wert %1 einer arithmetischen Tabelle").arg(hex(p[0]));
    case JERR_DHT_INDEX: return QStringLiteral("fehlerhafter Index %1 einer Huffman-Tabelle").arg(p[0]);
    case JERR_DQT_INDEX: return QStringLiteral("fehlerhafter Index %1 einer Quantisierungstabelle").arg(p[0]);
    case JERR_EMPTY_IMAGE: return QStringLiteral("Bildhöhe 0 (DNL-Marker wird nicht unterstützt)");
    case JERR_EOI_EXPECTED: return QStringLiteral("mehr als ein Scan, wo nur einer erwartet wurde");
    case JERR_FILE_READ: return QStringLiteral("Lesefehler");
    case JERR_FRACT_SAMPLE_NOTIMPL: return QStringLiteral("gebrochene Abtastfaktoren werden nicht unterstützt");
    case JERR_HUFF_CLEN_OVERFLOW: return QStringLiteral("Überlauf der Huffman-Codelängen");
    case JERR_HUFF_MISSING_CODE: return QStringLiteral("fehlender Eintrag in einer Huffman-Tabelle");
    case JERR_IMAGE_TOO_BIG: return QStringLiteral("Bild breiter oder höher als %1 Pixel").arg(unsigned(p[0]));
    case JERR_INPUT_EMPTY: return QStringLiteral("leere Eingabe");
    case JERR_INPUT_EOF: return QStringLiteral("vorzeitiges Dateiende");
    case JERR_MISMATCHED_QUANT_TABLE: return QStringLiteral("Quantisierungstabelle einer Komponente im Bild gewechselt");
    case JERR_MISSING_DATA: return QStringLiteral("die Scans übertragen nicht alle Daten");
    case JERR_NO_ARITH_TABLE: return QStringLiteral("arithmetische Tabelle %1 nicht definiert").arg(hex(p[0]));
    case JERR_NO_BACKING_STORE:
    case JERR_OUT_OF_MEMORY: return QStringLiteral("nicht genug Speicher zum Dekodieren");
    case JERR_NO_HUFF_TABLE: return QStringLiteral("Huffman-Tabelle %1 nicht definiert").arg(hex(p[0]));
    case JERR_NO_IMAGE: return QStringLiteral("die Datei enthält kein Bild");
    case JERR_NO_QUANT_TABLE: return QStringLiteral("Quantisierungstabelle %1 nicht definiert").arg(hex(p[0]));
    case JERR_NO_SOI: return QStringLiteral("keine JPEG-Datei (beginnt mit %1 %2)").arg(hex(p[0]), hex(p[1]));
    case JERR_NOTIMPL: return QStringLiteral("nicht unterstützte Kombination von Merkmalen");
    case JERR_QUANT_COMPONENTS: return QStringLiteral("zu viele Farbkomponenten");
    case JERR_SOF_DUPLICATE: return QStringLiteral("fehlerhafter Dateiaufbau: zwei Bildköpfe (SOF)");
    case JERR_SOF_NO_SOS: return QStringLiteral("fehlerhafter Dateiaufbau: Scan-Kopf (SOS) fehlt");
    case JERR_SOF_UNSUPPORTED: return QStringLiteral("JPEG-Verfahren %1 wird nicht unterstützt").arg(hex(p[0]));
    case JERR_SOI_DUPLICATE: return QStringLiteral("fehlerhafter Dateiaufbau: zwei Bildanfänge (SOI)");
    case JERR_SOS_NO_SOF: return QStringLiteral("fehlerhafter Dateiaufbau: Scan-Kopf (SOS) vor dem Bildkopf (SOF)");
    case JERR_UNKNOWN_MARKER: return QStringLiteral("unbekannter Marker %1").arg(hex(p[0]));
    case JERR_WIDTH_OVERFLOW: return QStringLiteral("Bild zu breit");
    case JERR_BAD_CROP_SPEC: return QStringLiteral("ungültiger Bildausschnitt");
    case JERR_BAD_DROP_SAMPLING: return QStringLiteral("ungültige Abtastfaktoren");
    default: return QStringLiteral("die Bilddaten können nicht dekodiert werden (libjpeg-Fehler %1)").arg(err.msg_code);
    }
}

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

// Shrinks RGB888 rows of sw × sh to the picture's size by area averaging: each picture pixel is
// the mean of the source area it covers, fractions of source pixels weighted by their share. It
// takes the source one row at a time and holds one row of sums, so its memory follows the width.
class AreaScaler {
public:
    AreaScaler(int sw, int sh, QImage *out) : sh_(sh), dw_(out->width()), dh_(out->height()), out_(out)
    {
        const double rx = double(sw) / dw_;
        first_.resize(std::size_t(dw_));
        count_.resize(std::size_t(dw_));
        for (int dx = 0; dx < dw_; ++dx) {
            const double x0 = dx * rx, x1 = std::min(double(sw), (dx + 1) * rx);
            const int from = int(x0), to = std::min(sw, int(std::ceil(x1)));
            first_[std::size_t(dx)] = from;
            count_[std::size_t(dx)] = to - from;
            for (int sx = from; sx < to; ++sx)
                weights_.push_back(float((std::min(sx + 1.0, x1) - std::max(double(sx), x0)) / rx));
        }
        line_.resize(std::size_t(dw_) * 3);
        sums_.assign(std::size_t(dw_) * 3, 0.0f);
    }

    // The next source row, sw RGB888 pixels.
    void push(const uchar *row)
    {
        const float *w = weights_.data();
        for (int dx = 0; dx < dw_; ++dx) {
            const uchar *s = row + 3 * std::size_t(first_[std::size_t(dx)]);
            float r = 0, g = 0, b = 0;
            for (int n = count_[std::size_t(dx)]; n > 0; --n, s += 3, ++w) {
                r += *w * s[0];
                g += *w * s[1];
                b += *w * s[2];
            }
            float *l = &line_[3 * std::size_t(dx)];
            l[0] = r;
            l[1] = g;
            l[2] = b;
        }
        addRows(line_.data(), sy_ + 1.0);
        ++sy_;
    }

    // The source rows not pushed are all `pad`.
    void finish(const uchar pad[3])
    {
        const float fill[3] = {float(pad[0]), float(pad[1]), float(pad[2])};
        for (int dx = 0; dx < dw_; ++dx)
            std::copy(fill, fill + 3, &line_[3 * std::size_t(dx)]);
        if (sy_ < sh_)
            addRows(line_.data(), double(sh_));
        sy_ = sh_;
        for (; dy_ < dh_; ++dy_) {
            uchar *d = out_->scanLine(dy_);
            for (int dx = 0; dx < dw_; ++dx, d += 3)
                std::copy(pad, pad + 3, d);
        }
    }

private:
    // Adds source rows of the value `line` from the next one down to `bottom` (in source rows),
    // putting out every picture row they complete.
    void addRows(const float *line, double bottom)
    {
        const double top = sy_;
        while (dy_ < dh_) {
            const double start = double(dy_) * sh_ / dh_, end = double(dy_ + 1) * sh_ / dh_;
            const double part = std::min(bottom, end) - std::max(top, start);
            if (part > 0)
                for (std::size_t i = 0; i < sums_.size(); ++i)
                    sums_[i] += float(part) * line[i];
            if (end > bottom + 1e-9)
                return;
            put(float(end - start));
        }
    }

    void put(float height)
    {
        uchar *d = out_->scanLine(dy_);
        for (std::size_t i = 0; i < sums_.size(); ++i) {
            d[i] = uchar(std::clamp(std::lround(sums_[i] / height), 0L, 255L));
            sums_[i] = 0;
        }
        ++dy_;
    }

    int sh_, dw_, dh_;
    QImage *out_;
    std::vector<int> first_, count_;
    std::vector<float> weights_, line_, sums_;
    int sy_ = 0, dy_ = 0;
};

// Whether the scan being decoded has run out of data: its decoder needed bits past a marker (see
// OnEmitMessage); it only looks ahead to a marker otherwise, and a scan's data are whole until
// then. Or it has read no byte of the file for many blocks: empty restart intervals (a restart
// marker where data should be) cover rows without any.
// The arithmetic decoder warns of nothing and may code a flat block in a fraction of a bit, so
// neither sign holds for it; its data have ended only where the file has (the source made up the
// end marker), as it reads no byte before it needs it.
class EndWatch {
public:
    // Every block takes at least one bit, and libjpeg's bit buffer looks ahead 64 bits at most:
    // so many blocks without a byte read, four times over, and the data have ended.
    void start(const jpeg_decompress_struct &cinfo)
    {
        arithmetic_ = cinfo.arith_code != FALSE;
        JDIMENSION fewest = ~JDIMENSION(0); // blocks in a row of iMCUs of the sparsest component
        for (int c = 0; c < cinfo.num_components; ++c)
            fewest = std::min(fewest, cinfo.comp_info[c].width_in_blocks * JDIMENSION(cinfo.comp_info[c].v_samp_factor));
        limit_ = std::max<JDIMENSION>(2, (256 + fewest - 1) / std::max<JDIMENSION>(fewest, 1));
    }

    // Called once per row of iMCUs (`rows` of them so far), with where the source stands.
    // `ranOut`: the Huffman decoder's warning, or for arithmetic coding the file's end.
    bool ended(bool ranOut, std::uint64_t position, JDIMENSION rows)
    {
        if (ranOut || arithmetic_)
            return ranOut;
        if (position != position_) {
            position_ = position;
            since_ = rows;
        }
        return rows - since_ >= limit_;
    }

private:
    std::uint64_t position_ = 0;
    JDIMENSION since_ = 0; // the row count when the position last moved
    JDIMENSION limit_ = 2;
    bool arithmetic_ = false;
};

// Everything that changes after setjmp lives here, in the caller's frame, so longjmp leaves no
// indeterminate locals behind; the destructor releases libjpeg's memory on every path.
struct Decoder {
    jpeg_decompress_struct cinfo {};
    ErrorManager err {};
    Source src;
    QSize fileSize;
    QImage image;
    std::vector<JSAMPLE> cmykRow, rgbRow;
    std::unique_ptr<AreaScaler> scaler;
    EndWatch watch;
    QString refusal; // why the picture was refused after libjpeg read the header
    bool created = false;

    Decoder()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = OnFatalError;
        err.pub.emit_message = OnEmitMessage;
        err.pub.output_message = OnOutputMessage;
    }
    ~Decoder()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;
};

// The bytes of libjpeg's whole-picture coefficient buffer: for each component its blocks, rounded
// up to whole MCUs as libjpeg allocates them, 64 coefficients of 2 bytes each.
std::uint64_t CoefficientBytes(const jpeg_decompress_struct &cinfo)
{
    std::uint64_t bytes = 0;
    const auto up = [](std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; };
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info &comp = cinfo.comp_info[c];
        const std::uint64_t h = std::uint64_t(comp.h_samp_factor), v = std::uint64_t(comp.v_samp_factor);
        const std::uint64_t blocksWide = up(up(std::uint64_t(cinfo.image_width) * h, 8u * cinfo.max_h_samp_factor), h) * h;
        const std::uint64_t blocksHigh = up(up(std::uint64_t(cinfo.image_height) * v, 8u * cinfo.max_v_samp_factor), v) * v;
        bytes += blocksWide * blocksHigh * DCTSIZE2 * sizeof(JCOEF);
    }
    return bytes;
}

// What libjpeg pads missing data with (all samples 128), as RGB.
void PadColour(const jpeg_decompress_struct &cinfo, uchar out[3])
{
    if (cinfo.out_color_space != JCS_CMYK) {
        out[0] = out[1] = out[2] = 128;
        return;
    }
    // YCCK's padding comes out of libjpeg's conversion as C = M = Y = 255 - 128.
    const JSAMPLE c = cinfo.jpeg_color_space == JCS_YCCK ? 127 : 128;
    const JSAMPLE cmyk[4] = {c, c, c, 128};
    CmykToRgb(cmyk, out, 1, cinfo.saw_Adobe_marker);
}

QSize Wanted(const DecodeFit &fit, QSize file)
{
    if (!fit)
        return file;
    const QSize want = fit(file);
    return QSize(std::clamp(want.width(), 1, file.width()), std::clamp(want.height(), 1, file.height()));
}

// Returns false if libjpeg gave up (its code is in d.err.pub); d.refusal is set if the picture was
// refused after the header.
bool Decode(Decoder &d, const DecodeFit &fit)
{
    if (setjmp(d.err.jump))
        return false;
    jpeg_decompress_struct &cinfo = d.cinfo;
    jpeg_create_decompress(&cinfo);
    d.created = true;
    cinfo.mem->max_memory_to_use = kMaxLibjpegBytes;
    cinfo.src = &d.src.pub;
    jpeg_read_header(&cinfo, TRUE);

    // The frame walk has refused this already; this holds should it ever read a header differently.
    if (cinfo.data_precision != 8) {
        d.refusal = QStringLiteral("%1-Bit-Abtastwerte werden nicht unterstützt, nur 8-Bit").arg(cinfo.data_precision);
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
    d.fileSize = QSize(int(cinfo.image_width), int(cinfo.image_height));

    // Several scans are gathered in a buffer of the whole picture's coefficients before any row
    // comes out; that buffer is the one cost that follows the header rather than the data.
    const bool multiScan = jpeg_has_multiple_scans(&cinfo);
    if (multiScan) {
        const std::uint64_t bytes = CoefficientBytes(cinfo);
        if (bytes > kMaxCoefficientBytes) {
            d.refusal = QStringLiteral("Bild mit mehreren Scans (progressiv) zu groß: %1 × %2 Pixel brauchen "
                                       "%3 MiB Zwischenspeicher, höchstens %4 MiB")
                            .arg(cinfo.image_width).arg(cinfo.image_height)
                            .arg(qulonglong((bytes + (1u << 20) - 1) >> 20)).arg(qulonglong(kMaxCoefficientBytes >> 20));
            return true;
        }
    }
    // The arithmetic decoder's work, counted scan by scan as the scan headers are read.
    std::uint64_t arithmeticSamples = 0;
    const auto arithmeticTooLarge = [&] {
        if (!cinfo.arith_code)
            return false;
        for (int i = 0; i < cinfo.comps_in_scan; ++i)
            arithmeticSamples += std::uint64_t(cinfo.cur_comp_info[i]->width_in_blocks)
                * cinfo.cur_comp_info[i]->height_in_blocks * DCTSIZE2;
        if (arithmeticSamples <= kMaxArithmeticSamples)
            return false;
        d.refusal = QStringLiteral("arithmetisch kodiertes Bild zu groß: %1 × %2 Pixel, %3 Komponenten, bis Scan %4 "
                                   "schon %5 Abtastwerte, höchstens %6")
                        .arg(cinfo.image_width).arg(cinfo.image_height).arg(cinfo.num_components)
                        .arg(cinfo.input_scan_number).arg(qulonglong(arithmeticSamples))
                        .arg(qulonglong(kMaxArithmeticSamples));
        return true;
    };
    if (arithmeticTooLarge()) // the first scan, whose header jpeg_read_header has read
        return true;

    // The smallest of libjpeg's scales n/8 whose output still covers the wanted size. A reduced
    // scale whose output rounds up to the file's own size gains nothing and would put the picture
    // through a smaller inverse DCT than the full one: then it is 8/8 after all.
    const QSize want = Wanted(fit, d.fileSize);
    cinfo.scale_denom = 8;
    for (unsigned n = 1; n <= 8; ++n) {
        cinfo.scale_num = n;
        jpeg_calc_output_dimensions(&cinfo);
        const bool covers = int(cinfo.output_width) >= want.width() && int(cinfo.output_height) >= want.height();
        const bool fewer = std::uint64_t(cinfo.output_width) * cinfo.output_height
            < std::uint64_t(cinfo.image_width) * cinfo.image_height;
        if (covers && (fewer || n == 8))
            break;
    }
    // Block smoothing guesses a partly sent progressive file's low AC terms. It is chosen once the
    // scans are read (see below); off until then, as a whole file is decoded without it.
    cinfo.do_block_smoothing = FALSE;
    d.image = QImage(want, QImage::Format_RGB888);
    if (d.image.isNull()) {
        d.refusal = QStringLiteral("nicht genug Speicher für %1 × %2 Pixel").arg(want.width()).arg(want.height());
        return true;
    }

    // Several scans are read in buffered-image mode, so that the reading can stop where the data
    // end: cut inside the first scan, no scan reached the rows past the cut, and neither they nor
    // their part of the coefficient buffer are worked on. Otherwise every row has data.
    if (multiScan)
        cinfo.buffered_image = TRUE;
    jpeg_start_decompress(&cinfo);
    // Rows of output per iMCU row. The row at a cut may still be one away from the output because
    // of the upsampler's context rows, hence three of them past it.
    const JDIMENSION imcuRows = JDIMENSION(cinfo.max_v_samp_factor * cinfo.min_DCT_scaled_size);
    JDIMENSION stop = cinfo.output_height;
    d.watch.start(cinfo);
    const auto ranOut = [&d] { return d.err.ranOut || (d.cinfo.arith_code && d.src.madeUpEnd); };
    if (multiScan) {
        int outputScan = 0; // 0: all that were read
        // A component scaled to one pixel per block uses its DC terms only (libjpeg gives a
        // subsampled one a larger block, which uses AC terms too). Only then can the scans stop
        // early: where every block uses all its terms, they are complete at the end of the
        // progression, and a scan that still follows sends terms again, which libjpeg takes
        // without a warning.
        bool dcOnly = false;
        for (int c = 0; c < cinfo.num_components; ++c)
            dcOnly = dcOnly || cinfo.comp_info[c].DCT_scaled_size == 1;
        for (;;) {
            const int got = jpeg_consume_input(&cinfo);
            if (got == JPEG_REACHED_EOI)
                break;
            if (got == JPEG_REACHED_SOS && arithmeticTooLarge())
                return true;
            // Once the scans so far hold every term the scaled blocks use, the rest (often the
            // largest scan) is not read.
            if (got == JPEG_SCAN_COMPLETED && dcOnly && cinfo.progressive_mode && cinfo.coef_bits) {
                bool whole = true;
                for (int c = 0; c < cinfo.num_components; ++c) {
                    const int used = cinfo.comp_info[c].DCT_scaled_size == 1 ? 1 : DCTSIZE2;
                    for (int k = 0; k < used; ++k)
                        whole = whole && cinfo.coef_bits[c][k] == 0;
                }
                if (whole) {
                    outputScan = cinfo.input_scan_number;
                    break;
                }
            }
            if (cinfo.input_scan_number <= 1 && d.watch.ended(ranOut(), d.src.position(), cinfo.input_iMCU_row)
                && cinfo.input_iMCU_row < cinfo.total_iMCU_rows) {
                stop = std::min(cinfo.output_height, (cinfo.input_iMCU_row + 3) * imcuRows);
                break;
            }
        }
        // Only a file cut short gets the guess: one whose progression simply ends early is shown as
        // libjpeg shows it by default otherwise, so every whole file comes out exactly as libjpeg's
        // plain decoding. At 1/8 only the DC term is used, and the guess would be work for nothing.
        cinfo.do_block_smoothing = d.src.madeUpEnd && cinfo.scale_num > 1 ? TRUE : FALSE;
        jpeg_start_output(&cinfo, outputScan ? outputScan : cinfo.input_scan_number);
    }
    const bool direct = int(cinfo.output_width) == want.width() && int(cinfo.output_height) == want.height();
    if (cmyk)
        d.cmykRow.resize(std::size_t(cinfo.output_width) * 4);
    if (!direct) {
        d.rgbRow.resize(std::size_t(cinfo.output_width) * 3);
        d.scaler = std::make_unique<AreaScaler>(int(cinfo.output_width), int(cinfo.output_height), &d.image);
    }
    const bool inverted = cinfo.saw_Adobe_marker;
    // A single scan is decoded as it is read: once its data end, the rows still to come are
    // padding but for the few in work at the cut, and are filled without decoding them.
    while (cinfo.output_scanline < stop) {
        const int y = int(cinfo.output_scanline);
        uchar *out = direct ? d.image.scanLine(y) : d.rgbRow.data();
        JSAMPROW row = cmyk ? d.cmykRow.data() : out;
        // The source never suspends, a premature end reads as EOI, so each call gives a row.
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            d.refusal = QStringLiteral("Dekodieren bei Zeile %1 abgebrochen").arg(cinfo.output_scanline);
            return true;
        }
        if (cmyk)
            CmykToRgb(row, out, cinfo.output_width, inverted);
        if (!direct)
            d.scaler->push(out);
        if (!multiScan && stop == cinfo.output_height && cinfo.output_scanline % imcuRows == 0
            && d.watch.ended(ranOut(), d.src.position(), cinfo.output_scanline / imcuRows))
            stop = std::min(cinfo.output_height, cinfo.output_scanline + 3 * imcuRows);
    }
    uchar pad[3];
    PadColour(cinfo, pad);
    if (direct) {
        for (int y = int(stop); y < d.image.height(); ++y) {
            uchar *line = d.image.scanLine(y);
            for (int x = 0; x < d.image.width(); ++x, line += 3)
                std::copy(pad, pad + 3, line);
        }
    } else {
        d.scaler->finish(pad);
    }
    // The picture is complete: what follows in the file (its end marker, or a tail after it) is
    // not read.
    jpeg_abort_decompress(&cinfo);
    return true;
}

Picture Run(Input input, const QString &path, const DecodeFit &fit)
{
    Decoder d;
    d.src.input = input;
    d.src.prime();
    if (d.src.readError)
        Fail(path, QStringLiteral("Lesefehler: %1").arg(ErrnoText(d.src.readError)));
    if (d.src.total == 0)
        return {QImage(), QSize(0, 0)}; // judged by the bytes read: a file without any is an empty picture
    const unsigned char *bytes = d.src.buffer.get();
    if (d.src.length < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        Fail(path, QStringLiteral("keine JPEG-Datei"));

    if (!Decode(d, fit)) {
        if (!d.src.refusal.isEmpty())
            Fail(path, d.src.refusal);
        if (d.src.readError)
            Fail(path, QStringLiteral("Lesefehler: %1").arg(ErrnoText(d.src.readError)));
        const Frame &frame = d.src.walk.frame;
        // Cut after a whole frame header but before any scan: the size is known, no data reached
        // any of it, so the picture is all padding.
        if (d.err.pub.msg_code == JERR_SOF_NO_SOS && d.src.madeUpEnd && d.src.walk.frameWhole && !d.src.walk.scanSeen
            && frame.width > 0 && frame.height > 0 && (frame.components == 1 || frame.components == 3 || frame.components == 4)) {
            Picture picture;
            picture.size = QSize(frame.width, frame.height);
            picture.image = QImage(Wanted(fit, picture.size), QImage::Format_RGB888);
            if (picture.image.isNull())
                Fail(path, QStringLiteral("nicht genug Speicher"));
            picture.image.fill(QColor(128, 128, 128));
            return picture;
        }
        Fail(path, QStringLiteral("JPEG-Fehler: ") + LibjpegText(d.err.pub));
    }
    if (!d.refusal.isEmpty())
        Fail(path, d.refusal);
    return {std::move(d.image), d.fileSize};
}

} // namespace

Picture LoadPicture(const QString &path, const DecodeFit &fit)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const char *jpeg : {"jpg", "jpeg", "jpe", "jfif"}) {
        if (suffix.compare(QLatin1String(jpeg), Qt::CaseInsensitive) == 0)
            return LoadJpeg(path, fit);
    }
    Fail(path, QStringLiteral("unbekanntes Bildformat"));
}

QImage LoadPicture(const QString &path) { return LoadPicture(path, DecodeFit{}).image; }

Picture LoadJpeg(const QString &path, const DecodeFit &fit)
{
    const int fd = OpenRegularFile(path);
    const FdCloser closer(fd);
    Input input;
    input.fd = fd;
    return Run(input, path, fit);
}

Picture DecodeJpeg(const QByteArray &data, const QString &path, const DecodeFit &fit)
{
    Input input;
    input.memory = reinterpret_cast<const unsigned char *>(data.constData());
    input.memoryLeft = std::size_t(data.size());
    return Run(input, path, fit);
}

} // namespace vel
