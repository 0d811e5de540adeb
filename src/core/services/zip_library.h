#pragma once

#include <zip.h>

namespace talevar {

// The libzip functions the package reader and the character backup call.
#define TALEVAR_ZIP_FUNCTIONS(X)                                                                   \
    X(zip_open)                                                                                    \
    X(zip_discard)                                                                                 \
    X(zip_error_init_with_code)                                                                    \
    X(zip_error_strerror)                                                                          \
    X(zip_error_fini)                                                                              \
    X(zip_strerror)                                                                                \
    X(zip_get_error)                                                                               \
    X(zip_error_code_zip)                                                                          \
    X(zip_get_num_entries)                                                                         \
    X(zip_stat_init)                                                                               \
    X(zip_stat_index)                                                                              \
    X(zip_file_get_external_attributes)                                                            \
    X(zip_fopen_index)                                                                             \
    X(zip_fread)                                                                                   \
    X(zip_file_strerror)                                                                           \
    X(zip_fclose)                                                                                  \
    X(zip_source_buffer)                                                                           \
    X(zip_source_free)                                                                             \
    X(zip_file_add)                                                                                \
    X(zip_set_file_compression)                                                                    \
    X(zip_close)

// libzip, opened the first time a package is read rather than with the program: it brings
// OpenSSL's crypto library with it, and mapping both at start-up delays the first window by
// several milliseconds. Each member has the name and type of the libzip function it points to.
struct ZipLibrary {
#define TALEVAR_ZIP_MEMBER(name) decltype(&::name) name = nullptr;
    TALEVAR_ZIP_FUNCTIONS(TALEVAR_ZIP_MEMBER)
#undef TALEVAR_ZIP_MEMBER
};

// Loads libzip once per process and resolves every function of ZipLibrary. Throws
// PackageError, naming the library, when it cannot be loaded or lacks one of them.
const ZipLibrary& zipLibrary();

} // namespace talevar
