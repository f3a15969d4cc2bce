#include "monitor-files.h"

#include <glib/gi18n.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "shell/safe-file.h"

namespace tcc::display {

namespace {

void set_errno_error(GError** error, int code, const std::string& path)
{
    g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(code), "%s: %s", path.c_str(),
                g_strerror(code));
}

void set_not_regular(GError** error, const std::string& path)
{
    g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("%s is not a regular file"),
                path.c_str());
}

// The contents of a regular file, capped; a FIFO put in its place after the
// check is not waited on.
bool read_regular(const std::string& path, std::string* contents, GError** error)
{
    std::optional<std::string> read = tcc::read_regular_file(path, kMonitorFileMax, error);
    if (!read)
        return false;
    *contents = std::move(*read);
    return true;
}

}  // namespace

bool read_file_state(const std::string& path, FileState* state, GError** error)
{
    *state = FileState{};
    GStatBuf st;
    if (g_lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return true;
        set_errno_error(error, errno, path);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        g_autofree char* target = g_file_read_link(path.c_str(), error);
        if (!target)
            return false;
        state->kind = FileState::Kind::Link;
        state->link_target = target;
        std::string resolved = tcc::resolve_links(path);
        GStatBuf target_st;
        if (g_stat(resolved.c_str(), &target_st) != 0)
            return true;  // a link whose target does not exist yet
        if (!S_ISREG(target_st.st_mode)) {
            set_not_regular(error, resolved);
            return false;
        }
        state->target_kept = true;
        return read_regular(resolved, &state->contents, error);
    }
    if (!S_ISREG(st.st_mode)) {
        set_not_regular(error, path);
        return false;
    }
    state->kind = FileState::Kind::Regular;
    return read_regular(path, &state->contents, error);
}

bool restore_file_state(const std::string& path, const FileState& state, GError** error)
{
    GStatBuf st;
    bool present = g_lstat(path.c_str(), &st) == 0;
    bool is_link = present && S_ISLNK(st.st_mode);
    switch (state.kind) {
    case FileState::Kind::Absent:
        if (present && g_unlink(path.c_str()) != 0) {
            set_errno_error(error, errno, path);
            return false;
        }
        return true;
    case FileState::Kind::Regular:
        // Written in place of whatever stands there now, not through it.
        if (is_link && g_unlink(path.c_str()) != 0) {
            set_errno_error(error, errno, path);
            return false;
        }
        return tcc::write_file_atomic(path, state.contents.data(), state.contents.size(), 0644,
                                      error);
    case FileState::Kind::Link: {
        bool same_link = false;
        if (is_link) {
            g_autofree char* now = g_file_read_link(path.c_str(), nullptr);
            same_link = now && state.link_target == now;
        }
        if (!same_link) {
            if (present && g_unlink(path.c_str()) != 0) {
                set_errno_error(error, errno, path);
                return false;
            }
            if (symlink(state.link_target.c_str(), path.c_str()) != 0) {
                set_errno_error(error, errno, path);
                return false;
            }
        }
        if (!state.target_kept)
            return true;
        return tcc::write_file_atomic(path, state.contents.data(), state.contents.size(), 0644,
                                      error);
    }
    }
    return false;
}

}  // namespace tcc::display
