// campaign.json comes with every installed campaign. A manifest that reads must also write out
// and read back unchanged (the library rewrites it when a campaign is updated).
#include "fuzz_support.h"

#include "core/models/campaign_models.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talevar::fuzz::readJsonDocument(data, size, [](const talevar::Json& document) {
        const QString path = QStringLiteral("/campaigns/fuzzed");
        const auto manifest = talevar::CampaignManifest::fromJson(document, path, false);
        const talevar::Json written = talevar::json::parse(talevar::json::dump(manifest.toJson()));
        auto reread = talevar::CampaignManifest::fromJson(written, path, false);
        // toJson leaves the items out by design.
        reread.items = manifest.items;
        if (!(reread == manifest))
            talevar::fuzz::invariantBroken("a written manifest reads back differently");
    });
    return 0;
}
