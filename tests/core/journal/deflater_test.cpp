#include "core/util/deflater.h"

#include <QList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace talevar {
namespace {

// Journals written before the compressor was kept between entries hold qCompress's bytes; the
// kept compressor must give the same bytes, and read back, whatever it compressed before.
TEST(Deflater, GivesQCompresssBytesAcrossManyInputsWithOneStream) {
    QByteArray noise(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char& c : noise)
        c = char(random.bounded(256));
    const QList<QByteArray> inputs{
        QByteArray("{\"chapter\":\"chapter_01\",\"moves\":3}"),
        QByteArray(),
        QByteArray("x"),
        noise,
        QByteArray(300000, 'a'),
        QByteArray("{\"chapter\":\"chapter_01\",\"moves\":3}"),
    };
    Deflater deflater(9);
    for (int round = 0; round < 2; ++round) {
        for (const QByteArray& input : inputs) {
            const QByteArray packed = deflater.compress(input);
            EXPECT_EQ(packed, qCompress(input, 9)) << "input of " << input.size() << " bytes, round " << round;
            EXPECT_EQ(qUncompress(packed), input) << "input of " << input.size() << " bytes, round " << round;
        }
    }
}

} // namespace
} // namespace talevar
