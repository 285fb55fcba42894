#pragma once
// A PDF as poppler's tools read it (poppler-utils), apart from the program that wrote it: its
// pages' sizes, each page's text as `pdftotext -layout` sets it, its words with their boxes
// (`pdftotext -bbox -raw`), its pictures (`pdfimages -list`) and a page rendered (`pdftoppm`).
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace poppler {

constexpr double kMmPerPt = 25.4 / 72.0;

struct Word {
    QString text;
    QRectF mm; // from the page's top left corner
};

struct Page {
    QSizeF pt;      // as pdfinfo gives it
    QString layout; // pdftotext -layout
    QList<Word> words; // every word drawn, in the order drawn
};

struct Pdf {
    QList<Page> pages;
    QString error; // empty when read
};

// A tool's standard output; empty with `error` set when it cannot run or fails.
inline QByteArray Run(const QString &tool, const QStringList &args, QString *error)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("%1 %2: %3 %4")
                     .arg(tool, args.join(QLatin1Char(' ')), p.errorString(), QString::fromLocal8Bit(p.readAllStandardError()));
        return {};
    }
    return p.readAllStandardOutput();
}

inline QList<Word> ReadWords(const QByteArray &bboxHtml, int page)
{
    QList<Word> words;
    QXmlStreamReader xml(bboxHtml);
    int at = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++at;
        } else if (xml.name() == QLatin1String("word") && at == page) {
            const auto a = xml.attributes();
            const QRectF pt(QPointF(a.value("xMin").toDouble(), a.value("yMin").toDouble()),
                            QPointF(a.value("xMax").toDouble(), a.value("yMax").toDouble()));
            words.push_back({xml.readElementText(),
                             QRectF(pt.topLeft() * kMmPerPt, pt.size() * kMmPerPt)});
        }
    }
    return words;
}

inline Pdf Read(const QString &path)
{
    Pdf pdf;
    const QString info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                QStringLiteral("-l"), QStringLiteral("100"), path}, &pdf.error));
    if (!pdf.error.isEmpty())
        return pdf;
    static const QRegularExpression sizeLine(QStringLiteral(R"(^Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts)"),
                                             QRegularExpression::MultilineOption);
    for (auto m = sizeLine.globalMatch(info); m.hasNext();) {
        const auto one = m.next();
        pdf.pages.push_back({QSizeF(one.captured(2).toDouble(), one.captured(3).toDouble()), {}, {}});
    }
    if (pdf.pages.isEmpty()) {
        pdf.error = QStringLiteral("pdfinfo names no page: ") + info;
        return pdf;
    }
    // In the content's own order (-raw): otherwise pdftotext drops a word drawn again over itself
    // (as for fake bold), and a halo made of copies of a label would go unseen.
    const QByteArray bbox = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-raw"), path,
                                                              QStringLiteral("-")},
                                &pdf.error);
    for (int i = 0; i < pdf.pages.size() && pdf.error.isEmpty(); ++i) {
        const QString n = QString::number(i + 1);
        pdf.pages[i].layout = QString::fromUtf8(Run(QStringLiteral("pdftotext"),
                                                    {QStringLiteral("-layout"), QStringLiteral("-f"), n,
                                                     QStringLiteral("-l"), n, path, QStringLiteral("-")},
                                                    &pdf.error));
        pdf.pages[i].words = ReadWords(bbox, i + 1);
    }
    return pdf;
}

// The pictures in the file, one line each after pdfimages' two lines of heading; -1 on failure.
inline int PictureCount(const QString &path, QString *error)
{
    const QStringList lines = QString::fromUtf8(Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}, error))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!error->isEmpty() || lines.size() < 2 || !lines[1].startsWith(QLatin1String("---")))
        return -1;
    return int(lines.size() - 2);
}

// Page `page` (from 1) rendered at `dpi`, in colour; a null image on failure.
inline QImage Render(const QString &path, int page, int dpi, QString *error)
{
    QTemporaryDir dir;
    const QString n = QString::number(page), out = dir.filePath(QStringLiteral("page"));
    Run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-singlefile"),
                                     path, out},
        error);
    return error->isEmpty() ? QImage(out + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32) : QImage();
}

} // namespace poppler
