// display-profile-installer: copies a user's RANDR profile (monitors.xml)
// into the system-wide directory of mate-settings-daemon, where the RANDR
// plug-in picks it up for every user.
//
// It runs as root through pkexec and trusts only PKEXEC_UID, the calling
// user's id that pkexec sets: the file it copies must belong to that user.
// Nothing else is taken from the environment.

#include <glib.h>
#include <glib/gi18n.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifndef GETTEXT_PACKAGE
#define GETTEXT_PACKAGE "tarvo-control-center"
#endif
#ifndef LOCALEDIR
#define LOCALEDIR "/usr/share/locale"
#endif

namespace {

constexpr const char *system_dir = "/etc/mate-settings-daemon/xrandr";
constexpr std::size_t block_size = 1024;

// Owns a file descriptor and closes it when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) noexcept : fd_(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }

    // Closes the descriptor now; returns false when close() reports an error.
    bool reset() noexcept
    {
        if (fd_ < 0)
            return true;
        const int rc = close(fd_);
        fd_ = -1;
        return rc == 0;
    }

private:
    int fd_;
};

// Removes the temporary file on every way out unless the rename took it.
class TempFileGuard {
public:
    explicit TempFileGuard(const char *name) noexcept : name_(name) {}
    TempFileGuard(const TempFileGuard &) = delete;
    TempFileGuard &operator=(const TempFileGuard &) = delete;
    ~TempFileGuard()
    {
        if (name_)
            g_unlink(name_);
    }
    void release() noexcept { name_ = nullptr; }

private:
    const char *name_;
};

// The caller's user id as pkexec sets it: the whole text must be a decimal
// number (no sign, no blanks, nothing after it) within the range of uid_t,
// and not (uid_t) -1, which no user can have.
std::optional<uid_t> parse_pkexec_uid(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    constexpr std::uintmax_t invalid = static_cast<uid_t>(-1);
    std::uintmax_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uintmax_t>(c - '0');
        if (value >= invalid)
            return std::nullopt;
    }
    return static_cast<uid_t>(value);
}

// A plain file name inside the system directory: not empty, no slash, not
// one of the directory entries "." and "..", and no control characters (a
// line end in a file name fools every tool that lists the directory).
bool is_plain_file_name(std::string_view name)
{
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

bool write_all(int fd, const char *data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

enum class CopyResult { Done, ReadFailed, WriteFailed };

CopyResult copy_contents(int from, int to)
{
    char buffer[block_size];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return CopyResult::ReadFailed;
        }
        if (got == 0)
            return CopyResult::Done;
        if (!write_all(to, buffer, static_cast<std::size_t>(got)))
            return CopyResult::WriteFailed;
    }
}

// A write that failed (a full disk, most often) is told, not only shown by
// the exit status.
int write_failed(const char *dest_name)
{
    const int saved_errno = errno ? errno : EIO;
    g_print(_("Could not write %s/%s: %s\n"), system_dir, dest_name, g_strerror(saved_errno));
    return 1;
}

int run(int argc, char **argv)
{
    if (getuid() != 0 || geteuid() != 0) {
        g_print("%s\n", _("This program can only be used by the root user"));
        return 1;
    }

    if (argc != 3) {
        g_print(_("Usage: %s SOURCE_FILE DEST_NAME\n"
                  "\n"
                  "This program installs a RANDR profile for multi-monitor setups into\n"
                  "a systemwide location.  The resulting profile will get used when\n"
                  "the RANDR plug-in gets run in mate-settings-daemon.\n"
                  "\n"
                  "SOURCE_FILE - a full pathname, typically /home/username/.config/monitors.xml\n"
                  "\n"
                  "DEST_NAME - relative name for the installed file.  This will get put in\n"
                  "            the systemwide directory for RANDR configurations,\n"
                  "            so the result will typically be %s/DEST_NAME\n"),
                argv[0], system_dir);
        return 1;
    }

    const char *source_filename = argv[1];
    const char *dest_name = argv[2];

    if (!g_path_is_absolute(source_filename)) {
        g_print("%s\n", _("The source filename must be absolute"));
        return 1;
    }

    // A final symbolic link is not followed, and the open does not wait for
    // a writer on a FIFO nor make a terminal ours; what is checked below is
    // the very file that gets copied.
    Fd source(open(source_filename, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!source.valid()) {
        const int saved_errno = errno;
        g_print(_("Could not open %s: %s\n"), source_filename, g_strerror(saved_errno));
        return 1;
    }

    struct stat source_info {};
    if (fstat(source.get(), &source_info) != 0) {
        const int saved_errno = errno;
        g_print(_("Could not get information for %s: %s\n"), source_filename, g_strerror(saved_errno));
        return 1;
    }

    if (!S_ISREG(source_info.st_mode)) {
        g_print(_("%s must be a regular file\n"), source_filename);
        return 1;
    }

    const char *pkexec_uid_text = g_getenv("PKEXEC_UID");
    if (!pkexec_uid_text) {
        g_print("%s\n", _("This program must only be run through pkexec(1)"));
        return 1;
    }

    const std::optional<uid_t> caller_uid = parse_pkexec_uid(pkexec_uid_text);
    if (!caller_uid) {
        g_print("%s\n", _("PKEXEC_UID must be set to an integer value"));
        return 1;
    }

    if (source_info.st_uid != *caller_uid) {
        g_print(_("%s must be owned by you\n"), source_filename);
        return 1;
    }

    if (!is_plain_file_name(dest_name)) {
        g_print(_("%s must not have any directory components\n"), dest_name);
        return 1;
    }

    if (g_chdir(system_dir) != 0) {
        g_print(_("%s must be a directory\n"), system_dir);
        return 1;
    }

    // Regular files never block; reads from now on are plain blocking reads.
    const int flags = fcntl(source.get(), F_GETFL);
    if (flags >= 0)
        fcntl(source.get(), F_SETFL, flags & ~O_NONBLOCK);

    char temp_name[] = "gsd-XXXXXX";
    Fd temp(g_mkstemp_full(temp_name, O_WRONLY | O_CLOEXEC, 0644));
    if (!temp.valid()) {
        const int saved_errno = errno;
        g_print(_("Could not open %s/%s: %s\n"), system_dir, temp_name, g_strerror(saved_errno));
        return 1;
    }
    TempFileGuard temp_guard(temp_name);

    // The profile is readable by everyone whatever umask we were started with.
    if (fchmod(temp.get(), 0644) != 0)
        return write_failed(dest_name);

    // The copy is complete and on the disk before it takes the profile's name.
    errno = 0;
    switch (copy_contents(source.get(), temp.get())) {
    case CopyResult::Done:
        break;
    case CopyResult::ReadFailed: {
        const int saved_errno = errno;
        g_print(_("Could not read %s: %s\n"), source_filename, g_strerror(saved_errno));
        return 1;
    }
    case CopyResult::WriteFailed:
        return write_failed(dest_name);
    }
    if (fsync(temp.get()) != 0)
        return write_failed(dest_name);
    if (!temp.reset())
        return write_failed(dest_name);

    if (g_rename(temp_name, dest_name) != 0) {
        const int saved_errno = errno;
        g_print(_("Could not rename %s to %s: %s\n"), temp_name, dest_name, g_strerror(saved_errno));
        return 1;
    }
    temp_guard.release();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    setlocale(LC_ALL, "");
    bindtextdomain(GETTEXT_PACKAGE, LOCALEDIR);
    bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
    textdomain(GETTEXT_PACKAGE);

    return run(argc, argv);
}
