#include "core/services/zip_library.h"

#include "core/services/campaign_package.h"

#include <QLibrary>

#include <variant>

namespace talevar {

namespace {

// The library file, or its base name with the version the build was linked against.
QLibrary* openZipLibrary() {
#ifdef TALEVAR_LIBZIP_VERSION
    return new QLibrary(QStringLiteral(TALEVAR_LIBZIP_NAME), QStringLiteral(TALEVAR_LIBZIP_VERSION));
#else
    return new QLibrary(QStringLiteral(TALEVAR_LIBZIP_NAME));
#endif
}

// The resolved table, or why it could not be made.
std::variant<ZipLibrary, QString> loadZipLibrary() {
    // Never unloaded: archives and their functions may be in use until the process ends.
    QLibrary* library = openZipLibrary();
    if (!library->load())
        return QStringLiteral("Zip packages cannot be read: %1").arg(library->errorString());
    ZipLibrary functions;
#define TALEVAR_ZIP_RESOLVE(name)                                                                  \
    functions.name = reinterpret_cast<decltype(&::name)>(library->resolve(#name));                 \
    if (!functions.name)                                                                           \
        return QStringLiteral("Zip packages cannot be read: %1 has no function %2.")               \
            .arg(library->fileName(), QStringLiteral(#name));
    TALEVAR_ZIP_FUNCTIONS(TALEVAR_ZIP_RESOLVE)
#undef TALEVAR_ZIP_RESOLVE
    return functions;
}

} // namespace

const ZipLibrary& zipLibrary() {
    static const std::variant<ZipLibrary, QString> loaded = loadZipLibrary();
    if (const auto* error = std::get_if<QString>(&loaded))
        throw PackageError(*error);
    return std::get<ZipLibrary>(loaded);
}

} // namespace talevar
