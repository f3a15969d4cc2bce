#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

// Shared pieces of the personalization panel's tests in the headless
// session: real pictures made here and the system wallpaper list at its
// fixed path inside this process's private mount namespace.
namespace tcc::test {

// The folder with the pictures of the tests (made by make_pictures()).
const std::string& picture_dir();
std::string picture(const std::string& name);

// Writes real PNG/JPEG pictures of known sizes, a text file and a slide
// show with three pictures into picture_dir().
void make_pictures();
// Writes `count` small pictures named NNNN.png into `dir`.
std::vector<std::string> make_numbered_pictures(const std::string& dir, int count, int width,
                                                int height);
bool save_picture(const std::string& path, int width, int height, guint32 rgba,
                  const char* type);

// The system list "/usr/share/mate-background-properties/tarvo-background.xml".
// Moves this process into a mount namespace of its own (root only) and
// bind-mounts a file of ours there; returns false with a message otherwise.
bool mount_system_list(std::string& message);
// Puts a writable layer over /usr/share/glib-2.0/schemas (after
// mount_system_list()) and the screen locker's schema file from `source` at
// its place there; an empty `source` leaves the file out.
bool mount_screensaver_schema(const std::string& source, std::string& message);
void unmount_screensaver_schema();

// Replaces the system list's contents (in place, so the mount stays).
void set_system_list(const std::string& text);
// Puts an empty folder over the system list's folder (as on a machine
// without the list) until show_system_dir(); false with a message when it
// cannot.
bool hide_system_dir(std::string& message);
void show_system_dir();

// A wallpaper list document with the given "wallpaper" elements.
std::string list_document(const std::string& body);
std::string list_entry(const std::string& filename, const std::string& extra = "",
                       bool deleted = false);

void write_file(const std::string& path, const std::string& text);
std::string read_file(const std::string& path);
void remove_path(const std::string& path);

// The filenames of a wallpaper grid's rows, sorted; the row of one of them.
std::vector<std::string> grid_files(GtkTreeModel* model);
bool grid_row(GtkTreeModel* model, const std::string& filename, GtkTreeIter* iter);

// Answers the next message dialog with this title: records its text and
// gives the response.  Polls from the main loop that runs the dialog.
struct DialogAnswer {
    std::string title;
    int response;
    bool seen = false;
    std::string text;
    std::string name;
};
void answer_dialog(DialogAnswer* answer);

}  // namespace tcc::test
