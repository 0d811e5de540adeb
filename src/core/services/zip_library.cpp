#include "core/services/zip_library.h"

#include "core/services/campaign_package.h"

#include <QLibrary>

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

// The library, kept loaded for the rest of the process (archives and their functions may be in
// use until it ends), with its resolved table or why it could not be made.
struct LoadedZip {
    QLibrary* library = nullptr;
    ZipLibrary functions;
    QString error;
};

LoadedZip loadZipLibrary() {
    LoadedZip loaded{openZipLibrary(), {}, {}};
    QLibrary& library = *loaded.library;
    if (!library.load()) {
        loaded.error = QStringLiteral("Zip packages cannot be read: %1").arg(library.errorString());
        return loaded;
    }
#define TALEVAR_ZIP_RESOLVE(name)                                                                  \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(library.resolve(#name));           \
    if (!loaded.functions.name) {                                                                  \
        loaded.error = QStringLiteral("Zip packages cannot be read: %1 has no function %2.")       \
                           .arg(library.fileName(), QStringLiteral(#name));                        \
        return loaded;                                                                             \
    }
    TALEVAR_ZIP_FUNCTIONS(TALEVAR_ZIP_RESOLVE)
#undef TALEVAR_ZIP_RESOLVE
    return loaded;
}

} // namespace

const ZipLibrary& zipLibrary() {
    static const LoadedZip loaded = loadZipLibrary();
    if (!loaded.error.isEmpty())
        throw PackageError(loaded.error);
    return loaded.functions;
}

} // namespace talevar
