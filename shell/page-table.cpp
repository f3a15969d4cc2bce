/*
 * Holds the fixed table of the 14 pages and the rules that choose among them. A set of switches
 * becomes one command through choose_command(), command_entry() turns that command into an entry
 * name, and find_page_entry() looks up the row with that name. Nothing here changes at run time,
 * so returned pointers and views stay valid for the whole program.
 */
#include "page-table.h"

#include <glib/gi18n.h>

namespace tcc {

namespace {

// The number in each row equals its position, 0 to 13, so rows must not be reordered or inserted
// without renumbering. N_() only marks a text for translation; the user of the row has to
// translate it. Too few rows would still compile and leave value-initialized ones at the end.
constexpr std::array<PageInfo, 14> kPages{{
    {"data_time", 0, "vp_time", "bt_time", "button1", N_("Time and Dates"),
     N_(" Change the time and date of this computer "), "日期和时间", PageKind::Panel, true},
    {"data_count", 1, "vp_count", "bt_count", "button2", N_("User Account"),
     N_(" Change the computer user account \n settings and password"), "用户账号", PageKind::Panel, true},
    {"data_theme", 2, "vp_theme", "bt_theme", "button3", N_("Personalization"),
     N_(" Change the computer desktop background \n and related theme"), "个性化", PageKind::Panel, true},
    {"data_app", 3, "vp_app", "bt_app", "button4", N_("Default Aplication"),
     N_(" Change the default application on this computer "), "默认应用程序", PageKind::Panel, true},
    {"", 4, "vp_network", "bt_connection", "button5", "",
     N_(" Change the network  on this computer "), "网络连接", PageKind::Network, true},
    {"data_key", 5, "vp_key", "bt_key", "button6", N_("Keyboard"),
     N_(" Change the keyboard settings on this computer "), "键盘", PageKind::Panel, true},
    {"data_mouse", 6, "vp_mouse", "bt_mouse", "button7", N_("Mouse"),
     N_(" Change the mouse settings on this computer  "), "鼠标", PageKind::Panel, true},
    {"data_printer", 7, "vp_printer", "bt_printer", "button8", "打印机",
     N_(" Configure the connection to the computer printer "), "打印机", PageKind::Printer, false},
    {"data_sound", 8, "vp_sound", "bt_sound", "button9", N_("Sound"),
     N_(" Change the sound settings on this computer "), "声音", PageKind::Panel, true},
    {"data_net", 9, "vp_net", "bt_net", "button10", N_("Network Agent"),
     N_(" Change the network agent on this computer "), "网络代理", PageKind::Panel, true},
    {"data_start", 10, "vp_start", "bt_start", "button11", N_("Autostart"),
     N_(" Change the autostart program on this computer "), "开机启动", PageKind::Panel, true},
    {"data_display", 11, "vp_display", "bt_display", "button12", N_("MonitorMainpage"),
     N_(" Change the Monitor settings on this computer "), "显示", PageKind::Display, true},
    {"data_power", 12, "vp_power", "bt_power", "button13", N_("Power Management"),
     N_(" Change the power management settings on this computer "), "电源管理", PageKind::Panel, true},
    {"data_system", 13, "vp_system", "bt_system", "button14", N_("System Check"),
     N_("check the system detection information on this computer "), "系统检测", PageKind::SystemCheck, true},
}};

}  // namespace

const std::array<PageInfo, 14>& page_table() { return kPages; }

const PageInfo* find_page_entry(std::string_view entry)
{
    // The network row has an empty entry name, so without this check an empty request would find
    // that row.
    if (entry.empty())
        return nullptr;
    for (const auto& p : kPages)
        if (p.entry == entry)
            return &p;
    return nullptr;
}

// The order of the tests is the priority when several switches are set: time and power together
// give kCmdPower.
Command choose_command(const PageSwitches& s)
{
    if (s.appearance) return kCmdAppearance;
    if (s.power) return kCmdPower;
    if (s.sound) return kCmdSound;
    if (s.time) return kCmdTime;
    if (s.user) return kCmdUser;
    if (s.keyboard) return kCmdKeyboard;
    if (s.display) return kCmdDisplay;
    return kCmdNoArgument;
}

// Takes an int because the command may come in a message from another instance; kCmdNoArgument and
// unknown numbers give nullopt.
std::optional<std::string_view> command_entry(int command)
{
    switch (command) {
    case kCmdTime: return "data_time";
    case kCmdSound: return "data_sound";
    case kCmdAppearance: return "data_theme";
    case kCmdPower: return "data_power";
    case kCmdUser: return "data_count";
    case kCmdKeyboard: return "data_key";
    case kCmdDisplay: return "data_display";
    default: return std::nullopt;
    }
}

bool protected_pages_hidden(int func_status, unsigned ruid, unsigned euid)
{
    if (func_status == 0)
        return false;
    // With a nonzero status the pages show only when both ids are root: real id 1000 with
    // effective id 0 still hides them.
    return !(ruid == 0 && euid == 0);
}

}  // namespace tcc
