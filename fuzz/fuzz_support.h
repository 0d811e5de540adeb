#pragma once

#include "core/json/json_reader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace talevar::fuzz {

// Stops the run with the exception's type and text. A reader may only fail with the error it
// documents; anything else would escape past the screens' handling of content errors.
[[noreturn]] inline void unexpectedException(const std::exception& e) {
    std::fprintf(stderr, "unexpected %s: %s\n", typeid(e).name(), e.what());
    std::abort();
}

[[noreturn]] inline void invariantBroken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Decodes the input as a JSON document and hands it to `read`. Invalid JSON and FormatError
// are the expected outcomes of bad content; every other exception is a finding.
template <typename Read>
void readJsonDocument(const std::uint8_t* data, std::size_t size, Read read) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                     static_cast<qsizetype>(size));
    try {
        const Json document = json::parse(bytes);
        read(document);
    } catch (const FormatError&) {
    } catch (const std::exception& e) {
        unexpectedException(e);
    }
}

inline QString utf8Text(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

} // namespace talevar::fuzz
