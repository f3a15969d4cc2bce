#pragma once

#include <gio/gio.h>

#include "gsp-app.h"

// The one set of autostart entries: scans the autostart directories,
// merges files of the same name and follows the directories' changes.

G_BEGIN_DECLS

#define GSP_TYPE_APP_MANAGER (gsp_app_manager_get_type())
G_DECLARE_DERIVABLE_TYPE(GspAppManager, gsp_app_manager, GSP, APP_MANAGER, GObject)

struct _GspAppManagerClass {
    GObjectClass parent_class;

    void (*added)(GspAppManager* manager, GspApp* app);
    void (*removed)(GspAppManager* manager, GspApp* app);
};

GspAppManager* gsp_app_manager_get(void);
void gsp_app_manager_fill(GspAppManager* manager);
int gsp_app_manager_get_dir_index(GspAppManager* manager, const char* dir);
const char* gsp_app_manager_get_dir(GspAppManager* manager, guint index);
void gsp_app_manager_add(GspAppManager* manager, GspApp* app);
GSList* gsp_app_manager_get_apps(GspAppManager* manager);
GspApp* gsp_app_manager_find_app_with_basename(GspAppManager* manager, const char* basename);
GspApp* gsp_app_manager_find_local_app_with_name_exec(GspAppManager* manager, const char* name,
                                                      const char* exec, const char* icon);

G_END_DECLS

namespace tcc::gsp {

// The manager if one exists, without a reference.
GspAppManager* app_manager_peek();

// The initial scan of gsp_app_manager_fill() in parts: loads at most
// `files` more files (each added entry emits "added") and returns true once
// the scan is complete.  gsp_app_manager_fill() finishes a scan begun here.
bool app_manager_fill_some(GspAppManager* manager, int files);

}  // namespace tcc::gsp
