// The JPEG loader against files made here with libjpeg's compressor, then cut, patched or replaced
// by things that are not files at all.
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <jpeglib.h>

#include "platform/jpegloader.h"
#include "tests/jpegwriter.h"

namespace {

// Every fixture is 61 × 37: a width whose RGB888 rows need padding and partial MCUs at the right
// and bottom edges. The quadrants split at x = 32 and y = 16, on 16-pixel MCU borders, so each
// probe below sits in a block of one flat colour.
constexpr int kWidth = 61;
constexpr int kHeight = 37;
const QPoint kTopLeft(8, 8), kTopRight(40, 8), kBottomLeft(8, 24), kBottomRight(40, 24);
const QPoint kLastMcu(56, 34); // in the last MCU of a 4:2:0 file

int Quadrant(int x, int y) { return (y >= 16 ? 2 : 0) + (x >= 32 ? 1 : 0); }

// What the quadrants should read back as, and how each kind of fixture stores that.
const QColor kColours[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 255), QColor(127, 127, 0)};
const unsigned char kInks[4][4] = {{0, 255, 255, 0}, {255, 0, 255, 0}, {0, 0, 0, 0}, {0, 0, 255, 128}}; // C M Y K
const int kGreys[4] = {40, 100, 160, 220};
const QColor kMissing(128, 128, 128); // rows without data come out as mid grey
// In an inverted (Adobe) CMYK file the same padding means half of each ink and half black:
// 255 × 1/2 × 1/2 of each colour.
const QColor kMissingInk(64, 64, 64);

enum class Kind {
    YCbCr,     // RGB input, stored as YCbCr 4:2:0
    RgbCoded,  // RGB stored as RGB
    Grey,
    CmykAdobe, // Adobe marker, ink stored inverted as Adobe applications do
    CmykPlain, // no Adobe marker, ink stored as is
    Ycck,      // Adobe marker, inverted ink converted to YCCK by libjpeg
};

QByteArray Encode(Kind kind, bool progressive = false, bool arithmetic = false)
{
    const bool cmyk = kind == Kind::CmykAdobe || kind == Kind::CmykPlain || kind == Kind::Ycck;
    return Compress(
        [&](jpeg_compress_struct &c) {
            c.image_width = kWidth;
            c.image_height = kHeight;
            c.input_components = kind == Kind::Grey ? 1 : cmyk ? 4 : 3;
            c.in_color_space = kind == Kind::Grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
            jpeg_set_defaults(&c);
            jpeg_set_quality(&c, 90, TRUE);
            if (kind == Kind::RgbCoded)
                jpeg_set_colorspace(&c, JCS_RGB);
            if (cmyk)
                jpeg_set_colorspace(&c, kind == Kind::Ycck ? JCS_YCCK : JCS_CMYK);
            if (kind == Kind::CmykPlain)
                c.write_Adobe_marker = FALSE;
            if (progressive)
                jpeg_simple_progression(&c);
            c.arith_code = arithmetic ? TRUE : FALSE;
        },
        [&](JSAMPLE *out, int y) {
            for (int x = 0; x < kWidth; ++x) {
                const int q = Quadrant(x, y);
                if (kind == Kind::Grey) {
                    *out++ = JSAMPLE(kGreys[q]);
                } else if (cmyk) {
                    for (unsigned char ink : kInks[q])
                        *out++ = kind == Kind::CmykPlain ? ink : JSAMPLE(255 - ink);
                } else {
                    *out++ = JSAMPLE(kColours[q].red());
                    *out++ = JSAMPLE(kColours[q].green());
                    *out++ = JSAMPLE(kColours[q].blue());
                }
            }
        });
}

// A w × h picture with data everywhere: the four quadrants (split at the middle) in kColours,
// each with a fine ripple so that every block has detail to code. `stripes` > 0: instead,
// greyscale columns that many pixels wide, black first, then white.
QByteArray EncodeLarge(int w, int h, bool progressive, int stripes = 0)
{
    return Compress(
        [&](jpeg_compress_struct &c) {
            c.image_width = JDIMENSION(w);
            c.image_height = JDIMENSION(h);
            c.input_components = stripes ? 1 : 3;
            c.in_color_space = stripes ? JCS_GRAYSCALE : JCS_RGB;
            jpeg_set_defaults(&c);
            jpeg_set_quality(&c, 90, TRUE);
            if (progressive)
                jpeg_simple_progression(&c);
        },
        [&](JSAMPLE *out, int y) {
            for (int x = 0; x < w; ++x) {
                if (stripes) {
                    *out++ = JSAMPLE((x / stripes) % 2 ? 255 : 0);
                    continue;
                }
                const QColor &colour = kColours[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
                const int ripple = ((x ^ y) & 3) - 2; // a little texture, averaging out to nothing
                *out++ = JSAMPLE(qBound(0, colour.red() + ripple, 255));
                *out++ = JSAMPLE(qBound(0, colour.green() + ripple, 255));
                *out++ = JSAMPLE(qBound(0, colour.blue() + ripple, 255));
            }
        });
}

// Offset of the `nth` marker FF `code`. libjpeg's header segments hold no 0xFF bytes and entropy
// data stuffs every 0xFF, so a plain search finds exactly the markers.
qsizetype MarkerAt(const QByteArray &jpeg, unsigned char code, int nth = 1)
{
    const QByteArray marker = QByteArray("\xFF") + char(code);
    qsizetype at = -1;
    for (int i = 0; i < nth; ++i) {
        at = jpeg.indexOf(marker, at + 1);
        if (at < 0)
            qFatal("fixture has no marker FF %02X number %d", code, nth);
    }
    return at;
}

qsizetype SofAt(const QByteArray &jpeg)
{
    for (qsizetype i = 0; i + 1 < jpeg.size(); ++i) {
        const auto code = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (code == 0xC0 || code == 0xC1 || code == 0xC2 || code == 0xC9 || code == 0xCA))
            return i;
    }
    qFatal("fixture has no frame header");
}

QByteArray WithSof(QByteArray jpeg, unsigned char code)
{
    jpeg[SofAt(jpeg) + 1] = char(code);
    return jpeg;
}

QByteArray WithSize(QByteArray jpeg, int width, int height)
{
    const qsizetype sof = SofAt(jpeg); // FF Cn, length (2), precision, height (2), width (2)
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

// Where the entropy-coded data of the first scan begins.
qsizetype ScanDataAt(const QByteArray &jpeg)
{
    const qsizetype sos = MarkerAt(jpeg, 0xDA);
    return sos + 2 + (static_cast<unsigned char>(jpeg[sos + 2]) << 8 | static_cast<unsigned char>(jpeg[sos + 3]));
}

// Collects what is written to stderr while it lives.
class StderrCapture {
public:
    explicit StderrCapture(const QString &file)
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (saved_ < 0 || fd < 0 || ::dup2(fd, STDERR_FILENO) < 0)
            qFatal("cannot redirect stderr");
        ::close(fd);
        file_ = file;
    }
    ~StderrCapture() { restore(); }
    QByteArray text()
    {
        restore();
        QFile file(file_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(capture lost)");
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
    QString file_;
};

struct Probe {
    QPoint at;
    QColor colour;
    int tolerance;
};

QList<Probe> QuadrantProbes(const QColor (&colours)[4], int tolerance)
{
    return {{kTopLeft, colours[0], tolerance}, {kTopRight, colours[1], tolerance},
            {kBottomLeft, colours[2], tolerance}, {kBottomRight, colours[3], tolerance}};
}

} // namespace

Q_DECLARE_METATYPE(Probe)

class TestJpegLoader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void loads_data();
    void loads();
    void fails_data();
    void fails();
    void progressiveAsBaseline_data();
    void progressiveAsBaseline();

private:
    // Paths are handed to the loader relative to the working directory, to see them named as given.
    QString Given(const QString &name) const { return QDir::current().relativeFilePath(dir_.filePath(name)); }
    QString Write(const QString &name, const QByteArray &data) const;

    QTemporaryDir dir_;
};

QString TestJpegLoader::Write(const QString &name, const QByteArray &data) const
{
    WriteFixture(dir_.filePath(name), data);
    return Given(name);
}

void TestJpegLoader::initTestCase() { QVERIFY(dir_.isValid()); }

void TestJpegLoader::loads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");   // the file's
    QTest::addColumn<QSize>("wanted"); // what the picture is decoded to; empty: the file's size
    QTest::addColumn<QList<Probe>>("probes"); // on the decoded picture

    const QSize size(kWidth, kHeight);
    const QSize full;
    const QList<Probe> colours = QuadrantProbes(kColours, 16);
    QColor greys[4];
    for (int q = 0; q < 4; ++q)
        greys[q] = QColor(kGreys[q], kGreys[q], kGreys[q]);
    const QByteArray baseline = Encode(Kind::YCbCr);
    const QByteArray progressive = Encode(Kind::YCbCr, true);

    QTest::newRow("baseline") << Write("baseline.jpg", baseline) << size << full << colours;
    QTest::newRow("extended sequential (SOF1)") << Write("sof1.jpg", WithSof(baseline, 0xC1)) << size << full << colours;
    QTest::newRow("progressive") << Write("progressive.jpg", progressive) << size << full << colours;
    QTest::newRow("arithmetic sequential (SOF9)") << Write("arith.jpg", Encode(Kind::YCbCr, false, true)) << size
                                                  << full << colours;
    QTest::newRow("arithmetic progressive (SOF10)")
        << Write("arith-progressive.jpg", Encode(Kind::YCbCr, true, true)) << size << full << colours;
    QTest::newRow("RGB-coded") << Write("rgb.jpg", Encode(Kind::RgbCoded)) << size << full << colours;
    QTest::newRow("greyscale") << Write("grey.jpg", Encode(Kind::Grey)) << size << full << QuadrantProbes(greys, 6);
    QTest::newRow("greyscale progressive") << Write("grey-progressive.jpg", Encode(Kind::Grey, true)) << size
                                           << full << QuadrantProbes(greys, 6);
    QTest::newRow("CMYK with Adobe marker") << Write("cmyk-adobe.jpg", Encode(Kind::CmykAdobe)) << size << full << colours;
    QTest::newRow("CMYK without Adobe marker") << Write("cmyk-plain.jpg", Encode(Kind::CmykPlain)) << size << full << colours;
    QTest::newRow("YCCK") << Write("ycck.jpg", Encode(Kind::Ycck)) << size << full << colours;
    QTest::newRow("CMYK progressive") << Write("cmyk-progressive.jpg", Encode(Kind::CmykAdobe, true)) << size << full << colours;

    QTest::newRow(".JPG, name with space and umlaut") << Write("Flagge Ü.JPG", baseline) << size << full << colours;
    QTest::newRow(".jpeg") << Write("flag.jpeg", baseline) << size << full << colours;
    QTest::newRow(".Jpe") << Write("flag.Jpe", baseline) << size << full << colours;
    QTest::newRow(".JFIF") << Write("flag.JFIF", baseline) << size << full << colours;

    QTest::newRow("zero bytes") << Write("empty.jpg", {}) << QSize(0, 0) << full << QList<Probe>{};

    // Cut inside the picture data: libjpeg ends the data with a made-up EOI; the MCU at the cut
    // decodes from zero bits, the ones after it come out grey.
    const qsizetype scan = ScanDataAt(baseline);
    const QList<Probe> allMissing = {{kTopRight, kMissing, 3}, {kBottomLeft, kMissing, 3}, {kLastMcu, kMissing, 3}};
    // Half the data reach into the second MCU row (of three, four MCUs each): its first two MCUs
    // are whole, down to the bottom-left quadrant.
    const QList<Probe> firstHalf = {{kTopLeft, kColours[0], 16}, {kBottomLeft, kColours[2], 16}, {kLastMcu, kMissing, 3}};
    QTest::newRow("cut right after the scan header") << Write("cut-scan-start.jpg", baseline.left(scan)) << size << full << allMissing;
    QTest::newRow("cut halfway through the scan")
        << Write("cut-scan-half.jpg", baseline.left(scan + (baseline.size() - 2 - scan) / 2)) << size << full << firstHalf;
    // The data end with the last MCU row, which must come out whole.
    QTest::newRow("cut before EOI") << Write("cut-eoi.jpg", baseline.chopped(2)) << size << full
                                    << colours + QList<Probe>{{kLastMcu, kColours[3], 16}};
    // The first progressive scan holds every block's DC value, so each quadrant shows its colour;
    // libjpeg guesses the missing AC terms from neighbouring blocks, hence the wide margin.
    QTest::newRow("progressive cut after the first scan")
        << Write("cut-progressive.jpg", progressive.left(MarkerAt(progressive, 0xDA, 2))) << size
        << full << QuadrantProbes(kColours, 48);
    // A large header over little data: not refused, the first MCU from the data, the rest grey.
    QTest::newRow("4000 × 3000 header over 61 × 37 data")
        << Write("large.jpg", WithSize(baseline, 4000, 3000)) << QSize(4000, 3000) << full
        << QList<Probe>{{kTopLeft, kColours[0], 16}, {QPoint(3999, 2999), kMissing, 3}};
    // No refusal by pixel count: large headers over little data, the first MCU from the data,
    // the rest grey.
    QTest::newRow("4097 × 4096 header over 61 × 37 data")
        << Write("4097.jpg", WithSize(baseline, 4097, 4096)) << QSize(4097, 4096) << full
        << QList<Probe>{{kTopLeft, kColours[0], 16}, {QPoint(4096, 4095), kMissing, 3}};
    QTest::newRow("progressive 4096 × 4096 header over 61 × 37 data")
        << Write("progressive-4096.jpg", WithSize(progressive, 4096, 4096)) << QSize(4096, 4096) << full
        << QList<Probe>{{kTopLeft, kColours[0], 48}, {QPoint(4095, 4095), kMissing, 3}};
    QTest::newRow("progressive CMYK 3400 × 3400 header over 61 × 37 data")
        << Write("cmyk-progressive-3400.jpg", WithSize(Encode(Kind::CmykAdobe, true), 3400, 3400)) << QSize(3400, 3400)
        << full << QList<Probe>{{QPoint(3399, 3399), kMissingInk, 3}};
    // Decoded into what a cell needs: the far corner (no data) is grey, whatever the header says.
    QTest::newRow("65000 × 65000 header into 100 × 100")
        << Write("65000.jpg", WithSize(baseline, 65000, 65000)) << QSize(65000, 65000) << QSize(100, 100)
        << QList<Probe>{{QPoint(99, 99), kMissing, 3}, {QPoint(50, 0), kMissing, 3}};
    QTest::newRow("progressive 60000 × 200 header into 100 × 1")
        << Write("progressive-60000.jpg", WithSize(progressive, 60000, 200)) << QSize(60000, 200) << QSize(100, 1)
        << QList<Probe>{{QPoint(99, 0), kMissing, 3}};
    // A several-scan file's coefficient buffer: 2048 × 1024 blocks of 128 bytes is 256 MiB, the
    // most allowed (one block column more is refused, in fails).
    QTest::newRow("progressive greyscale 16384 × 8192 header (256 MiB of coefficients)")
        << Write("progressive-grey-16384.jpg", WithSize(Encode(Kind::Grey, true), 16384, 8192))
        << QSize(16384, 8192) << QSize(200, 100) << QList<Probe>{{QPoint(199, 99), kMissing, 3}};

    // Camera-size pictures with data everywhere, fitted into a cell (a 4 : 3 picture into 200 × 100
    // gives 133 × 100); the quadrants must show in place, down to the last row and column.
    const auto quadrants = [](QSize d, int tolerance) {
        const int x0 = d.width() / 4, x1 = d.width() * 3 / 4, y0 = d.height() / 4, y1 = d.height() * 3 / 4;
        return QList<Probe>{{QPoint(x0, y0), kColours[0], tolerance}, {QPoint(x1, y0), kColours[1], tolerance},
                            {QPoint(x0, y1), kColours[2], tolerance}, {QPoint(x1, y1), kColours[3], tolerance},
                            {QPoint(d.width() - 1, d.height() - 1), kColours[3], tolerance}};
    };
    const QSize cell43(133, 100);
    QTest::newRow("8000 × 6000 baseline photo")
        << Write("photo-48mp.jpg", EncodeLarge(8000, 6000, false)) << QSize(8000, 6000) << cell43 << quadrants(cell43, 16);
    QTest::newRow("6000 × 4000 baseline photo")
        << Write("photo-24mp.jpg", EncodeLarge(6000, 4000, false)) << QSize(6000, 4000) << QSize(150, 100)
        << quadrants(QSize(150, 100), 16);
    const QByteArray phone = EncodeLarge(4032, 3024, true);
    QTest::newRow("4032 × 3024 progressive photo") << Write("phone.jpg", phone) << QSize(4032, 3024) << cell43
                                                   << quadrants(cell43, 16);
    QTest::newRow("4000 × 3000 progressive photo at twice the pixels")
        << Write("phone-dpr2.jpg", EncodeLarge(4000, 3000, true)) << QSize(4000, 3000) << QSize(266, 200)
        << quadrants(QSize(266, 200), 16);

    // Progressive files cut inside a later scan's marker segments: the scans before the cut show.
    // libjpeg's progressive files send a Huffman table before each scan but the refinement ones.
    const qsizetype secondScan = MarkerAt(phone, 0xDA, 2);
    const qsizetype laterTable = phone.indexOf(QByteArray("\xFF\xC4"), secondScan);
    QVERIFY(laterTable > secondScan);
    QTest::newRow("progressive cut inside a later Huffman table")
        << Write("cut-dht.jpg", phone.left(laterTable + 9)) << QSize(4032, 3024) << cell43 << quadrants(cell43, 24);
    QTest::newRow("progressive cut inside a later scan header")
        << Write("cut-sos-header.jpg", phone.left(MarkerAt(phone, 0xDA, 3) + 5)) << QSize(4032, 3024) << cell43
        << quadrants(cell43, 24);
    QTest::newRow("progressive cut inside a later segment's length")
        << Write("cut-length.jpg", phone.left(MarkerAt(phone, 0xDA, 3) + 3)) << QSize(4032, 3024) << cell43
        << quadrants(cell43, 24);

    // Cut after a whole frame header but before any scan data: the size is known, all of it grey.
    QTest::newRow("cut before the first scan")
        << Write("cut-sos.jpg", baseline.left(MarkerAt(baseline, 0xDA))) << size << full << allMissing;
    QTest::newRow("progressive cut before the first scan")
        << Write("cut-progressive-sos.jpg", progressive.left(MarkerAt(progressive, 0xDA))) << size << full << allMissing;

    // The file is read in pieces: marker segments of the largest length straddle them.
    QByteArray bigMarkers = baseline;
    for (int n = 0; n < 5; ++n)
        bigMarkers.insert(2, QByteArray("\xFF\xE1\xFF\xFF", 4) + QByteArray(65533, char(0x20 + n)));
    QTest::newRow("after five 64 KiB APP1 segments") << Write("app1.jpg", bigMarkers) << size << full << colours;

    // Decoding ends at the end-of-image marker; a tail of any length after it is not read.
    QFile tail(dir_.filePath("tail.jpg"));
    QVERIFY(tail.open(QIODevice::WriteOnly));
    QVERIFY(tail.write(baseline) == baseline.size() && tail.resize(qint64(2) << 30)); // sparse
    tail.close();
    QTest::newRow("whole JPEG followed by a 2 GiB tail") << Given("tail.jpg") << size << full << colours;

    // Area averaging: 8-pixel stripes come out of libjpeg's 1/8 scale as single black and white
    // columns (150 of them); 100 columns from 150 each cover one and a half, so two in four are
    // a third white (85), the other two two thirds (170).
    QList<Probe> averaged;
    for (int x = 0; x < 100; ++x) {
        const int v = (x / 2) % 2 ? 170 : 85;
        averaged.append({QPoint(x, 40), QColor(v, v, v), 8});
    }
    // At full size a progressive file shows its later scans too: one-pixel stripes need the
    // highest AC terms (the first scan alone would give an even grey).
    QList<Probe> fine;
    for (int x = 16; x < 24; ++x)
        fine.append({QPoint(x, 8), x % 2 ? QColor(255, 255, 255) : QColor(0, 0, 0), 48});
    QTest::newRow("progressive one-pixel stripes") << Write("fine.jpg", EncodeLarge(64, 16, true, 1)) << QSize(64, 16)
                                                   << full << fine;
    // A flat, narrow picture codes many rows in a few bytes, so libjpeg reads ahead to the end
    // marker long before its last row: those rows still come from the data (black, not grey).
    QTest::newRow("narrow flat picture") << Write("narrow.jpg", EncodeLarge(8, 800, false, 16)) << QSize(8, 800)
                                         << full << QList<Probe>{{QPoint(4, 799), QColor(0, 0, 0), 8}};
    QTest::newRow("narrow flat progressive picture")
        << Write("narrow-progressive.jpg", EncodeLarge(8, 800, true, 16)) << QSize(8, 800) << full
        << QList<Probe>{{QPoint(4, 799), QColor(0, 0, 0), 8}};
    // Just within the arithmetic decoder's bound of 16 777 216 samples: 4:2:0 in one scan, 208 × 208
    // MCUs of six blocks, 16 613 376 samples. Decoded, though the data end after the first blocks,
    // which are the fixture's red corner.
    QTest::newRow("arithmetic 3328 × 3328 header")
        << Write("arith-3328.jpg", WithSize(Encode(Kind::YCbCr, false, true), 3328, 3328)) << QSize(3328, 3328)
        << QSize(208, 208) << QList<Probe>{{QPoint(0, 0), kColours[0], 24}}; // (0, 0): the first 16 × 16
    QTest::newRow("stripes averaged") << Write("stripes.jpg", EncodeLarge(1200, 800, false, 8)) << QSize(1200, 800)
                                      << QSize(100, 100) << averaged;
}

void TestJpegLoader::loads()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(QSize, wanted);
    QFETCH(QList<Probe>, probes);

    vel::Picture picture;
    QSize asked; // what the loader reported as the file's size
    StderrCapture capture(dir_.filePath("stderr.txt")); // libjpeg's warnings must stay unprinted
    try {
        vel::DecodeFit fit;
        if (!wanted.isEmpty())
            fit = [wanted, &asked](QSize file) {
                asked = file;
                return wanted;
            };
        picture = vel::LoadPicture(path, fit);
    } catch (const vel::LoadError &e) {
        QFAIL(e.what());
    }
    QCOMPARE(capture.text(), QByteArray());
    const QImage &image = picture.image;
    QCOMPARE(picture.size, size);
    if (size.isEmpty()) {
        QVERIFY(image.isNull());
        return;
    }
    if (!wanted.isEmpty())
        QCOMPARE(asked, size);
    QCOMPARE(image.format(), QImage::Format_RGB888);
    QCOMPARE(image.size(), wanted.isEmpty() ? size : wanted);
    for (const Probe &p : probes) {
        const QColor got = image.pixelColor(p.at);
        const bool near = qAbs(got.red() - p.colour.red()) <= p.tolerance &&
                          qAbs(got.green() - p.colour.green()) <= p.tolerance &&
                          qAbs(got.blue() - p.colour.blue()) <= p.tolerance;
        QVERIFY2(near, qPrintable(QStringLiteral("at (%1, %2): %3, expected %4 within %5")
                                      .arg(p.at.x()).arg(p.at.y())
                                      .arg(got.name(), p.colour.name()).arg(p.tolerance)));
    }
}

void TestJpegLoader::fails_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason"); // must appear in the message; empty where libjpeg words it

    const QByteArray baseline = Encode(Kind::YCbCr);
    const QByteArray progressive = Encode(Kind::YCbCr, true);

    const struct {
        unsigned char code;
        const char *reason;
    } refusedFrames[] = {{0xC3, "verlustfrei"},     {0xC5, "hierarchisch"}, {0xC6, "hierarchisch"},
                         {0xC7, "verlustfrei"},     {0xCB, "verlustfrei"},     {0xCD, "hierarchisch"},
                         {0xCE, "hierarchisch"}, {0xCF, "verlustfrei"}};
    for (const auto &frame : refusedFrames) {
        const QString name = QStringLiteral("sof%1.jpg").arg(frame.code - 0xC0);
        QTest::addRow("SOF%d", frame.code - 0xC0) << Write(name, WithSof(baseline, frame.code)) << frame.reason;
    }
    // A DHP segment (a frame header without a frame) leads every hierarchical file.
    QByteArray dhp = baseline;
    dhp.insert(2, QByteArray::fromHex("ffde000b080025003d011100"));
    QTest::newRow("DHP marker") << Write("dhp.jpg", dhp) << "hierarchisch";
    QByteArray twelveBit = baseline;
    twelveBit[SofAt(twelveBit) + 4] = 12;
    QTest::newRow("12-bit samples") << Write("12bit.jpg", twelveBit) << "12-Bit";
    // The one size refusal left: a several-scan file whose coefficient buffer would pass 256 MiB,
    // here 2049 × 1024 blocks of 128 bytes, and a 4:2:0 one of 16000 × 16000 (768 MB).
    QTest::newRow("progressive greyscale 16392 × 8192 header")
        << Write("progressive-grey-16392.jpg", WithSize(Encode(Kind::Grey, true), 16392, 8192)) << "mehreren Scans";
    QTest::newRow("progressive 16000 × 16000 header")
        << Write("progressive-16000.jpg", WithSize(progressive, 16000, 16000)) << "733 MiB";
    // Arithmetic decoding runs through every block whatever the data hold, so its bound is the
    // samples of all its scans: 30 million in one 4:2:0 scan; 2.2 million pixels through the ten
    // scans of libjpeg's usual progression, 8.25 samples a pixel, 18 million.
    const QByteArray arithmetic = Encode(Kind::YCbCr, false, true);
    QTest::newRow("arithmetic 5000 × 4000 header")
        << Write("arith-5000.jpg", WithSize(arithmetic, 5000, 4000)) << "arithmetisch kodiertes Bild zu groß";
    QTest::newRow("arithmetic progressive 2000 × 1100 header")
        << Write("arith-progressive-2000.jpg", WithSize(Encode(Kind::YCbCr, true, true), 2000, 1100))
        << "arithmetisch kodiertes Bild zu groß";
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
    QTest::newRow("PNG named .jpg") << Write("png.jpg", png) << "keine JPEG-Datei";
    QTest::newRow("one byte") << Write("byte.jpg", "\xFF") << "keine JPEG-Datei";
    // Without a whole frame header no size is known: no picture. libjpeg's message in German.
    QTest::newRow("SOI only") << Write("soi.jpg", "\xFF\xD8") << "enthält kein Bild";
    QTest::newRow("cut inside the frame header") << Write("cut-sof.jpg", baseline.left(SofAt(baseline) + 6))
                                                 << "enthält kein Bild";
    QByteArray noTable = baseline; // the first Huffman table's marker turned into an unknown one
    noTable[MarkerAt(noTable, 0xC4) + 1] = char(0xF0);
    QTest::newRow("unknown marker (JPG0)") << Write("jpg-marker.jpg", noTable) << "JPEG-Fehler: unbekannter Marker 0xf0";
    QByteArray badLength = baseline; // a quantization table's length shortened to 1
    badLength[MarkerAt(badLength, 0xDB) + 3] = 1;
    badLength[MarkerAt(badLength, 0xDB) + 2] = 0;
    QTest::newRow("bogus segment length") << Write("bad-length.jpg", badLength) << "JPEG-Fehler: fehlerhafte Länge";

    QTest::newRow("JPEG named .png") << Write("flag.png", baseline) << "unbekanntes Bildformat";
    QTest::newRow("JPEG without extension") << Write("flag", baseline) << "unbekanntes Bildformat";

    // Judged by the bytes read, not by the size stat reports: 0 here, with text behind it.
    QVERIFY(QFile::link("/proc/self/status", dir_.filePath("proc.jpg")));
    QTest::newRow("stat size 0, content not JPEG") << Given("proc.jpg") << "keine JPEG-Datei";

    QVERIFY(QDir(dir_.path()).mkdir("folder.jpg"));
    QTest::newRow("directory") << Given("folder.jpg") << "Ordner";
    QVERIFY(::mkfifo(QFile::encodeName(dir_.filePath("fifo.jpg")).constData(), 0600) == 0);
    QTest::newRow("FIFO") << Given("fifo.jpg") << "keine gewöhnliche Datei";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(sock >= 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(dir_.filePath("socket.jpg"));
    QVERIFY(std::size_t(socketPath.size()) < sizeof address.sun_path);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.constData());
    const bool bound = ::bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(sock); // the socket file stays
    QVERIFY(bound);
    QTest::newRow("socket") << Given("socket.jpg") << "keine gewöhnliche Datei";
    QVERIFY(QFile::link("/dev/null", dir_.filePath("device.jpg")));
    QTest::newRow("device") << Given("device.jpg") << "keine gewöhnliche Datei";
    QTest::newRow("missing") << Given("missing.jpg") << "kann nicht geöffnet werden: Datei nicht gefunden";
    QTest::newRow("missing, name with space and umlaut") << Given("Flagge Ä.jpg") << "kann nicht geöffnet werden: Datei nicht gefunden";
}

void TestJpegLoader::fails()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);

    try {
        const QImage image = vel::LoadPicture(path);
        QFAIL(qPrintable(QStringLiteral("loaded, %1 × %2").arg(image.width()).arg(image.height())));
    } catch (const vel::LoadError &e) {
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.contains(path), qPrintable(message));
        QVERIFY2(message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
    }
}

// A progressive file holds the same coefficients as the baseline file of the same picture and
// quality, only sent in several scans; so it must decode to the same pixels, also scaled (where
// libjpeg needs fewer of its scans).
void TestJpegLoader::progressiveAsBaseline_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::newRow("1/8: 500 × 375") << QSize(500, 375);
    QTest::newRow("1/4: 1000 × 750") << QSize(1000, 750);
    QTest::newRow("1/8, then averaged: 133 × 100") << QSize(133, 100);
}

void TestJpegLoader::progressiveAsBaseline()
{
    QFETCH(QSize, wanted);
    static const QString baseline = Write("same-baseline.jpg", EncodeLarge(4000, 3000, false));
    static const QString progressive = Write("same-progressive.jpg", EncodeLarge(4000, 3000, true));
    const vel::DecodeFit fit = [wanted](QSize) { return wanted; };
    const QImage a = vel::LoadPicture(baseline, fit).image;
    const QImage b = vel::LoadPicture(progressive, fit).image;
    QCOMPARE(a.size(), wanted);
    QCOMPARE(b.size(), wanted);
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *p = a.constScanLine(y), *q = b.constScanLine(y);
        for (int i = 0; i < 3 * a.width(); ++i)
            worst = qMax(worst, qAbs(int(p[i]) - int(q[i])));
    }
    QCOMPARE(worst, 0);
}

QTEST_GUILESS_MAIN(TestJpegLoader)
#include "tst_jpegloader.moc"
