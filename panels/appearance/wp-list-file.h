#pragma once

#include <glib.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wp-values.h"

// Reading and writing the wallpaper list files ("backgrounds.xml" and its
// twins): an XML document whose root holds one "wallpaper" element per
// entry.  Display-free; the pages turn the entries into wallpaper items.
namespace tcc::wp {

// List files and old lists larger than this are not read.
inline constexpr gsize kMaxListFileSize = 4 * 1024 * 1024;

// One "wallpaper" element.  Fields that the file does not give are empty.
struct ListEntry {
    bool deleted = false;
    std::string name;      // UTF-8; empty: none given
    std::string filename;  // file-system encoding, or "(none)"
    std::optional<int> options;
    std::optional<int> shade_type;
    std::optional<Colour16> pcolor;
    std::optional<Colour16> scolor;
    std::optional<std::string> artist;
};

// The table an entry is loaded into, keyed by filename.
struct ListTable {
    std::function<bool(const std::string& filename)> contains;
    std::function<void(ListEntry&& entry)> insert;
};

// How reading a list file went.
enum class ReadStatus {
    Read,     // a well-formed list (it may hold no entries)
    Missing,  // no file at the path
    Failed,   // there is a file, but no list could be read from it: unreadable,
              // not a regular file, too large, not well-formed, or declaring
              // entities (which are never expanded)
};

// Reads every entry of one list file in document order.  `languages` are the
// user's preferred language names (GLib's list); a name with one of them as
// xml:lang replaces the plain one.  Entries without a filename are left out.
// A missing or failed file gives no entries.
std::vector<ListEntry> read_list_file(const std::string& path, const char* const* languages,
                                      ReadStatus* status = nullptr);

// The same for a document already in memory.
std::vector<ListEntry> read_list_text(std::string_view text, const char* const* languages,
                                      ReadStatus* status = nullptr);

// Reads one list file into a table: entries whose filename the table
// already holds are dropped (the first one seen wins), and so are entries
// whose file does not exist (unless the filename is "(none)").
ReadStatus load_list_file(const std::string& path, const char* const* languages,
                          const ListTable& table);

// Where a page's lists live.
struct ListSources {
    std::string user_list;   // e.g. ~/.config/mate/backgrounds.xml
    std::string system_dir;  // /usr/share/mate-background-properties
    std::string system_list; // file name inside system_dir
    std::string old_list;    // ~/.gnome2/wallpapers.list
};

struct LoadOutcome {
    bool read_user_list = false;
    bool user_list_failed = false;  // the user list is there but could not be read
    bool read_system_dir = false;  // the system directory exists: watch it
};

// Fills a table as a page does: the user list alone when it exists;
// otherwise the system list (when its directory exists) and then every
// path of the old list that exists and is not in the table yet, which goes
// to `add_path` (the page makes an item of it, or not).
LoadOutcome load_lists(const ListSources& sources, const char* const* languages,
                       const ListTable& table,
                       const std::function<void(const std::string& path)>& add_path);

// The lines of an old plain list, line ends removed; empty lines left out.
std::vector<std::string> read_old_list(const std::string& path);

// An entry as it is written; every field is written.
struct SavedEntry {
    bool deleted = false;
    std::string name;
    std::string filename;  // file-system encoding, or "(none)"
    int options = kDefaultOption;
    int shade_type = kDefaultShading;
    Colour16 pcolor;
    Colour16 scolor;
    std::string artist;
};

// A text as XML 1.0 can hold it: characters that XML does not allow (C0
// controls other than TAB, LF and CR, U+FFFE, U+FFFF) are dropped and
// invalid UTF-8 is replaced by U+FFFD.
std::string xml_text(std::string_view text);

// The document text of a list (UTF-8, indented) with the document type
// declaration "wallpapers" and the given system id.  Every text goes
// through xml_text(), so the document always reads back.
std::string list_document(const std::vector<SavedEntry>& entries, const char* system_id);

// Writes the list to `path` (its folder is made when missing).  An empty
// list writes nothing and leaves an existing file alone.  The file is
// replaced in one step, keeping a symbolic link (tcc::write_file_atomic), so
// a failed write keeps the old list.  With `keep_old`, the file there is
// first copied to PATH.bak.  Returns false with `error` set on failure.
bool write_list_file(const std::string& path, const char* system_id,
                     const std::vector<SavedEntry>& entries, GError** error,
                     bool keep_old = false);

// The name of the copy that write_list_file() keeps.
std::string backup_path(const std::string& path);

}  // namespace tcc::wp
