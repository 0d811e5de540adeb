// talevar-art: paints the pictures of the shipped campaign and characters.
//
//   talevar-art <assets folder> [--only <text>] [--preview <folder>]
//   talevar-art --store <store folder> [--only <text>] [--preview <folder>]
//   talevar-art --icon <packaging folder>
//
// Writes every picture of the catalogue as a JPEG below the assets folder (with --store, the
// pictures of the store campaigns below the store folder) (only those whose
// path contains <text> with --only) and, with --preview, a half-size PNG of each into <folder>
// for looking at. With --icon it paints the application icon instead, as
// icons/hicolor/<N>x<N>/apps/talevar.png at every size the desktop asks for,
// icons/hicolor/scalable/apps/talevar.svg and windows/talevar.ico. The output is the same on
// every run: each picture seeds its own generator.
#include "app_icon.h"
#include "art_canvas.h"
#include "art_catalogue.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QSvgGenerator>
#include <QTextStream>

namespace {

constexpr int kJpegQuality = 80;
constexpr double kGrain = 4.0; // levels of paper-like noise on covers, scenes and portraits

quint32 seedFor(const QString& path)
{
    // FNV-1a over the path: stable across runs and platforms, unlike the salted qHash.
    quint32 hash = 2166136261u;
    for (const char byte : path.toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return hash;
}

const int kIconSizes[] = {16, 32, 48, 64, 128, 256};

int usage(QTextStream& err)
{
    err << "usage: talevar-art <assets folder>|--store <store folder> [--only <text>] [--preview <folder>]\n"
           "       talevar-art --icon <packaging folder>\n";
    return 2;
}

bool writeFolderOf(const QString& file)
{
    return QDir().mkpath(QFileInfo(file).absolutePath());
}

// A Windows icon file holding one PNG per size (the ICO layout Windows Vista and later read).
QByteArray icoOf(const QList<QByteArray>& pngs, const QList<int>& sizes)
{
    QByteArray ico;
    QDataStream stream(&ico, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream << quint16(0) << quint16(1) << quint16(pngs.size());
    quint32 offset = 6 + 16 * static_cast<quint32>(pngs.size());
    for (qsizetype i = 0; i < pngs.size(); ++i) {
        const quint8 side = sizes[i] >= 256 ? 0 : static_cast<quint8>(sizes[i]); // 0 means 256
        stream << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32)
               << quint32(pngs[i].size()) << offset;
        offset += static_cast<quint32>(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        stream.writeRawData(png.constData(), static_cast<int>(png.size()));
    return ico;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return writeFolderOf(path) && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int paintIcons(const QDir& packaging, QTextStream& out, QTextStream& err)
{
    QList<QByteArray> pngs;
    QList<int> sizes;
    for (const int size : kIconSizes) {
        QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        talevar::art::paintAppIcon(painter, size);
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        icon.save(&buffer, "PNG");
        const QString target = packaging.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/talevar.png").arg(size));
        if (png.isEmpty() || !writeFile(target, png)) {
            err << "cannot write " << target << "\n";
            return 1;
        }
        out << target << "\n";
        pngs.append(png);
        sizes.append(size);
    }
    const QString ico = packaging.filePath(QStringLiteral("windows/talevar.ico"));
    if (!writeFile(ico, icoOf(pngs, sizes))) {
        err << "cannot write " << ico << "\n";
        return 1;
    }
    out << ico << "\n";
    const QString svg = packaging.filePath(QStringLiteral("icons/hicolor/scalable/apps/talevar.svg"));
    if (!writeFolderOf(svg)) {
        err << "cannot write " << svg << "\n";
        return 1;
    }
    QSvgGenerator generator;
    generator.setFileName(svg);
    generator.setSize(QSize(256, 256));
    generator.setViewBox(QRectF(0, 0, 256, 256));
    generator.setTitle(QStringLiteral("Talevar"));
    QPainter painter(&generator);
    talevar::art::paintAppIcon(painter, 256);
    painter.end();
    out << svg << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList args = app.arguments().mid(1);
    QString assets;
    QString only;
    QString preview;
    if (args.size() == 2 && args[0] == QLatin1String("--icon"))
        return paintIcons(QDir(args[1]), out, err);
    bool store = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            only = args[++i];
        else if (args[i] == QLatin1String("--preview") && i + 1 < args.size())
            preview = args[++i];
        else if (args[i] == QLatin1String("--store") && i + 1 < args.size() && assets.isEmpty()) {
            store = true;
            assets = args[++i];
        } else if (assets.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            assets = args[i];
        else
            return usage(err);
    }
    if (assets.isEmpty())
        return usage(err);

    const QDir root(assets);
    int written = 0;
    for (const talevar::art::ArtPiece& piece : (store ? talevar::art::storeCatalogue() : talevar::art::artCatalogue())) {
        if (!only.isEmpty() && !piece.path.contains(only))
            continue;
        talevar::art::ArtCanvas canvas(piece.size.width(), piece.size.height(), seedFor(piece.path));
        piece.paint(canvas);
        if (piece.size.width() >= 512)
            canvas.grain(kGrain);
        const QImage picture = canvas.image().convertToFormat(QImage::Format_RGB32);
        const QString target = root.filePath(piece.path);
        if (!writeFolderOf(target) || !picture.save(target, "JPG", kJpegQuality)) {
            err << "cannot write " << target << "\n";
            return 1;
        }
        if (!preview.isEmpty()) {
            QDir().mkpath(preview);
            QString name = piece.path;
            name.replace(QLatin1Char('/'), QLatin1String("__")).replace(QLatin1String(".jpg"), QLatin1String(".png"));
            picture.scaled(picture.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .save(QDir(preview).filePath(name), "PNG");
        }
        out << piece.path << "  (" << QFileInfo(target).size() / 1024 << " KB)\n";
        out.flush();
        ++written;
    }
    out << written << " pictures\n";
    return 0;
}
