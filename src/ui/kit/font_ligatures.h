#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace talevar {

// The ligatures of a TrueType or OpenType font that spell a printable ASCII name (as an icon
// font names its glyphs: "home", "arrow_back"), each with the glyph it becomes. Read straight
// from the font's character map and the ligature substitutions of its GSUB table, so the
// answer needs neither a font engine nor text shaping, and may be read on any thread.
// Where two substitutions spell the same name, the earlier lookup wins, as in shaping.
// A font without such ligatures, or with tables that do not hold together, gives an empty map.
QHash<QString, quint32> fontLigatures(const QByteArray& font);

} // namespace talevar
