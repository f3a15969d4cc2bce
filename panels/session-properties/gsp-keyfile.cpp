#include "gsp-keyfile.h"

#include "shell/safe-file.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

using tcc::gsp::kDesktopGroup;

extern "C" {

gboolean gsp_key_file_get_boolean(GKeyFile* keyfile, const char* key, gboolean default_value)
{
    // Looked up first: a missing key is common, and its error costly.
    if (!g_key_file_has_key(keyfile, kDesktopGroup, key, nullptr))
        return default_value;
    // A value that does not parse as a boolean sets error, so it yields default_value just like a
    // missing key.
    g_autoptr(GError) error = nullptr;
    gboolean value = g_key_file_get_boolean(keyfile, kDesktopGroup, key, &error);
    return error ? default_value : value;
}

gboolean gsp_key_file_get_shown(GKeyFile* keyfile, const char* current_desktop)
{
    if (!current_desktop)
        return TRUE;

    // Either list can hide the entry. Names are compared whole and with case: for current_desktop
    // "MATE", OnlyShowIn=GNOME;XFCE; hides the entry, and so does NotShowIn=MATE;.
    if (g_key_file_has_key(keyfile, kDesktopGroup, "OnlyShowIn", nullptr)) {
        g_auto(GStrv) only_show_in =
            g_key_file_get_string_list(keyfile, kDesktopGroup, "OnlyShowIn", nullptr, nullptr);
        if (only_show_in && !g_strv_contains(only_show_in, current_desktop))
            return FALSE;
    }
    if (g_key_file_has_key(keyfile, kDesktopGroup, "NotShowIn", nullptr)) {
        g_auto(GStrv) not_show_in =
            g_key_file_get_string_list(keyfile, kDesktopGroup, "NotShowIn", nullptr, nullptr);
        if (not_show_in && g_strv_contains(not_show_in, current_desktop))
            return FALSE;
    }

    return TRUE;
}

void gsp_key_file_set_locale_string(GKeyFile* keyfile, const char* key, const char* value)
{
    if (!value)
        value = "";

    // Language names come most specific first, some with a codeset. For de_DE.UTF-8 the first one
    // without a dot is de_DE, so key "Name" is stored as Name[de_DE]. The untranslated key is left
    // alone; gsp_key_file_ensure_C_key() can fill it afterwards.
    const char* locale = nullptr;
    for (const char* const* lang = g_get_language_names(); *lang; lang++) {
        if (!strchr(*lang, '.')) {
            locale = *lang;
            break;
        }
    }
    if (locale)
        g_key_file_set_locale_string(keyfile, kDesktopGroup, key, locale, value);
    else
        g_key_file_set_string(keyfile, kDesktopGroup, key, value);
}

void gsp_key_file_ensure_C_key(GKeyFile* keyfile, const char* key)
{
    g_autofree char* untranslated = tcc::gsp::plain_string(keyfile, key);
    if (untranslated && *untranslated)
        return;
    g_autofree char* localized = tcc::gsp::locale_string(keyfile, key);
    if (localized)
        g_key_file_set_string(keyfile, kDesktopGroup, key, localized);
}

void gsp_key_file_populate(GKeyFile* keyfile)
{
    g_key_file_set_string(keyfile, kDesktopGroup, "Type", "Application");
    // /bin/false exits at once with a failure, so an entry saved before a real Exec is set starts
    // nothing.
    g_key_file_set_string(keyfile, kDesktopGroup, "Exec", "/bin/false");
}

gboolean gsp_key_file_to_file(GKeyFile* keyfile, const char* path, GError** error)
{
    g_return_val_if_fail(keyfile != NULL, FALSE);
    g_return_val_if_fail(path != NULL, FALSE);

    gsize length = 0;
    g_autofree char* data = g_key_file_to_data(keyfile, &length, error);
    if (!data)
        return FALSE;
    // Readers see the old file or the new one, a failed write leaves the
    // old file, and an entry linked into place stays linked.
    return tcc::write_file_atomic(path, data, length, 0666, error);
}

}  // extern "C"

namespace tcc::gsp {

char* plain_string(GKeyFile* keyfile, const char* key)
{
    if (!g_key_file_has_key(keyfile, kDesktopGroup, key, nullptr))
        return nullptr;
    // Still null when the value is not valid UTF-8; locale_string() then moves on to the next
    // language name.
    return g_key_file_get_string(keyfile, kDesktopGroup, key, nullptr);
}

char* locale_string(GKeyFile* keyfile, const char* key)
{
    std::string candidate;
    for (const char* const* lang = g_get_language_names(); *lang; lang++) {
        candidate.assign(key).append("[").append(*lang).append("]");
        if (char* value = plain_string(keyfile, candidate.c_str()))
            return value;
    }
    return plain_string(keyfile, key);
}

namespace {

// The code is passed in because cleanup such as close() or g_unlink() can overwrite errno before
// the message is built.
void set_errno_error(GError** error, int code, const char* path)
{
    g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(code), "%s: %s", path,
                g_strerror(code));
}

}  // namespace

bool load_desktop_file(GKeyFile* keyfile, const char* path, GKeyFileFlags flags, GError** error)
{
    std::optional<std::string> data =
        tcc::read_regular_file(path, gsize(kMaxDesktopFileSize), error);
    if (!data)
        return false;
    if (!g_key_file_load_from_data(keyfile, data->data(), data->size(), flags, error))
        return false;
    if (!g_key_file_has_group(keyfile, kDesktopGroup)) {
        g_set_error(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_GROUP_NOT_FOUND,
                    "%s: no group \"%s\"", path, kDesktopGroup);
        return false;
    }
    return true;
}

bool read_desktop_uri(const char* uri, char** contents, gsize* length, GError** error)
{
    g_autoptr(GFile) file = g_file_new_for_uri(uri);
    g_autoptr(GFileInputStream) in = g_file_read(file, nullptr, error);
    if (!in)
        return false;
    const gsize limit = gsize(kMaxDesktopFileSize);
    // The extra byte serves twice: filling it shows that the source is too large, and for a file
    // of exactly the limit it holds the closing NUL, which *length does not count. The outputs are
    // set only on success.
    g_autofree char* buffer = static_cast<char*>(g_malloc(limit + 1));
    gsize used = 0;
    if (!g_input_stream_read_all(G_INPUT_STREAM(in), buffer, limit + 1, &used, nullptr, error))
        return false;
    if (used > limit) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "%s: larger than %ld bytes", uri,
                    long(kMaxDesktopFileSize));
        return false;
    }
    *contents = static_cast<char*>(g_realloc(g_steal_pointer(&buffer), used + 1));
    (*contents)[used] = '\0';
    *length = used;
    return true;
}

bool write_new_file(const char* path, const char* data, gsize length, GError** error)
{
    g_autofree char* tmp = g_strdup(tcc::temp_file_template(path).c_str());
    // The mode goes through the umask, as for any newly created file.
    int fd = g_mkstemp_full(tmp, O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) {
        set_errno_error(error, errno, path);
        return false;
    }

    gsize done = 0;
    while (done < length) {
        ssize_t n = write(fd, data + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int code = errno;
            close(fd);
            g_unlink(tmp);
            set_errno_error(error, code, path);
            return false;
        }
        done += gsize(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        int code = errno;
        g_unlink(tmp);
        set_errno_error(error, code, path);
        return false;
    }

    // The kernel checks for path and renames in one operation, so a file that another process
    // creates at the last moment is not overwritten, as it could be after a separate test.
    int rc = renameat2(AT_FDCWD, tmp, AT_FDCWD, path, RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // Folders that cannot rename without replacing: a hard link does
        // the same (it fails when path exists).
        rc = link(tmp, path);
    }
    // Saved before g_unlink() can change errno. The unlink removes the second name after link() or
    // the leftover after a failure; after a rename the temporary name is already gone.
    int code = errno;
    g_unlink(tmp);
    if (rc != 0) {
        // Only this case uses the G_IO_ERROR domain, so callers can tell an existing file from the
        // other failures, which are G_FILE_ERROR.
        if (code == EEXIST)
            g_set_error(error, G_IO_ERROR, G_IO_ERROR_EXISTS, "%s: %s", path, g_strerror(code));
        else
            set_errno_error(error, code, path);
        return false;
    }
    return true;
}

}  // namespace tcc::gsp
