#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace talevar {

// One generator of whole numbers. The engine creates a fresh one for every skill check
// and every dice formula that rolls, so a source only ever serves one roll.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniformly distributed number in [low, high], both ends included; low <= high.
    virtual std::uint64_t uniform(std::uint64_t low, std::uint64_t high) = 0;
};

// Creates the generator for one roll.
using RandomSourceFactory = std::function<std::unique_ptr<RandomSource>()>;

// Every call gives a generator seeded afresh from the operating system's entropy.
RandomSourceFactory platformRandomSourceFactory();
// Generators whose seeds follow from one master seed, so a whole run repeats exactly
// (the same sequence on every platform). The factory and its copies share that sequence.
RandomSourceFactory seededRandomSourceFactory(std::uint64_t seed);
// The generator seededRandomSourceFactory(seed) makes after `made` earlier ones, found
// without making them: a run saved with its seed and its number of rolls continues with
// exactly the dice it would have rolled next.
std::unique_ptr<RandomSource> seededRandomSource(std::uint64_t seed, std::uint64_t made);
// A seed from the operating system's entropy, for a run that begins.
std::uint64_t platformSeed();

} // namespace talevar
