#pragma once

#include <functional>

#include "appearance.h"
#include "mate-wp-item.h"

// What the two wallpaper pages (desktop and lock screen) do alike with
// their grid of thumbnails: a grid is an icon view, its list model
// (thumbnail, item) and its page's wallpaper table.
namespace tcc::wp {

MateWPItem* grid_item_at(GtkTreeModel* model, GtkTreeIter* iter);
MateWPItem* grid_selected_item(GtkIconView* view, GtkTreeModel* model, GtkTreeIter* iter_out);
void grid_select_item(GtkIconView* view, MateWPItem* item, bool scroll);

// Names the grid `name` for assistive technology, which reads each of its
// thumbnails as its wallpaper's name.  The interface file gives the grid no
// accessible of its own: GTK makes it once, at its first request, and it
// must be of the kind that names the thumbnails.
void grid_name_items(GtkIconView* view, const char* name);

// A grid's thumbnail cell, of a fixed size that grows with the largest
// thumbnail put into `model` (through grid_show_item and
// grid_refresh_thumbnail): laying the grid out then measures no picture.
GtkCellRenderer* grid_new_thumbnail_cell(GtkTreeModel* model);
void grid_fit_thumbnail_cell(GtkTreeModel* model, GdkPixbuf* thumbnail);
// Gives a cell the fixed size it asks for now (a cell whose pictures all
// have one size).
void grid_fix_cell_size(GtkCellRenderer* cell, GtkWidget* widget);

// True when a slide show was ever put into `model` (by grid_show_item).
bool grid_has_slide_shows(GtkTreeModel* model);

// Adds the item's row at the end of the grid (not "(none)", not a removed
// item); its renderer's "changed" draws the thumbnail again.
void grid_show_item(AppearanceData* data, GtkTreeModel* model, MateWPItem* item);
// Draws the item's thumbnail again in whichever grid holds it.
void grid_refresh_thumbnail(AppearanceData* data, MateWPItem* item);
// A picture the user adds: the table's item (shown again when it was
// removed) or a new one; nullptr when the file is no picture.
MateWPItem* grid_add_image(AppearanceData* data, GHashTable* table, GtkTreeModel* model,
                           const char* filename);

// Adds a row for every item of the table (show() decides) to `model`, in
// idle slices of at most kFillSliceUs so that the window keeps answering.
// The view shows no model meanwhile and gets `model` back, full, at the
// end; then done() runs.  A fill that is still running after
// kShowSlowFillUs with items slower than kSlowItemUs each on average
// (thumbnails being made, not read from the cache) gives the view its model
// then, so that the grid grows as it fills.  `*owner` holds the fill while
// it runs.
inline constexpr gint64 kFillSliceUs = 8000;
inline constexpr gint64 kShowSlowFillUs = 250000;
inline constexpr gint64 kSlowItemUs = 10000;
void grid_fill(GtkIconView* view, GtkTreeModel* model, GHashTable* table, WpGridFill** owner,
               std::function<void(MateWPItem*)> show, std::function<void()> done);
// Stops a running fill (the page goes away); done() does not run.
void grid_fill_cancel(WpGridFill** owner);

// Removes the selected row after the user's yes, with the selection handler
// blocked, and selects the row that took its place; `list_changed` tells the
// page's list that the user changed it.  With one row or none, tells
// `keep_text` instead.  Returns true when a row went.
bool grid_remove_selected(AppearanceData* data, GtkIconView* view, GtkTreeModel* model,
                          gulong selection_handler, const char* keep_text,
                          void (*list_changed)(AppearanceData*));

// A settings value that names a file, as the file system spells it
// ("(none)" for the empty text).
char* filename_from_setting(const char* value);

void set_busy(AppearanceData* data, GtkWidget* fallback, bool busy);
GtkWindow* parent_window(AppearanceData* data, GtkWidget* fallback);

// The "Add Wallpaper" chooser of a page, with its preview image.
GtkFileChooser* create_filechooser(AppearanceData* data, GtkWidget* fallback, GtkWidget** image,
                                   GCallback update_preview);
void update_preview(AppearanceData* data, GtkFileChooser* chooser, GtkWidget* image);
// Runs the chooser; the accepted files (file-system encoding), or nullptr.
GSList* run_filechooser(GtkFileChooser* chooser);

}  // namespace tcc::wp
