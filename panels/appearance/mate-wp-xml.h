#pragma once

#include <gio/gio.h>

#include "appearance.h"

// The wallpaper tables of the two wallpaper pages and their list files: the
// user list ("backgrounds.xml" / "lockscreenbackgrounds.xml" in the "mate"
// folder of the user configuration folder), the system list
// "/usr/share/mate-background-properties/tarvo-background.xml" and the old
// list "~/.gnome2/wallpapers.list".

G_BEGIN_DECLS

#define WP_SYSTEM_LIST_DIR "/usr/share/mate-background-properties"
#define WP_SYSTEM_LIST_NAME "tarvo-background.xml"

void mate_wp_xml_load_list(AppearanceData* data);
void mate_wp_xml_load_xml(AppearanceData* data, const gchar* filename);
void mate_wp_xml_save_list(AppearanceData* data);
// The user changed the table (added, removed or restyled a wallpaper): a
// user list that could not be read is then written after all, its old file
// kept as "backgrounds.xml.bak".
void mate_wp_xml_list_changed(AppearanceData* data);
void mate_wp_file_changed(GFileMonitor* monitor, GFile* file, GFile* other_file,
                          GFileMonitorEvent event_type, AppearanceData* data);

void mate_lswp_xml_load_list(AppearanceData* data);
void mate_lswp_xml_load_xml(AppearanceData* data, const gchar* filename);
void mate_lswp_xml_save_list(AppearanceData* data);
void mate_lswp_xml_list_changed(AppearanceData* data);
void mate_lswp_file_changed(GFileMonitor* monitor, GFile* file, GFile* other_file,
                            GFileMonitorEvent event_type, AppearanceData* data);

G_END_DECLS
