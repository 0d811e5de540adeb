#include "core/engine/random_source.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

namespace talevar {
namespace {

std::vector<std::uint64_t> drawSequence(const RandomSourceFactory& factory) {
    std::vector<std::uint64_t> values;
    for (int generator = 0; generator < 5; ++generator) {
        auto source = factory();
        for (int i = 0; i < 10; ++i)
            values.push_back(source->uniform(1, 1'000'000'000));
    }
    return values;
}

TEST(RandomSource, SeededFactoriesRepeatTheirSequence) {
    EXPECT_EQ(drawSequence(seededRandomSourceFactory(99)), drawSequence(seededRandomSourceFactory(99)));
    EXPECT_NE(drawSequence(seededRandomSourceFactory(99)), drawSequence(seededRandomSourceFactory(100)));
    // Each new generator continues the factory's sequence instead of restarting it.
    const auto factory = seededRandomSourceFactory(5);
    EXPECT_NE(factory()->uniform(0, std::numeric_limits<std::uint64_t>::max()),
              factory()->uniform(0, std::numeric_limits<std::uint64_t>::max()));
}

std::vector<std::uint64_t> drawsOf(RandomSource& source) {
    std::vector<std::uint64_t> values;
    for (int i = 0; i < 10; ++i)
        values.push_back(source.uniform(0, std::numeric_limits<std::uint64_t>::max()));
    return values;
}

// A saved run resumes its dice from its seed and the number of generators made so far.
TEST(RandomSource, APositionedSourceIsTheFactorysGeneratorAtThatPosition) {
    constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
    // The last seed makes the factory's master state wrap around on its first generator.
    for (const std::uint64_t seed : {std::uint64_t(0), std::uint64_t(99), kTop - 2, kTop}) {
        const auto factory = seededRandomSourceFactory(seed);
        std::vector<std::vector<std::uint64_t>> sequence;
        for (int made = 0; made < 40; ++made)
            sequence.push_back(drawsOf(*factory()));
        for (const std::uint64_t made : {0, 1, 2, 7, 39}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", after " << made << " generators");
            EXPECT_EQ(drawsOf(*seededRandomSource(seed, made)), sequence[made]);
        }
    }
    EXPECT_NE(drawsOf(*seededRandomSource(99, 3)), drawsOf(*seededRandomSource(100, 3)));
}

TEST(RandomSource, PlatformSeedsDiffer) {
    // Two equal 64-bit seeds in a row would mean the entropy is not read at all.
    EXPECT_NE(platformSeed(), platformSeed());
}

TEST(RandomSource, DrawsStayInRangeAndReachBothEnds) {
    constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
    const struct {
        std::uint64_t low;
        std::uint64_t high;
    } ranges[] = {{1, 20}, {1, 1}, {7, 7}, {1, 2}, {0, kTop}, {kTop - 3, kTop}};
    const struct {
        const char* name;
        RandomSourceFactory factory;
    } sources[] = {{"platform", platformRandomSourceFactory()}, {"seeded", seededRandomSourceFactory(1)}};
    for (const auto& s : sources) {
        for (const auto& r : ranges) {
            SCOPED_TRACE(testing::Message() << s.name << " [" << r.low << ", " << r.high << "]");
            auto source = s.factory();
            std::set<std::uint64_t> seen;
            for (int i = 0; i < 2000; ++i) {
                const std::uint64_t value = source->uniform(r.low, r.high);
                ASSERT_GE(value, r.low);
                ASSERT_LE(value, r.high);
                seen.insert(value);
            }
            // Small ranges show every face (missing one in 2000 draws of a d20 is below 1e-40).
            if (r.high - r.low < 20) {
                EXPECT_EQ(seen.size(), r.high - r.low + 1);
            }
        }
    }
}

TEST(RandomSource, ReversedBoundsAreRejected) {
    EXPECT_THROW(platformRandomSourceFactory()()->uniform(5, 4), std::invalid_argument);
}

} // namespace
} // namespace talevar
