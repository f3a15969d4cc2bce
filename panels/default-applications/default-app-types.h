#pragma once

#include <array>
#include <span>
#include <string_view>

// The seven choices of the default applications page: which content type
// fills each combo box and which content types the chosen application is
// made the default for.  No GTK here.
namespace tcc::default_apps {

enum class Choice { WebBrowser, MailReader, MediaPlayer, Video, Image, Text, FileManager };

struct ChoiceInfo {
    Choice choice;
    std::string_view combo_id;
    std::string_view fill_type;
    std::span<const std::string_view> set_types;
};

// In the order the page fills its combos.
std::span<const ChoiceInfo> choices();

const ChoiceInfo& choice_info(Choice choice);

// Browsers that are not offered: those whose desktop file name contains
// "firefox-wayland".  Takes the desktop file's path or its bare name; only
// the last path component counts.
bool is_hidden_browser(std::string_view desktop_file);

}  // namespace tcc::default_apps
