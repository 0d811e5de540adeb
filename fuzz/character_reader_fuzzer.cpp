// Character files live in the user's documents and may have been edited by hand. A file that
// reads must also save and read back to the same character, or a save would lose data.
#include "fuzz_support.h"

#include "core/models/character_models.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talevar::fuzz::readJsonDocument(data, size, [](const talevar::Json& document) {
        const talevar::Protagonist character = talevar::Protagonist::fromStoredJson(document);
        const talevar::Json saved = talevar::json::parse(talevar::json::dump(character.toJson()));
        if (!(talevar::Protagonist::fromStoredJson(saved) == character))
            talevar::fuzz::invariantBroken("a saved character reads back differently");
    });
    return 0;
}
