// The store's catalogue comes from whatever server the reader points the application at. The
// first byte picks the answer's content type; the rest is the body. Decoding may fail with
// std::runtime_error and parsing with FormatError (both end in an empty store, logged); reading
// the entries themselves is lenient and must never fail.
#include "fuzz_support.h"

#include "core/services/campaign_store_client.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const char* const kContentTypes[] = {
        "application/json", "application/json; charset=utf-8", "text/plain",
        "application/json; charset=ISO-8859-1", "application/json; charset=utf-16", "text/html; charset=nonsense",
        "", "application/json; charset=\"UTF-8\""};
    const QString contentType = QString::fromLatin1(kContentTypes[data[0] % std::size(kContentTypes)]);
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1),
                                                    static_cast<qsizetype>(size - 1));
    QString text;
    try {
        text = talevar::decodeCatalogBody(body, contentType);
    } catch (const std::runtime_error&) {
        return 0;
    }
    talevar::Json document;
    try {
        document = talevar::json::parse(text.toUtf8());
    } catch (const talevar::FormatError&) {
        return 0;
    } catch (const std::exception& e) {
        talevar::fuzz::unexpectedException(e);
    }
    if (!document.is_array())
        return 0;
    try {
        for (const talevar::Json& element : document) {
            if (!element.is_object())
                continue;
            const talevar::CatalogEntry entry = talevar::CatalogEntry::fromJson(element);
            if (entry.byline().isEmpty())
                talevar::fuzz::invariantBroken("a catalogue entry has no byline");
        }
    } catch (const std::exception& e) {
        talevar::fuzz::unexpectedException(e);
    }
    return 0;
}
