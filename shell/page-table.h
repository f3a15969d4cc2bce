#pragma once

#include <array>
#include <optional>
#include <string_view>

// The pages of the panel notebook and the buttons that lead to them.  This is
// plain data: the shell turns it into page entries and button handlers.
namespace tcc {

enum class PageKind {
    Panel,        // home and navigation buttons switch to the page
    Network,      // the home button starts the connection editor, no page entry
    Printer,      // navigation entry hidden, home button starts the printer tool
    Display,      // buttons connected only when the display panel came up
    SystemCheck,  // shown only in the edition that has the system check
};

struct PageInfo {
    std::string_view entry;        // name of the page entry, "" for none
    unsigned page;                 // index in notebook2
    std::string_view viewport;     // navigation viewport id
    std::string_view nav_button;   // navigation button id
    std::string_view home_button;  // home-page button id
    std::string_view title;        // window title (untranslated msgid), "" for none
    std::string_view tooltip;      // home-button tooltip (msgid)
    std::string_view icon;         // icon file name without ".png"
    PageKind kind;
    bool translate_title;
};

inline constexpr std::string_view kNetworkTool = "nm-connection-editor";
inline constexpr std::string_view kPrinterTool = "system-config-printer";

const std::array<PageInfo, 14>& page_table();

// Looks an entry up by its page-entry name ("data_time", ...).
const PageInfo* find_page_entry(std::string_view entry);

// Single-instance command numbers, as they travel between instances.
enum Command : int {
    kCmdTime = 1,
    kCmdSound = 2,
    kCmdAppearance = 3,
    kCmdPower = 4,
    kCmdUser = 5,
    kCmdNoArgument = 6,
    kCmdKeyboard = 7,
    kCmdDisplay = 9,
};

struct PageSwitches {
    bool time = false;
    bool appearance = false;
    bool power = false;
    bool sound = false;
    bool user = false;
    bool keyboard = false;
    bool display = false;
};

// The request a start with these switches makes: the first set switch in the
// order appearance, power, sound, time, user, keyboard, display; else
// "no_argument".
Command choose_command(const PageSwitches& switches);

// Page entry a command opens ("data_sound" for 2, ...), nothing for
// "no_argument" and for numbers that are not commands.
std::optional<std::string_view> command_entry(int command);

// Security-module hiding applies when protected function 3 is on and the
// process is not root (real and effective user id both 0).
bool protected_pages_hidden(int func_status, unsigned ruid, unsigned euid);

}  // namespace tcc
