#include "core/engine/random_source.h"

#include <limits>
#include <random>
#include <stdexcept>

namespace talevar {
namespace detail {
namespace {

constexpr std::uint64_t kSplitMixIncrement = 0x9E3779B97F4A7C15ULL;

// SplitMix64 step: spreads consecutive or similar seeds into unrelated 64-bit values. Its state
// only ever grows by the increment, so the state after n steps is seed + n * increment.
std::uint64_t splitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += kSplitMixIncrement);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// xoshiro256** with an unbiased bounded draw. Written out here rather than taken from
// <random>: a generator is made for every roll, so it must be cheap to seed (a Mersenne
// twister is not), and a seeded run must give the same rolls with every standard library.
class XoshiroRandomSource final : public RandomSource {
public:
    explicit XoshiroRandomSource(std::uint64_t seed) {
        for (std::uint64_t& word : m_state)
            word = splitMix64(seed);
    }

    std::uint64_t uniform(std::uint64_t low, std::uint64_t high) override {
        if (low > high)
            throw std::invalid_argument("RandomSource::uniform: low is above high");
        const std::uint64_t span = high - low;
        if (span == std::numeric_limits<std::uint64_t>::max())
            return next();
        const std::uint64_t n = span + 1;
        // Values below 2^64 mod n would make the smallest results slightly more likely.
        const std::uint64_t threshold = (0 - n) % n;
        std::uint64_t x = next();
        while (x < threshold)
            x = next();
        return low + x % n;
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t next() {
        const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    std::uint64_t m_state[4] = {};
};

} // namespace
} // namespace detail

std::uint64_t platformSeed() {
    std::random_device device;
    return (std::uint64_t(device()) << 32) | device();
}

RandomSourceFactory platformRandomSourceFactory() {
    return [] { return std::unique_ptr<RandomSource>(std::make_unique<detail::XoshiroRandomSource>(platformSeed())); };
}

RandomSourceFactory seededRandomSourceFactory(std::uint64_t seed) {
    auto master = std::make_shared<std::uint64_t>(seed);
    return [master] {
        return std::unique_ptr<RandomSource>(
            std::make_unique<detail::XoshiroRandomSource>(detail::splitMix64(*master)));
    };
}

std::unique_ptr<RandomSource> seededRandomSource(std::uint64_t seed, std::uint64_t made) {
    // The factory's master state after `made` generators; unsigned arithmetic wraps as it does.
    std::uint64_t master = seed + made * detail::kSplitMixIncrement;
    return std::make_unique<detail::XoshiroRandomSource>(detail::splitMix64(master));
}

} // namespace talevar
