/*
 * Turns a picture file into JPEG bytes fit to store as a portrait. preparePortrait() checks the
 * file and the size in its header, decodes it, scales it down, flattens transparency and encodes
 * the result. Each failing step leaves early through refused(), so a caller gets either bytes or a
 * message, not both.
 */
#include "pictures/portrait_picture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace talevar {

namespace {

// The non-empty message is what makes ok() false; the bytes stay empty.
PortraitPicture refused(const QString& message) {
    return PortraitPicture{{}, message};
}

} // namespace

PortraitPicture preparePortrait(const QString& path) {
    const QString shown = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile())
        return refused(QStringLiteral("The portrait \"%1\" is not a file that can be read.").arg(path));
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Decide by the content, not by the name: a text file called .png is still no picture.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return refused(QStringLiteral("The portrait \"%1\" is not a picture (PNG, JPEG, WebP, GIF or BMP).").arg(shown));
    // Comes from the header, before decoding. Some formats give no valid size here; then the pixel
    // limit is not applied and read() decides.
    const QSize size = reader.size();
    // The product is taken in 64 bits, as two large sides overflow an int. 10000 x 6000 is 60
    // million and is refused.
    if (size.isValid() && qint64(size.width()) * size.height() > kPortraitMaxPixels)
        return refused(QStringLiteral("The portrait \"%1\" is too large to read (%2 x %3 pixels; at most %4 million).")
                           .arg(shown)
                           .arg(size.width())
                           .arg(size.height())
                           .arg(kPortraitMaxPixels / 1'000'000));
    QImage image = reader.read();
    if (image.isNull()) {
        if (reader.error() == QImageReader::InvalidDataError && size.isValid())
            return refused(QStringLiteral("The portrait \"%1\" is too large to read or damaged: %2.")
                               .arg(shown, reader.errorString()));
        return refused(QStringLiteral("The portrait \"%1\" cannot be read: %2.").arg(shown, reader.errorString()));
    }
    // Both sides are bounded and the ratio kept: 4000 x 3000 becomes 1024 x 768. Smaller pictures
    // are not enlarged.
    if (image.width() > kPortraitMaxSide || image.height() > kPortraitMaxSide)
        image = image.scaled(kPortraitMaxSide, kPortraitMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency: lay a picture with an alpha channel on black, as the cards are dark.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::black);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    PortraitPicture result;
    // Writes straight into result.jpeg, so `result` has to outlive the buffer.
    QBuffer buffer(&result.jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(90);
    if (!writer.write(image))
        return refused(QStringLiteral("The portrait \"%1\" cannot be stored: %2.").arg(shown, writer.errorString()));
    return result;
}

} // namespace talevar
