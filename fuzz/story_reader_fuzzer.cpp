// Chapter files (story.json) come from downloaded campaigns: any bytes must give a chapter or
// a FormatError.
#include "fuzz_support.h"

#include "core/models/story_models.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talevar::fuzz::readJsonDocument(data, size, [](const talevar::Json& document) {
        const talevar::StoryCampaign story = talevar::StoryCampaign::fromJson(document);
        // Every node the chapter lists must be the one found under its id (duplicate keys in
        // the file keep one node each).
        for (const auto& [id, node] : story.nodes) {
            if (story.nodes.find(id) != &node)
                talevar::fuzz::invariantBroken("a node id leads to another node");
        }
    });
    return 0;
}
