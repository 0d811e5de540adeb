/*
 * Runs zlib over a whole buffer in one call, on a z_stream that lives as long as the object. The
 * first compress() initialises it and later ones reset it, which also clears what a failed call
 * left behind; the destructor frees it only if initialisation succeeded.
 */
#include "core/util/deflater.h"

#include <zlib.h>

#include <climits>

namespace talevar {

struct Deflater::Stream {
    z_stream z{};
    bool ready = false;
};

Deflater::Deflater(int level) : m_stream(std::make_unique<Stream>()), m_level(level) {}

Deflater::~Deflater() {
    if (m_stream->ready)
        deflateEnd(&m_stream->z);
}

QByteArray Deflater::compress(const QByteArray& data) {
    // qCompress's answer for nothing: a size of zero and no stream.
    if (data.isEmpty())
        return QByteArray(4, '\0');
    if (quint64(data.size()) > quint64(UINT_MAX))
        return {};
    z_stream& z = m_stream->z;
    if (!m_stream->ready) {
        if (deflateInit(&z, m_level) != Z_OK)
            return {};
        m_stream->ready = true;
    } else if (deflateReset(&z) != Z_OK) {
        return {};
    }
    // deflateBound() gives room for the whole result, so a single Z_FINISH call is enough.
    const uLong bound = deflateBound(&z, uLong(data.size()));
    QByteArray out(qsizetype(4 + bound), Qt::Uninitialized);
    const quint32 size = quint32(data.size());
    // A size of 1000 is 0x3E8, stored as 00 00 03 E8.
    out[0] = char(size >> 24);
    out[1] = char(size >> 16);
    out[2] = char(size >> 8);
    out[3] = char(size);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data() + 4);
    z.avail_out = uInt(bound);
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        return {};
    out.truncate(qsizetype(4 + z.total_out));
    return out;
}

} // namespace talevar
