// Dice formulas are free text written by campaign authors: any text gives a number or a
// RangeError, never a crash or a frozen window.
#include "fuzz_support.h"

#include "core/engine/dice_formula.h"
#include "core/engine/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString formula = talevar::fuzz::utf8Text(data, size);
    try {
        talevar::detail::isReadableDiceFormula(formula);
        talevar::detail::evaluateDiceFormula(formula, talevar::seededRandomSourceFactory(size));
    } catch (const talevar::RangeError&) {
    } catch (const std::exception& e) {
        talevar::fuzz::unexpectedException(e);
    }
    return 0;
}
