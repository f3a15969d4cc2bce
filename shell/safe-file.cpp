#include "safe-file.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace tcc {

namespace {

constexpr std::string_view kTempTag = ".tcc-save-";
constexpr int kMaxLinks = 40;  // as the kernel's limit on a path's links

// The code is passed as a value because errno can change before the message is made.
void set_errno_error(GError** error, int code, const std::string& path)
{
    g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(code), "%s: %s", path.c_str(),
                g_strerror(code));
}

std::string dirname_of(const std::string& path)
{
    g_autofree char* dir = g_path_get_dirname(path.c_str());
    return dir;
}

std::string basename_of(const std::string& path)
{
    g_autofree char* base = g_path_get_basename(path.c_str());
    return base;
}

// The pid in a temporary file name ".NAME.tcc-save-PID-XXXXXX", or 0 when
// the name is not one of ours.  `stem`, when given, must be NAME.
pid_t temp_file_pid(std::string_view name, std::string_view stem = {})
{
    // For ".list.tcc-save-42-AbCdEf" the tag starts at 5 and the stem is "list"; the rest is
    // "42-AbCdEf" with its dash at 2, which leaves the six random characters, and the result is
    // 42.
    if (name.size() < 2 || name[0] != '.')
        return 0;
    // The last tag counts, so a NAME that holds the tag itself still parses; a position below 2
    // leaves no room for a NAME.
    std::size_t tag = name.rfind(kTempTag);
    if (tag == std::string_view::npos || tag < 2)
        return 0;
    if (!stem.empty() && name.substr(1, tag - 1) != stem)
        return 0;
    std::string_view rest = name.substr(tag + kTempTag.size());
    std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 != 6)
        return 0;
    long long pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
        // Tested after each digit, so a long run of digits cannot overflow the number.
        if (pid > 1 << 30)
            return 0;
    }
    return pid_t(pid);
}

bool runs(pid_t pid)
{
    // Signal 0 only tests for the process, and EPERM means that it exists under another user. A
    // pid taken over by another program counts as running too, so the file stays until a later
    // call.
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

unsigned remove_stale(const std::string& dir, std::string_view stem)
{
    g_autoptr(GDir) folder = g_dir_open(dir.c_str(), 0, nullptr);
    if (!folder)
        return 0;
    unsigned removed = 0;
    while (const char* name = g_dir_read_name(folder)) {
        pid_t pid = temp_file_pid(name, stem);
        if (!pid || runs(pid))
            continue;
        g_autofree char* path = g_build_filename(dir.c_str(), name, nullptr);
        GStatBuf info;
        // Only plain files of our own: never follow a link out of the folder.
        if (g_lstat(path, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid())
            continue;
        if (g_unlink(path) == 0)
            removed++;
    }
    return removed;
}

bool write_all(int fd, const char* data, gsize length)
{
    while (length > 0) {
        // write() may take only part of the data; the loop goes on from the first byte not yet
        // written.
        ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= gsize(n);
    }
    return true;
}

}  // namespace

std::string resolve_links(const std::string& path)
{
    std::string current = path;
    for (int i = 0; i < kMaxLinks; i++) {
        // Null ends the walk: the path is not a link or does not exist, which is how a dangling
        // link gives its missing target.
        g_autofree char* target = g_file_read_link(current.c_str(), nullptr);
        if (!target)
            return current;
        if (g_path_is_absolute(target)) {
            current = target;
        } else {
            // A link /a/list with the target "dot/list" leads to /a/dot/list.
            g_autofree char* joined =
                g_build_filename(dirname_of(current).c_str(), target, nullptr);
            current = joined;
        }
    }
    return current;  // a loop: the write fails with ELOOP-like errors below
}

std::string temp_file_template(const std::string& target)
{
    // The same folder keeps the rename within one file system, and the pid lets runs() tell
    // whether the writer is still there.
    g_autofree char* temp = g_strdup_printf("%s/.%s%.*s%d-XXXXXX", dirname_of(target).c_str(),
                                            basename_of(target).c_str(), int(kTempTag.size()),
                                            kTempTag.data(), int(getpid()));
    return temp;
}

bool is_temp_file_name(const char* name)
{
    return name && temp_file_pid(name) != 0;
}

bool write_file_atomic(const std::string& path, const char* data, gsize length, int new_mode,
                       GError** error)
{
    return write_file_atomic_at(path, data, length, new_mode, LinkAtPath::Keep, error);
}

bool write_file_atomic_at(const std::string& path, const char* data, gsize length, int new_mode,
                          LinkAtPath links, GError** error)
{
    const std::string target = links == LinkAtPath::Keep ? resolve_links(path) : path;
    const std::string dir = dirname_of(target);
    g_autofree char* temp = g_strdup(temp_file_template(target).c_str());

    GStatBuf old_info;
    bool replaces = (links == LinkAtPath::Keep ? g_stat(target.c_str(), &old_info)
                                               : g_lstat(target.c_str(), &old_info)) == 0;
    if (replaces && links == LinkAtPath::Replace && S_ISLNK(old_info.st_mode))
        replaces = false;  // the link goes; the new file gets `new_mode`
    if (replaces && !S_ISREG(old_info.st_mode)) {
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, "%s: not a regular file",
                    target.c_str());
        return false;
    }

    int fd = g_mkstemp_full(temp, O_WRONLY | O_CLOEXEC, new_mode);
    if (fd < 0) {
        set_errno_error(error, errno, target);
        return false;
    }
    bool ok = true;
    int code = 0;
    if (replaces && fchmod(fd, old_info.st_mode & 07777) != 0) {
        ok = false;
        code = errno;
    }
    if (ok && !write_all(fd, data, length)) {
        ok = false;
        code = errno ? errno : EIO;
    }
    if (ok && fsync(fd) != 0) {
        ok = false;
        code = errno;
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && g_rename(temp, target.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        g_unlink(temp);
        set_errno_error(error, code, target);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    int dir_fd = g_open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dir_fd >= 0) {
        fsync(dir_fd);
        close(dir_fd);
    }
    return true;
}

unsigned remove_stale_temp_files_in(const std::string& dir)
{
    return remove_stale(dir, {});
}

unsigned remove_stale_temp_files_for(const std::string& path)
{
    unsigned removed = remove_stale(dirname_of(path), basename_of(path));
    std::string target = resolve_links(path);
    // Without a link both paths are equal and a second scan would only repeat the first.
    if (target != path)
        removed += remove_stale(dirname_of(target), basename_of(target));
    return removed;
}

int open_regular_file(const std::string& path, GError** error)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    int fd = g_open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) {
        set_errno_error(error, errno, path);
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        int code = errno;
        close(fd);
        set_errno_error(error, code, path);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, "%s: not a regular file",
                    path.c_str());
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> read_regular_file(const std::string& path, gsize max_size,
                                             GError** error)
{
    int fd = open_regular_file(path, error);
    if (fd < 0)
        return std::nullopt;
    auto too_large = [&] {
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "%s: larger than %lu bytes",
                    path.c_str(), static_cast<unsigned long>(max_size));
        return std::nullopt;
    };
    struct stat info;
    if (fstat(fd, &info) == 0 && gsize(info.st_size) > max_size) {
        close(fd);
        return too_large();
    }
    // The size may change while reading: read at most one byte more than the
    // cap and refuse the file when it grew past it.
    std::string data;
    data.resize(std::min(gsize(info.st_size), max_size) + 1);
    gsize used = 0;
    for (;;) {
        if (used == data.size()) {
            if (data.size() > max_size)
                break;
            data.resize(std::min(data.size() * 2, max_size + 1));
        }
        ssize_t n = read(fd, data.data() + used, data.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int code = errno;
            close(fd);
            set_errno_error(error, code, path);
            return std::nullopt;
        }
        if (n == 0)
            break;
        used += gsize(n);
    }
    close(fd);
    if (used > max_size)
        return too_large();
    data.resize(used);
    return data;
}

}  // namespace tcc
