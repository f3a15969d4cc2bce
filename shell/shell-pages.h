#pragma once

#include <gtk/gtk.h>

#include <span>

// The pages of the panel notebook as shell.ui holds them: each page is a
// top-level object "page_scroll_N" (with the adjustments, models and size
// groups it names), and notebook2 has an empty slot "page_slot_N" in its
// place.  A page is put into its slot when it is needed, so that the window
// can be shown before the pages are made.
namespace tcc {

struct ShellPage {
    unsigned page;
    const char* const* objects;  // ids, nullptr-terminated
};

// Made at build time from shell.ui.
std::span<const ShellPage> shell_pages();
const char* const* shell_objects();

// Loads the window and the shell's own objects, without the pages and
// without the panel area: from shell-home.ui beside shell.ui (the same
// objects alone), or from shell.ui when that is missing.  Returns false
// (with error set) when they cannot be loaded.
bool load_shell_objects(GtkBuilder* builder, const char* path, GError** error);

// The panel area (the navigation row and notebook2) is a top-level object
// too, with a slot "panel_slot" in notebook1's second page: loaded and put
// into its slot when a page is first needed (attach_page() does it first).
GtkWidget* attach_panel_area(GtkBuilder* builder, const char* path);
bool panel_area_attached(GtkBuilder* builder);

// Loads the objects of a page from the same file, unless loaded already,
// and puts the page into its slot of notebook2.  Returns the page's widget.
GtkWidget* attach_page(GtkBuilder* builder, const char* path, unsigned page);

// The two halves of attach_page(): the page's objects into the builder, and
// the page into its slot.  A page that waits outside notebook2 costs nothing
// when the window is laid out (a notebook measures all its pages).
GtkWidget* load_page(GtkBuilder* builder, const char* path, unsigned page);
GtkWidget* place_page(GtkBuilder* builder, const char* path, unsigned page);

// The page's widget once its objects are in the builder (whether or not it
// is in its slot yet); nullptr before.
GtkWidget* loaded_page(GtkBuilder* builder, unsigned page);

// Puts the panel area and every page that the builder holds into their
// slots (the whole file was loaded at once).
void attach_loaded_pages(GtkBuilder* builder);

}  // namespace tcc
