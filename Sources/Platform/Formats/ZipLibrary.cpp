/*
 * Defines libzip's functions as thin forwarders that find the real ones at run time. A forwarder
 * looks up the function of its own name the first time it is called, keeps the pointer in a local
 * static and passes its arguments on. All of them share one library handle, opened by whichever
 * runs first. A failed load or lookup comes out of the forwarder as a ZipArchiveError, so callers
 * must expect an exception from what looks like a plain C function.
 */
#include "Platform/Formats/ZipArchiveError.h"

#include <dlfcn.h>
#include <zip.h>

// libzip, with libcrypto and libbz2 behind it, costs every program some 4 ms at its start, and
// only backups use it. The archive code calls it through these definitions, which load it on
// the first call; zip.h is included, so each must match the library's own declaration.
namespace {

// Throws on both failures, so the pointer it returns is never null.
void *zipFunction(const char *name)
{
    // Loaded once, even when threads race here. A failed dlopen leaves null in the static, so
    // later calls throw again without another attempt. The handle is never closed, which keeps the
    // stored function pointers valid.
    static void *const library = dlopen("libzip.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw Platform::ZipArchiveError(QStringLiteral("libzip is not installed: %1").arg(QString::fromLocal8Bit(dlerror())));
    // Searching through the handle finds the library's function, not the forwarder of the same
    // name in this program.
    void *function = dlsym(library, name);
    if (!function)
        throw Platform::ZipArchiveError(QStringLiteral("libzip has no %1").arg(QLatin1StringView(name)));
    return function;
}

} // namespace

// When zipFunction throws, `real` stays uninitialised and the next call repeats the lookup.
#define ZIP_ON_DEMAND(result, name, parameters, arguments)                                                   \
    extern "C" result name parameters                                                                      \
    {                                                                                                      \
        static const auto real = reinterpret_cast<result(*) parameters>(zipFunction(#name));               \
        return real arguments;                                                                             \
    }

// This one becomes `int zip_close(zip_t *a)` returning `real(a)`. The last group must repeat the
// parameter names in their order.
ZIP_ON_DEMAND(int, zip_close, (zip_t *a), (a))
ZIP_ON_DEMAND(zip_int64_t, zip_dir_add, (zip_t *a, const char *b, zip_flags_t c), (a, b, c))
ZIP_ON_DEMAND(void, zip_discard, (zip_t *a), (a))
ZIP_ON_DEMAND(zip_error_t *, zip_get_error, (zip_t *a), (a))
ZIP_ON_DEMAND(void, zip_error_fini, (zip_error_t *a), (a))
ZIP_ON_DEMAND(void, zip_error_init, (zip_error_t *a), (a))
ZIP_ON_DEMAND(void, zip_error_init_with_code, (zip_error_t *a, int b), (a, b))
ZIP_ON_DEMAND(void, zip_error_set, (zip_error_t *a, int b, int c), (a, b, c))
ZIP_ON_DEMAND(const char *, zip_error_strerror, (zip_error_t *a), (a))
ZIP_ON_DEMAND(zip_int64_t, zip_error_to_data, (const zip_error_t *a, void *b, zip_uint64_t c), (a, b, c))
ZIP_ON_DEMAND(int, zip_fclose, (zip_file_t *a), (a))
ZIP_ON_DEMAND(zip_int64_t, zip_file_add, (zip_t *a, const char *b, zip_source_t *c, zip_flags_t d), (a, b, c, d))
ZIP_ON_DEMAND(zip_error_t *, zip_file_get_error, (zip_file_t *a), (a))
ZIP_ON_DEMAND(int, zip_file_get_external_attributes,
              (zip_t *a, zip_uint64_t b, zip_flags_t c, zip_uint8_t *d, zip_uint32_t *e), (a, b, c, d, e))
ZIP_ON_DEMAND(int, zip_file_set_external_attributes,
              (zip_t *a, zip_uint64_t b, zip_flags_t c, zip_uint8_t d, zip_uint32_t e), (a, b, c, d, e))
ZIP_ON_DEMAND(zip_file_t *, zip_fopen_index, (zip_t *a, zip_uint64_t b, zip_flags_t c), (a, b, c))
ZIP_ON_DEMAND(zip_int64_t, zip_fread, (zip_file_t *a, void *b, zip_uint64_t c), (a, b, c))
ZIP_ON_DEMAND(zip_int64_t, zip_get_num_entries, (zip_t *a, zip_flags_t b), (a, b))
ZIP_ON_DEMAND(zip_t *, zip_open, (const char *a, int b, int *c), (a, b, c))
ZIP_ON_DEMAND(int, zip_set_file_compression, (zip_t *a, zip_uint64_t b, zip_int32_t c, zip_uint32_t d), (a, b, c, d))
ZIP_ON_DEMAND(zip_source_t *, zip_source_buffer, (zip_t *a, const void *b, zip_uint64_t c, int d), (a, b, c, d))
ZIP_ON_DEMAND(void, zip_source_free, (zip_source_t *a), (a))
ZIP_ON_DEMAND(zip_source_t *, zip_source_function, (zip_t *a, zip_source_callback b, void *c), (a, b, c))
ZIP_ON_DEMAND(int, zip_stat_index, (zip_t *a, zip_uint64_t b, zip_flags_t c, zip_stat_t *d), (a, b, c, d))
ZIP_ON_DEMAND(void, zip_stat_init, (zip_stat_t *a), (a))
ZIP_ON_DEMAND(const char *, zip_strerror, (zip_t *a), (a))
