#pragma once

#include <gtk/gtk.h>

#include "outside/outside-panels.h"

// Set-up and tear-down functions of the panels.  They are declared weak: the
// shell calls each one that is linked into the program, in its fixed order.

G_BEGIN_DECLS

#define TCC_WEAK __attribute__((weak))

TCC_WEAK void add_time_and_data_app(GtkBuilder* builder);
TCC_WEAK void add_appearance_app(GtkBuilder* builder);
TCC_WEAK void add_default_app(GtkBuilder* builder);
TCC_WEAK void add_keyboard_app(GtkBuilder* builder);
TCC_WEAK void add_mouse_app(GtkBuilder* builder);
TCC_WEAK void add_network_app(GtkBuilder* builder);
TCC_WEAK void add_gsp_app(GtkBuilder* builder);
TCC_WEAK int add_display_app(GtkBuilder* builder);
TCC_WEAK void add_volume_control_app(GtkBuilder* builder);
TCC_WEAK void add_tarvo_system_info_app(GtkBuilder* builder);

TCC_WEAK void time_data_destory(void);
TCC_WEAK void default_app_destory(void);
TCC_WEAK void destory_keyboard_app(GtkBuilder* builder);
TCC_WEAK void destory_appearance_app(void);
TCC_WEAK void destory_mouse_app(void);
TCC_WEAK void destory_network_app(void);
TCC_WEAK void destory_tarvo_system_info_app(void);

// Pending work of panels that the quit order gives no tear-down (the
// autostart page's delayed saves) is written through this hook.
TCC_WEAK void gsp_app_flush_pending(void);

G_END_DECLS

namespace tcc {

// Runs the set-up functions in their fixed order; returns the display
// panel's result (0 when it failed or is not linked in).
int run_panel_setup(GtkBuilder* builder);

// Runs the tear-down functions in the quit order.
void run_panel_teardown(GtkBuilder* builder);

}  // namespace tcc
