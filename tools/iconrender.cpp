// iconrender: paints the program icon (an SVG) with QtSvg into a square PNG with transparency.
//
//   iconrender IN.svg OUT.png SIZE [stored]
//
// Desktop icon themes want a PNG for every common size besides the SVG, for the
// menus and panels that do not draw SVG themselves. PNG support is built into
// QtGui, so the output does not hang on the image plugins of the build machine.
// With "stored" the PNG is written without compression, for a picture the program
// decodes at every start, where inflating costs more than the few KiB it saves.
// Every failure names the file and ends with a non-zero status.

#include "svgrender.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int fail(const std::string &message) { return svgrender::Fail("iconrender", message); }

} // namespace

int main(int argc, char *argv[])
{
    const bool stored = argc == 5 && std::strcmp(argv[4], "stored") == 0;
    if (argc != 4 && !stored) {
        std::fprintf(stderr, "usage: iconrender IN.svg OUT.png SIZE [stored]\n");
        return 2;
    }
    const char *inPath = argv[1];
    const char *outPath = argv[2];
    int size = 0;
    if (!svgrender::ParseSize(argv[3], 4096, size))
        return fail(std::string("invalid size ") + argv[3]);

    svgrender::PrepareHeadless();
    QGuiApplication app(argc, argv);

    // Transparent outside the drawing: the icon's rounded corners must show the panel behind them.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (const std::string error = svgrender::Render(inPath, image); !error.empty())
        return fail(error);
    // Straight alpha is what PNG stores; converting here keeps the writer from guessing.
    image = image.convertToFormat(QImage::Format_ARGB32);

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (stored)
            writer.setCompression(0);
        if (!writer.write(image))
            return fail(std::string("cannot encode ") + outPath + ": " + writer.errorString().toStdString());
    }

    // Written beside the target and renamed on success, so an interrupted build
    // never leaves a truncated icon that looks up to date.
    QSaveFile out(QString::fromLocal8Bit(outPath));
    if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !out.commit())
        return fail(std::string("cannot write ") + outPath + ": " + out.errorString().toStdString());
    return 0;
}
