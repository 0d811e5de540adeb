#pragma once

#include <QByteArray>
#include <QString>

namespace talevar {

// Longest side a portrait is kept at; larger pictures are scaled down to it.
inline constexpr int kPortraitMaxSide = 1024;
// Pictures with more pixels than this are refused before they are decoded (a 7000 x 7000
// photo still fits); a forged header could otherwise ask for gigabytes.
inline constexpr qint64 kPortraitMaxPixels = 50'000'000;

// A picture file made ready to be a character's portrait: JPEG bytes, or why it cannot be.
struct PortraitPicture {
    QByteArray jpeg;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Reads the picture at `path` (any format Qt reads), scales it so that its longest side is at
// most kPortraitMaxSide, and encodes it as JPEG. Refuses, with a message naming the file, a
// file that cannot be opened, one that is not a picture, and one too large to read.
PortraitPicture preparePortrait(const QString& path);

} // namespace talevar
