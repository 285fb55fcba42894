#pragma once
// What the two build-time renderers share (flagrender for the flag pictures, iconrender for the
// program icon): reporting a failure, reading a size argument, running Qt without a display, and
// painting an SVG file into an image. Header only: each tool is a single source file.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace svgrender {

inline int Fail(const char *tool, const std::string &message)
{
    std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
    return 1;
}

// A whole decimal number from 1 to `max`.
inline bool ParseSize(const char *text, int max, int &out)
{
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > max)
        return false;
    out = static_cast<int>(value);
    return true;
}

namespace detail {
inline QtMessageHandler defaultHandler = nullptr;

// The offscreen platform asks for a runtime directory that build machines often do not set; that
// notice would repeat for every picture in every build. Everything else, notably QtSvg's parser
// warnings, goes through unchanged.
inline void MessageFilter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (defaultHandler)
        defaultHandler(type, context, message);
}
} // namespace detail

// Call before the QGuiApplication is made: the tools run during the build, usually without a display.
inline void PrepareHeadless()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    detail::defaultHandler = qInstallMessageHandler(detail::MessageFilter);
}

// Paints the SVG file at `inPath` over the whole of `image`, antialiased; returns an error text,
// empty on success.
inline std::string Render(const char *inPath, QImage &image)
{
    QFile in(QString::fromLocal8Bit(inPath));
    if (!in.open(QIODevice::ReadOnly))
        return std::string("cannot read ") + inPath + ": " + in.errorString().toStdString();
    const QByteArray svg = in.readAll();
    QSvgRenderer renderer;
    if (svg.isEmpty() || !renderer.load(svg) || !renderer.isValid())
        return std::string("not a valid SVG: ") + inPath;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    renderer.render(&painter, QRectF(0, 0, image.width(), image.height()));
    return {};
}

} // namespace svgrender
