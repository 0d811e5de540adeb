// talevar-art: paints the pictures of the shipped campaign and characters.
//
//   talevar-art <assets folder> [--only <text>] [--preview <folder>]
//   talevar-art --store <store folder> [--only <text>] [--preview <folder>]
//
// Writes every picture of the catalogue as a JPEG below the assets folder (with --store, the
// pictures of the store campaigns below the store folder) (only those whose
// path contains <text> with --only) and, with --preview, a half-size PNG of each into <folder>
// for looking at. The output is the same on every run: each picture seeds its own generator.
#include "art_canvas.h"
#include "art_catalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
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

int usage(QTextStream& err)
{
    err << "usage: talevar-art <assets folder>|--store <store folder> [--only <text>] [--preview <folder>]\n";
    return 2;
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
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !picture.save(target, "JPG", kJpegQuality)) {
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
