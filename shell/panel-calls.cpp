#include "panel-calls.h"

namespace tcc {

int run_panel_setup(GtkBuilder* b)
{
    int display_ok = 0;
    if (add_time_and_data_app) add_time_and_data_app(b);
    init_user_accounts();
    if (add_appearance_app) add_appearance_app(b);
    if (add_default_app) add_default_app(b);
    if (add_keyboard_app) add_keyboard_app(b);
    if (add_mouse_app) add_mouse_app(b);
    if (add_network_app) add_network_app(b);
    if (add_gsp_app) add_gsp_app(b);
    if (add_display_app) display_ok = add_display_app(b) ? 1 : 0;
    if (add_volume_control_app) add_volume_control_app(b);
    if (add_tarvo_system_info_app) add_tarvo_system_info_app(b);
    init_power();
    return display_ok;
}

void run_panel_teardown(GtkBuilder* b)
{
    if (time_data_destory) time_data_destory();
    users_data_destory();
    if (default_app_destory) default_app_destory();
    if (destory_keyboard_app) destory_keyboard_app(b);
    if (destory_appearance_app) destory_appearance_app();
    if (destory_mouse_app) destory_mouse_app();
    if (destory_network_app) destory_network_app();
    if (destory_tarvo_system_info_app) destory_tarvo_system_info_app();
    if (gsp_app_flush_pending) gsp_app_flush_pending();
}

}  // namespace tcc
