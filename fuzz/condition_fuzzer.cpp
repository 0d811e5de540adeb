// Conditions are free text written by campaign authors; evaluating one never fails.
#include "fuzz_support.h"

#include "core/engine/ultimate_game_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both fixtures are static, so they are built on the first input and shared by all later ones.
    // One flag is true and one false, and "it's" holds the same quote character that conditions
    // put round item ids.
    static const talevar::OrderedMap<QString, bool> flags = [] {
        talevar::OrderedMap<QString, bool> f;
        f.insert(QStringLiteral("lit"), true);
        f.insert(QStringLiteral("gears_running"), false);
        return f;
    }();
    static const QStringList items{QStringLiteral("hemp_rope"), QStringLiteral("it's")};
    const QString condition = talevar::fuzz::utf8Text(data, size);
    try {
        // The same text, flags and items must give the same result twice.
        const bool first = talevar::UltimateGameEngine::evaluateCondition(condition, flags, items);
        if (first != talevar::UltimateGameEngine::evaluateCondition(condition, flags, items))
            talevar::fuzz::invariantBroken("a condition changed its value between two evaluations");
    } catch (const std::exception& e) {
        talevar::fuzz::unexpectedException(e);
    }
    return 0;
}
