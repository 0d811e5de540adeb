#pragma once

#include <QByteArray>

#include <memory>

namespace talevar {

// Compresses into qCompress's form (the uncompressed size as four big-endian bytes, then a
// zlib stream), byte for byte what qCompress gives at the same level, so qUncompress reads it.
// Unlike qCompress it keeps zlib's state between calls: a compressor that writes an entry at
// every step allocates its several hundred kilobytes once, instead of mapping them in and
// handing them back to the system each time. Not thread-safe: one owner at a time.
class Deflater {
public:
    explicit Deflater(int level);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Empty when zlib fails (out of memory), as qCompress.
    QByteArray compress(const QByteArray& data);

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    int m_level;
};

} // namespace talevar
