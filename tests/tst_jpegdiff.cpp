// The loader's full-size decoding against plain libjpeg's, byte for byte: files of every coding,
// sampling, size class and marker layout are written here, decoded by both and compared. Plain
// libjpeg is called as any program would (stdio source, default settings, RGB out, block smoothing
// off). Cut files are held to the rows libjpeg decoded completely before the cut, and to grey
// past it.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <utility>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/jpegloader.h"
#include "tests/jpegwriter.h"

namespace {

enum class Coding { Baseline, Optimised, Progressive, Arithmetic, ArithmeticProgressive, ScanPerComponent };
const char *const kCodingNames[] = {"baseline", "optimised Huffman", "progressive", "arithmetic",
                                    "arithmetic progressive", "one scan per component"};
constexpr Coding kCodings[] = {Coding::Baseline,   Coding::Optimised,           Coding::Progressive,
                               Coding::Arithmetic, Coding::ArithmeticProgressive, Coding::ScanPerComponent};

// The first component's sampling factors; the others are 1 × 1.
struct Sampling {
    const char *name;
    J_COLOR_SPACE stored;
    int h, v;
};
const Sampling kGrey{"grey", JCS_GRAYSCALE, 1, 1};
const Sampling kRgb{"RGB", JCS_RGB, 1, 1};
const Sampling k444{"4:4:4", JCS_YCbCr, 1, 1};
const Sampling k422{"4:2:2", JCS_YCbCr, 2, 1};
const Sampling k440{"4:4:0", JCS_YCbCr, 1, 2};
const Sampling k420{"4:2:0", JCS_YCbCr, 2, 2};
const Sampling k411{"4:1:1", JCS_YCbCr, 4, 1};
const Sampling k410{"4:1:0", JCS_YCbCr, 4, 2};
const Sampling kSamplings[] = {kGrey, kRgb, k444, k422, k440, k420, k411, k410};

// Under a block, odd, a multiple of every MCU above (32 × 16 at most), and large.
const QSize kTiny[] = {{1, 1}, {3, 2}, {5, 7}, {7, 3}};
const QSize kOdd(61, 37), kWhole(64, 32), kLarge(601, 403);

enum class Layout {
    Plain,        // JFIF header, tables, frame, scans
    NoJfif,       // no APP0 at all
    Comments,     // three comments of 60 KB before the frame: more than the loader reads at once
    Profile,      // an ICC profile (APP2) and an Exif block (APP1)
    BetweenScans, // a comment before every scan header, and fill bytes before every marker of those
    Trailing,     // bytes after the end-of-image marker
    FirstScanOnly, // the end-of-image marker right after the first scan, as a whole file
    ResentScan,   // the first scan once more after the last: its terms again, coarser (progressive only)
};
const char *const kLayoutNames[] = {"", "no JFIF", "60 KB comments", "ICC and Exif", "comments between scans",
                                    "bytes after the end",
                                    "ending after the first scan", "the first scan sent again at the end"};

struct Spec {
    Sampling sampling;
    QSize size;
    Coding coding = Coding::Baseline;
    Layout layout = Layout::Plain;
    int restartRows = 0;   // a restart marker every so many MCU rows
    int restartBlocks = 0; // or every so many MCUs
    bool flat = false;     // white below the top tenth: the data end long before the picture
};

QString Name(const Spec &s)
{
    QString name = QStringLiteral("%1 %2 %3x%4").arg(QLatin1String(kCodingNames[int(s.coding)]),
                                                     QLatin1String(s.sampling.name))
                       .arg(s.size.width()).arg(s.size.height());
    if (s.layout != Layout::Plain)
        name += QLatin1Char(' ') + QLatin1String(kLayoutNames[int(s.layout)]);
    if (s.restartRows)
        name += QStringLiteral(" restarts every %1 rows").arg(s.restartRows);
    if (s.restartBlocks)
        name += QStringLiteral(" restarts every %1 MCUs").arg(s.restartBlocks);
    if (s.flat)
        name += QStringLiteral(" white below a tenth");
    return name;
}

// A segment FF `code` with `length` bytes of payload, none of them 0xFF.
QByteArray Segment(unsigned char code, int length, char fill)
{
    QByteArray s;
    s.append(char(0xFF)).append(char(code)).append(char((length + 2) >> 8)).append(char((length + 2) & 0xFF));
    s.append(QByteArray(length, fill));
    return s;
}

// The spans [begin, end) of entropy-coded data, scan by scan: after each scan header up to the
// first marker that is neither a stuffed byte nor a restart marker.
std::vector<std::pair<qsizetype, qsizetype>> ScanData(const QByteArray &jpeg)
{
    const auto byte = [&jpeg](qsizetype i) { return static_cast<unsigned char>(jpeg[i]); };
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    qsizetype at = 2; // past SOI
    while (at + 3 < jpeg.size() && byte(at) == 0xFF) {
        while (at + 1 < jpeg.size() && byte(at + 1) == 0xFF)
            ++at; // fill bytes
        const int code = byte(at + 1);
        if (code == 0xD9)
            break;
        at += 2 + (byte(at + 2) << 8 | byte(at + 3));
        if (code != 0xDA)
            continue;
        qsizetype end = at;
        while (end + 1 < jpeg.size() && !(byte(end) == 0xFF && byte(end + 1) != 0x00 && (byte(end + 1) < 0xD0 || byte(end + 1) > 0xD7)))
            ++end;
        spans.emplace_back(at, end);
        at = end;
    }
    return spans;
}

QByteArray Encode(const Spec &s)
{
    const bool grey = s.sampling.stored == JCS_GRAYSCALE;
    std::array<jpeg_scan_info, 3> perComponent {};
    QByteArray jpeg = Compress(
        [&](jpeg_compress_struct &c) {
            c.image_width = JDIMENSION(s.size.width());
            c.image_height = JDIMENSION(s.size.height());
            c.input_components = grey ? 1 : 3;
            c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
            jpeg_set_defaults(&c);
            jpeg_set_quality(&c, 85, TRUE);
            jpeg_set_colorspace(&c, s.sampling.stored);
            c.comp_info[0].h_samp_factor = s.sampling.h;
            c.comp_info[0].v_samp_factor = s.sampling.v;
            c.write_JFIF_header = s.layout == Layout::NoJfif ? FALSE : c.write_JFIF_header;
            c.optimize_coding = s.coding == Coding::Optimised ? TRUE : FALSE;
            c.arith_code = s.coding == Coding::Arithmetic || s.coding == Coding::ArithmeticProgressive ? TRUE : FALSE;
            if (s.coding == Coding::Progressive || s.coding == Coding::ArithmeticProgressive)
                jpeg_simple_progression(&c);
            if (s.coding == Coding::ScanPerComponent) {
                for (int i = 0; i < c.num_components; ++i) {
                    perComponent[std::size_t(i)].comps_in_scan = 1;
                    perComponent[std::size_t(i)].component_index[0] = i;
                    perComponent[std::size_t(i)].Se = DCTSIZE2 - 1;
                }
                c.scan_info = perComponent.data();
                c.num_scans = c.num_components;
            }
            c.restart_in_rows = s.restartRows;
            c.restart_interval = unsigned(s.restartBlocks);
        },
        [&](JSAMPLE *out, int y) {
            // Gradients, hard edges and a little noise in every channel, so that every block has
            // AC terms and no row is the flat grey of missing data.
            for (int x = 0; x < s.size.width(); ++x) {
                if (s.flat && y >= s.size.height() / 10) {
                    for (int k = 0; k < (grey ? 1 : 3); ++k)
                        *out++ = 255;
                    continue;
                }
                const unsigned noise = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) >> 27;
                const int edge = ((x / 5 + y / 3) % 2) * 60;
                for (int k = 0; k < (grey ? 1 : 3); ++k)
                    *out++ = JSAMPLE((x * (3 + 2 * k) + y * (5 - k) + edge + int(noise) + 40 * k) % 200 + 20);
            }
        },
        [&](jpeg_compress_struct &c) {
            if (s.layout == Layout::Comments) {
                const QByteArray text(60000, 'v');
                for (int i = 0; i < 3; ++i)
                    jpeg_write_marker(&c, JPEG_COM, reinterpret_cast<const JOCTET *>(text.constData()), text.size());
            }
            if (s.layout == Layout::Profile) {
                std::vector<JOCTET> profile(3000);
                for (std::size_t i = 0; i < profile.size(); ++i)
                    profile[i] = JOCTET(i % 251);
                jpeg_write_icc_profile(&c, profile.data(), unsigned(profile.size()));
                QByteArray exif("Exif\0\0", 6);
                exif.append(QByteArray(200, 'e'));
                jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(exif.constData()), exif.size());
            }
        });
    if (s.layout == Layout::BetweenScans) {
        // libjpeg's header segments hold no 0xFF and its entropy data stuff every one, so FF DA is
        // found only where a scan header is.
        const QByteArray sos("\xFF\xDA", 2);
        const QByteArray before = Segment(0xFE, 1000, 'c') + QByteArray("\xFF\xFF", 2);
        for (qsizetype at = jpeg.indexOf(sos); at >= 0; at = jpeg.indexOf(sos, at + before.size() + 2))
            jpeg.insert(at, before);
    }
    if (s.layout == Layout::FirstScanOnly)
        jpeg = jpeg.left(ScanData(jpeg).front().second) + QByteArray("\xFF\xD9", 2);
    if (s.layout == Layout::ResentScan) {
        const qsizetype dataEnd = ScanData(jpeg).front().second;
        const qsizetype header = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2), dataEnd);
        jpeg.insert(jpeg.size() - 2, jpeg.mid(header, dataEnd - header));
    }
    if (s.layout == Layout::Trailing)
        jpeg.append(QByteArray("\x00\x01 not a picture \xFF\xD8\xFF", 20));
    return jpeg;
}

// Where to cut near `at` so that the cut falls inside a scan's data, not inside a marker segment:
// there plain libjpeg would read a segment cut short, while the loader hands on only whole ones.
qsizetype InScanData(const std::vector<std::pair<qsizetype, qsizetype>> &spans, qsizetype at)
{
    qsizetype best = spans.front().first + 1;
    for (const auto &[begin, end] : spans)
        if (begin < at)
            best = std::min(at, end - 1);
    return best;
}

// Plain libjpeg's decoding of a file, and where its source ran out of data, if it did.
struct Reference {
    QImage image;
    QString error;
    int warnings = 0;
    int scans = 0;    // scans read
    int imcuRows = 0; // picture rows in a row of iMCUs
    int endScan = 0;  // the scan being read when the data ended; 0: they did not
    int endRow = 0;   // and its row of iMCUs
};

struct ReferenceErrors {
    jpeg_error_mgr pub; // first, so that libjpeg's pointer to it leads back here
    std::jmp_buf jump;
    Reference *ref;
};

void ReferenceExit(j_common_ptr cinfo)
{
    auto *e = reinterpret_cast<ReferenceErrors *>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    e->ref->error = QString::fromLocal8Bit(text);
    std::longjmp(e->jump, 1);
}

void ReferenceMessage(j_common_ptr cinfo, int level)
{
    auto *e = reinterpret_cast<ReferenceErrors *>(cinfo->err);
    if (level >= 0)
        return;
    ++e->ref->warnings;
    const auto *d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (cinfo->err->msg_code == JWRN_JPEG_EOF && e->ref->endScan == 0) {
        e->ref->endScan = d->input_scan_number;
        e->ref->endRow = int(d->input_iMCU_row);
    }
}

// Separate from Plain() so that nothing setjmp could leave indeterminate lives in this frame.
void RunPlain(jpeg_decompress_struct &cinfo, ReferenceErrors &err, std::FILE *file)
{
    if (setjmp(err.jump))
        return;
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.do_block_smoothing = FALSE;
    jpeg_start_decompress(&cinfo);
    Reference &ref = *err.ref;
    ref.imcuRows = cinfo.max_v_samp_factor * cinfo.min_DCT_scaled_size;
    ref.image = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = ref.image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    ref.scans = cinfo.input_scan_number;
}

Reference Plain(const QString &path)
{
    Reference ref;
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        ref.error = QStringLiteral("cannot open");
        return ref;
    }
    jpeg_decompress_struct cinfo {};
    ReferenceErrors err {};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ReferenceExit;
    err.pub.emit_message = ReferenceMessage;
    err.ref = &ref;
    RunPlain(cinfo, err, file);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return ref;
}

QString Rgb(const uchar *p) { return QStringLiteral("(%1, %2, %3)").arg(p[0]).arg(p[1]).arg(p[2]); }

// Empty if rows [from, to) of the two pictures are the same bytes, else where and how they differ.
QString Difference(const QImage &got, const QImage &want, int from, int to)
{
    int rows = 0, worst = 0, firstRow = -1, firstX = 0;
    for (int y = from; y < to; ++y) {
        const uchar *a = got.constScanLine(y), *b = want.constScanLine(y);
        bool differs = false;
        for (int i = 0; i < 3 * got.width(); ++i) {
            if (a[i] == b[i])
                continue;
            if (firstRow < 0) {
                firstRow = y;
                firstX = i / 3;
            }
            differs = true;
            worst = std::max(worst, std::abs(a[i] - b[i]));
        }
        rows += differs ? 1 : 0;
    }
    if (firstRow < 0)
        return {};
    return QStringLiteral("%1 of rows %2..%3 differ, by up to %4 levels; first at (%5, %6): %7, libjpeg %8")
        .arg(rows).arg(from).arg(to - 1).arg(worst).arg(firstX).arg(firstRow)
        .arg(Rgb(got.constScanLine(firstRow) + 3 * firstX), Rgb(want.constScanLine(firstRow) + 3 * firstX));
}

// What libjpeg makes of blocks without data: every sample 128.
bool IsFill(const QImage &image, int y)
{
    const uchar *p = image.constScanLine(y);
    return std::all_of(p, p + 3 * image.width(), [](uchar v) { return v == 128; });
}

} // namespace

class TestJpegDiff : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesLibjpeg_data();
    void matchesLibjpeg();
    void cutMatchesLibjpeg_data();
    void cutMatchesLibjpeg();

private:
    QString Write(const QString &name, const QByteArray &data) const;

    QTemporaryDir dir_;
};

QString TestJpegDiff::Write(const QString &name, const QByteArray &data) const
{
    return WriteFixture(dir_.filePath(name), data);
}

void TestJpegDiff::initTestCase() { QVERIFY(dir_.isValid()); }

void TestJpegDiff::matchesLibjpeg_data()
{
    QTest::addColumn<QString>("path");
    std::vector<Spec> specs;
    for (Coding coding : kCodings) {
        for (const Sampling &sampling : kSamplings) {
            for (const QSize &size : kTiny)
                specs.push_back({sampling, size, coding});
            for (const QSize &size : {kOdd, kWhole, kLarge})
                specs.push_back({sampling, size, coding});
        }
        for (const Sampling &sampling : {kGrey, k420, k411}) {
            for (const QSize &size : {kOdd, kLarge}) {
                specs.push_back({sampling, size, coding, Layout::Plain, 1});
                specs.push_back({sampling, size, coding, Layout::Plain, 0, 5});
            }
        }
        for (Layout layout : {Layout::NoJfif, Layout::Comments, Layout::Profile, Layout::BetweenScans,
                              Layout::Trailing, Layout::FirstScanOnly})
            for (const QSize &size : {kTiny[3], kOdd, kLarge})
                specs.push_back({k420, size, coding, layout});
        for (const Sampling &sampling : {kGrey, k420})
            specs.push_back({sampling, kLarge, coding, Layout::Plain, 0, 0, true});
        if (coding == Coding::Progressive || coding == Coding::ArithmeticProgressive)
            for (const Sampling &sampling : {kGrey, k420})
                for (const QSize &size : {kTiny[3], kOdd, kLarge})
                    specs.push_back({sampling, size, coding, Layout::ResentScan});
    }
    int n = 0;
    for (const Spec &spec : specs) {
        const QString name = Name(spec);
        QTest::newRow(qPrintable(name)) << Write(QStringLiteral("whole-%1.jpg").arg(n++), Encode(spec));
    }
}

void TestJpegDiff::matchesLibjpeg()
{
    QFETCH(QString, path);
    const Reference ref = Plain(path);
    QVERIFY2(ref.error.isEmpty(), qPrintable(ref.error));
    QCOMPARE(ref.warnings, 0);
    // Without a fit, and with one that asks for the file's own size, as a cell does.
    for (const vel::DecodeFit &fit : {vel::DecodeFit{}, vel::DecodeFit{[](QSize file) { return file; }}}) {
        vel::Picture picture;
        try {
            picture = vel::LoadPicture(path, fit);
        } catch (const vel::LoadError &e) {
            QFAIL(e.what());
        }
        QCOMPARE(picture.size, ref.image.size());
        QCOMPARE(picture.image.size(), ref.image.size());
        QCOMPARE(picture.image.format(), QImage::Format_RGB888);
        const QString difference = Difference(picture.image, ref.image, 0, ref.image.height());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

void TestJpegDiff::cutMatchesLibjpeg_data()
{
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("cut");
    int n = 0;
    for (Coding coding : kCodings) {
        for (const Sampling &sampling : {kGrey, k444, k420}) {
            for (const QSize &size : {kOdd, kLarge}) {
                for (int restartRows : {0, 1}) {
                    const Spec spec{sampling, size, coding, Layout::Plain, restartRows};
                    const QByteArray jpeg = Encode(spec);
                    const QString whole = Write(QStringLiteral("cut-%1.jpg").arg(n++), jpeg);
                    const auto spans = ScanData(jpeg);
                    const struct {
                        const char *where;
                        qsizetype at;
                    } cuts[] = {{"in the first scan", (spans.front().first + spans.front().second) / 2},
                                {"about half the file", InScanData(spans, jpeg.size() / 2)},
                                {"at about 90 % of the file", InScanData(spans, jpeg.size() * 9 / 10)}};
                    for (const auto &cut : cuts) {
                        const QString name = Name(spec) + QStringLiteral(", cut ") + QLatin1String(cut.where);
                        QTest::newRow(qPrintable(name))
                            << whole << Write(QStringLiteral("cut-%1.jpg").arg(n++), jpeg.left(cut.at));
                    }
                }
            }
        }
    }
}

void TestJpegDiff::cutMatchesLibjpeg()
{
    QFETCH(QString, whole);
    QFETCH(QString, cut);
    const Reference full = Plain(whole);
    QVERIFY2(full.error.isEmpty(), qPrintable(full.error));
    QCOMPARE(full.warnings, 0);
    const Reference ref = Plain(cut);
    QVERIFY2(ref.error.isEmpty(), qPrintable(ref.error));
    QVERIFY2(ref.endScan > 0, "the cut is not inside the picture's data");
    vel::Picture picture;
    try {
        picture = vel::LoadPicture(cut, vel::DecodeFit{});
    } catch (const vel::LoadError &e) {
        QFAIL(e.what());
    }
    const QImage &image = picture.image;
    const int height = full.image.height();
    QCOMPARE(image.size(), full.image.size());

    // Rows above the iMCU row libjpeg was reading in the last scan were complete; the last of them
    // may have taken its chroma from the row below.
    const int complete = ref.endScan == full.scans ? std::clamp(ref.endRow * full.imcuRows - 1, 0, height) : 0;
    const QString difference = Difference(image, full.image, 0, complete);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // Cut in the first scan, nothing reached the rows past it: grey from a few iMCU rows on (the
    // decoder may notice a row late, and the loader finishes a few rows past that).
    if (ref.endScan != 1)
        return;
    const int fillFrom = std::min(height, (ref.endRow + 6) * full.imcuRows);
    for (int y = fillFrom; y < height; ++y)
        QVERIFY2(IsFill(image, y), qPrintable(QStringLiteral("row %1 of %2 is not grey").arg(y).arg(height)));
    // Up to there, a single scan is libjpeg's own decoding of the cut file, or grey.
    if (full.scans == 1) {
        for (int y = complete; y < fillFrom; ++y)
            QVERIFY2(IsFill(image, y) || Difference(image, ref.image, y, y + 1).isEmpty(),
                     qPrintable(QStringLiteral("row %1: neither grey nor libjpeg's: %2")
                                    .arg(y).arg(Difference(image, ref.image, y, y + 1))));
    }
}

QTEST_GUILESS_MAIN(TestJpegDiff)
#include "tst_jpegdiff.moc"
