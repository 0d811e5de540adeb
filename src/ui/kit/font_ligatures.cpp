/*
 * Recovers icon names from a font by walking its binary tables. fontLigatures() locates the
 * character map and the substitution table, turns the first into a glyph-to-character map, and
 * uses that to spell out the component glyphs of each ligature in the second. All reads go through
 * one FontBytes, whose failure flag stays set once a read misses the data. The loops stop on that
 * flag and the final check discards what was gathered, so a damaged font gives an empty map rather
 * than a partial one.
 */
#include "ui/kit/font_ligatures.h"

#include <optional>
#include <vector>

namespace talevar {

namespace {

// Big-endian reads that remember whether any of them fell outside the font.
class FontBytes {
public:
    explicit FontBytes(const QByteArray& bytes) : m_bytes(bytes) {}

    quint32 u16(qsizetype at) { return read(at, 2); }
    quint32 u32(qsizetype at) { return read(at, 4); }
    bool ok() const { return m_ok; }

    // Where the table with this tag starts, when the font has it whole.
    std::optional<qsizetype> table(const char (&tag)[5]) {
        // The table count sits at offset 4, and the 16-byte records follow a 12-byte header, so
        // the third record starts at 12 + 16 * 2 = 44. Each holds a tag, a checksum, an offset and
        // a length.
        const quint32 count = u16(4);
        for (quint32 i = 0; i < count && m_ok; ++i) {
            const qsizetype record = 12 + 16 * qsizetype(i);
            if (record + 16 > m_bytes.size())
                break;
            if (m_bytes.mid(record, 4) != QByteArray(tag, 4))
                continue;
            // Widened before adding: on a 64-bit build two 32-bit values cannot wrap around and
            // slip past the size check.
            const qsizetype offset = u32(record + 8);
            const qsizetype length = u32(record + 12);
            if (offset + length > m_bytes.size())
                return std::nullopt;
            return offset;
        }
        return std::nullopt;
    }

private:
    quint32 read(qsizetype at, int size) {
        if (at < 0 || at + size > m_bytes.size()) {
            // The 0 returned here is also a legal value, so callers must look at ok() before
            // trusting a result.
            m_ok = false;
            return 0;
        }
        quint32 value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | static_cast<uchar>(m_bytes.at(at + i));
        return value;
    }

    // A reference, not a copy: the array must outlive the reader.
    const QByteArray& m_bytes;
    bool m_ok = true;
};

// Starts after the space (0x20), so a ligature with a space in it yields no name.
constexpr char16_t kFirstPrintable = 0x21;
constexpr char16_t kLastPrintable = 0x7e;

// The glyph of code point `c` in a format 4 subtable at `at`, or 0.
quint32 format4Glyph(FontBytes& f, qsizetype at, quint32 c) {
    // The field stores twice the segment count. Four parallel arrays follow, with two bytes of
    // padding after the end codes, which is the extra 2 in starts.
    const quint32 segments = f.u16(at + 6) / 2;
    const qsizetype ends = at + 14;
    const qsizetype starts = ends + 2 * segments + 2;
    const qsizetype deltas = starts + 2 * segments;
    const qsizetype rangeOffsets = deltas + 2 * segments;
    for (quint32 s = 0; s < segments && f.ok(); ++s) {
        // Segments are sorted by end code, so the first one ending at or after c is the only one
        // that can hold it; if it starts later, c lies in a gap.
        if (f.u16(ends + 2 * s) < c)
            continue;
        const quint32 start = f.u16(starts + 2 * s);
        if (start > c)
            return 0;
        const quint32 delta = f.u16(deltas + 2 * s);
        const qsizetype rangeOffset = f.u16(rangeOffsets + 2 * s);
        // The delta is added modulo 65536, which lets it act as negative: c = 97 with delta 65504
        // gives 65601, masked to glyph 65.
        if (rangeOffset == 0)
            return (c + delta) & 0xffff;
        // A non-zero range offset counts from its own position in the array, not from the start of
        // the subtable. A glyph of 0 found there means missing and must not get the delta added.
        const quint32 glyph = f.u16(rangeOffsets + 2 * s + rangeOffset + 2 * (c - start));
        return glyph == 0 ? 0 : (glyph + delta) & 0xffff;
    }
    return 0;
}

// The glyph of code point `c` in a format 12 subtable at `at`, or 0.
quint32 format12Glyph(FontBytes& f, qsizetype at, quint32 c) {
    const quint32 groups = f.u32(at + 12);
    for (quint32 g = 0; g < groups && f.ok(); ++g) {
        const qsizetype group = at + 16 + 12 * qsizetype(g);
        const quint32 first = f.u32(group);
        const quint32 last = f.u32(group + 4);
        // A group maps consecutive characters to consecutive glyphs: if it runs from 0x61 to 0x7a
        // and starts at glyph 10, 0x63 becomes 10 + 2 = 12.
        if (c >= first && c <= last)
            return f.u32(group + 8) + (c - first);
    }
    return 0;
}

// Which printable ASCII character each glyph draws, from the font's Unicode character map.
QHash<quint32, QChar> printableCharacters(FontBytes& f, qsizetype cmap) {
    QHash<quint32, QChar> characters;
    const quint32 subtables = f.u16(cmap + 2);
    for (quint32 i = 0; i < subtables && f.ok(); ++i) {
        const qsizetype record = cmap + 4 + 8 * qsizetype(i);
        const quint32 platform = f.u16(record);
        const quint32 encoding = f.u16(record + 2);
        // Platform 0 is Unicode; platform 3 is Windows, where encodings 1 and 10 are its Unicode
        // maps. Others number characters differently and would give wrong letters.
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode)
            continue;
        const qsizetype at = cmap + f.u32(record + 4);
        const quint32 format = f.u16(at);
        if (format != 4 && format != 12)
            continue;
        for (char16_t c = kFirstPrintable; c <= kLastPrintable; ++c) {
            const quint32 glyph = format == 4 ? format4Glyph(f, at, c) : format12Glyph(f, at, c);
            // When two characters share a glyph, the lower code point keeps it. Glyph 0 stands for
            // a missing character and is never entered, which coverageGlyphs() relies on.
            if (glyph != 0 && !characters.contains(glyph))
                characters.insert(glyph, QChar(c));
        }
        // The first subtable that yields anything is used alone; later ones are not merged in.
        if (!characters.isEmpty())
            break;
    }
    return characters;
}

// The glyphs of a coverage table, in coverage order, at most `limit` of them.
std::vector<quint32> coverageGlyphs(FontBytes& f, qsizetype at, quint32 limit) {
    std::vector<quint32> glyphs;
    const quint32 format = f.u16(at);
    const quint32 count = f.u16(at + 2);
    if (format == 1) {
        for (quint32 i = 0; i < count && glyphs.size() < limit && f.ok(); ++i)
            glyphs.push_back(f.u16(at + 4 + 2 * qsizetype(i)));
    } else if (format == 2) {
        for (quint32 r = 0; r < count && f.ok(); ++r) {
            const qsizetype range = at + 4 + 6 * qsizetype(r);
            const quint32 first = f.u16(range);
            const quint32 last = f.u16(range + 2);
            const quint32 index = f.u16(range + 4);
            // The range's index says where its first glyph belongs: glyphs 40 to 42 with index 5
            // fill places 5 to 7. Places skipped by a gap stay 0, which has no character, so
            // addLigatures() passes over them. The limit keeps the vector no longer than the
            // number of sets.
            for (quint32 glyph = first; glyph <= last && index + (glyph - first) < limit; ++glyph) {
                if (glyphs.size() <= index + (glyph - first))
                    glyphs.resize(index + (glyph - first) + 1);
                glyphs[index + (glyph - first)] = glyph;
            }
        }
    }
    return glyphs;
}

// Adds the names spelt by one ligature substitution subtable (format 1) at `at`.
void addLigatures(FontBytes& f, qsizetype at, const QHash<quint32, QChar>& characters,
                  QHash<QString, quint32>& names) {
    if (f.u16(at) != 1)
        return;
    const quint32 sets = f.u16(at + 4);
    // Coverage and sets run in parallel: the glyph at place s is the first component of every
    // ligature in set s.
    const std::vector<quint32> firsts = coverageGlyphs(f, at + f.u16(at + 2), sets);
    for (quint32 s = 0; s < sets && s < firsts.size() && f.ok(); ++s) {
        const auto first = characters.constFind(firsts[s]);
        if (first == characters.constEnd())
            continue;
        const qsizetype set = at + f.u16(at + 6 + 2 * qsizetype(s));
        const quint32 ligatures = f.u16(set);
        for (quint32 l = 0; l < ligatures && f.ok(); ++l) {
            const qsizetype ligature = set + f.u16(set + 2 + 2 * qsizetype(l));
            const quint32 glyph = f.u16(ligature);
            const quint32 components = f.u16(ligature + 2);
            QString name(first.value());
            // The component count includes the first glyph, which is known from the coverage and
            // not stored again. For "home" the count is 4, and o, m and e are read at offsets 4, 6
            // and 8.
            for (quint32 c = 1; c < components && f.ok(); ++c) {
                const auto character = characters.constFind(f.u16(ligature + 4 + 2 * qsizetype(c - 1)));
                if (character == characters.constEnd()) {
                    // One component without a printable character rules out the whole ligature;
                    // the empty name marks it for the check below.
                    name.clear();
                    break;
                }
                name += character.value();
            }
            if (!name.isEmpty() && !names.contains(name))
                names.insert(name, glyph);
        }
    }
}

} // namespace

QHash<QString, quint32> fontLigatures(const QByteArray& font) {
    FontBytes f(font);
    const std::optional<qsizetype> cmap = f.table("cmap");
    const std::optional<qsizetype> gsub = f.table("GSUB");
    if (!cmap || !gsub || !f.ok())
        return {};
    const QHash<quint32, QChar> characters = printableCharacters(f, *cmap);
    if (characters.isEmpty() || !f.ok())
        return {};

    constexpr quint32 kLigatureSubstitution = 4;
    constexpr quint32 kExtension = 7;
    QHash<QString, quint32> names;
    // Offsets in these tables count from the structure that holds them, so each level adds to its
    // parent's position. Every lookup is visited, whichever script or feature uses it.
    const qsizetype lookupList = *gsub + f.u16(*gsub + 8);
    const quint32 lookups = f.u16(lookupList);
    for (quint32 i = 0; i < lookups && f.ok(); ++i) {
        const qsizetype lookup = lookupList + f.u16(lookupList + 2 + 2 * qsizetype(i));
        const quint32 type = f.u16(lookup);
        const quint32 subtables = f.u16(lookup + 4);
        for (quint32 s = 0; s < subtables && f.ok(); ++s) {
            qsizetype subtable = lookup + f.u16(lookup + 6 + 2 * qsizetype(s));
            quint32 subtableType = type;
            // An extension subtable only wraps another one, giving its real type and a 32-bit
            // offset from the wrapper's own start. The type has to be read before subtable moves
            // on.
            if (type == kExtension) {
                subtableType = f.u16(subtable + 2);
                subtable += f.u32(subtable + 4);
            }
            if (subtableType == kLigatureSubstitution)
                addLigatures(f, subtable, characters, names);
        }
    }
    return f.ok() ? names : QHash<QString, quint32>{};
}

} // namespace talevar
