#pragma once

#include <gio/gio.h>

// One program started at login: a desktop file of an autostart directory.

G_BEGIN_DECLS

#define GSP_TYPE_APP (gsp_app_get_type())
G_DECLARE_DERIVABLE_TYPE(GspApp, gsp_app, GSP, APP, GObject)

struct _GspAppClass {
    GObjectClass parent_class;

    void (*changed)(GspApp* app);
    void (*removed)(GspApp* app);
};

// No such autostart position.
#define GSP_APP_NO_POSITION G_MAXUINT32

// Return value of gsp_app_create() when a matching entry already exists.
#define GSP_APP_CREATE_EXISTS 8

GspApp* gsp_app_new(const char* path, guint xdg_position);
void gsp_app_reload_at(GspApp* app, const char* path, guint xdg_position);
int gsp_app_create(const char* name, const char* comment, const char* exec, const char* icon);
gboolean gsp_app_copy_desktop_file(const char* uri);

void gsp_app_set_enabled(GspApp* app, gboolean enabled);
void gsp_app_delete(GspApp* app);

const char* gsp_app_get_basename(GspApp* app);
const char* gsp_app_get_path(GspApp* app);
gboolean gsp_app_get_hidden(GspApp* app);
gboolean gsp_app_get_display(GspApp* app);
gboolean gsp_app_get_enabled(GspApp* app);
gboolean gsp_app_get_shown(GspApp* app);
const char* gsp_app_get_name(GspApp* app);
const char* gsp_app_get_exec(GspApp* app);
const char* gsp_app_get_comment(GspApp* app);
GIcon* gsp_app_get_icon(GspApp* app);
const char* gsp_app_get_description(GspApp* app);
guint gsp_app_get_xdg_position(GspApp* app);
guint gsp_app_get_xdg_system_position(GspApp* app);
void gsp_app_set_xdg_system_position(GspApp* app, guint position);

// Runs every pending delayed save now (called when the window closes).
void gsp_app_flush_pending(void);

G_END_DECLS
