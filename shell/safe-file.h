#pragma once

#include <glib.h>

#include <optional>
#include <string>

// Writing the user's files (wallpaper lists, autostart entries) so that no
// write can lose them:
// - the new contents go to a temporary file in the same folder as the file,
//   which is synced and then renamed over it: readers see the old file or
//   the new one, and a failed write leaves the old one;
// - a symbolic link is kept: the file it points to is replaced (a file kept
//   in a dotfiles repository and linked into place stays linked);
// - temporary files carry a name of their own (".NAME.tcc-save-PID-XXXXXX"),
//   so that one left by a killed program can be told from the user's files
//   and removed at the next start.
namespace tcc {

// The file a path stands for: symbolic links followed (also a link whose
// target does not exist yet), relative targets taken from the link's folder.
// A path that is not a link is returned as it is.
std::string resolve_links(const std::string& path);

// Replaces the file at `path` (or at the end of its links) with `data` in one
// step.  An existing file keeps its permissions; a new one gets `new_mode`
// (through the umask).  The folder must exist.  False with `error` set on
// failure, the old file left as it was and no temporary file left behind.
bool write_file_atomic(const std::string& path, const char* data, gsize length, int new_mode,
                       GError** error);

// How write_file_atomic_at() treats a symbolic link at the path.
enum class LinkAtPath {
    Keep,     // as write_file_atomic(): the file it points to is replaced
    Replace,  // the link itself is replaced by the new file (files of the
              // program's own, in folders whose links are never followed)
};

bool write_file_atomic_at(const std::string& path, const char* data, gsize length, int new_mode,
                          LinkAtPath links, GError** error);

// The g_mkstemp() template of a temporary file for `target`, in its folder.
std::string temp_file_template(const std::string& target);

// Whether a file name is that of a temporary file of write_file_atomic().
bool is_temp_file_name(const char* name);

// Removes the temporary files that write_file_atomic() left behind in a
// folder, once the program that made them no longer runs.  Returns how many
// were removed.
unsigned remove_stale_temp_files_in(const std::string& dir);

// The same for the temporary files of one file: beside it, and beside the
// file its links lead to.
unsigned remove_stale_temp_files_for(const std::string& path);

// Reading files that other programs or the user may have put anything at
// (a FIFO, /dev/zero, a huge file): only a regular file is read, its open
// never waits for a writer, and no more than a cap is read.

// A descriptor of the regular file at `path`, opened for reading without
// waiting on a FIFO (blocking reads again once it is known to be a regular
// file), or -1 with `error` set (G_FILE_ERROR_NOENT when nothing is there,
// G_FILE_ERROR_INVAL when it is not a regular file).  The caller closes it.
int open_regular_file(const std::string& path, GError** error);

// The whole contents of the regular file at `path` when it holds at most
// `max_size` bytes (also when it grows while it is read); otherwise nullopt
// with `error` set as above (G_FILE_ERROR_FAILED for a file over the cap).
std::optional<std::string> read_regular_file(const std::string& path, gsize max_size,
                                             GError** error);

}  // namespace tcc
