/*
 * Holds a fixed table with one row per kind of default application, tying a Choice to a combo box
 * name, one content type and a list of types. choices() hands out the whole table for loops and
 * choice_info() picks a row by using the Choice as index, so the row order must follow the enum.
 * is_hidden_browser() stands apart and looks only at a desktop file's name.
 */
#include "default-app-types.h"

namespace tcc::default_apps {

namespace {

constexpr std::string_view kWebTypes[] = {
    "x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/about"};
constexpr std::string_view kMailTypes[] = {
    "x-scheme-handler/mailto", "application/x-extension-eml", "message/rfc822"};
constexpr std::string_view kAudioTypes[] = {
    "audio/mpeg", "audio/x-mpegurl", "audio/x-scpls", "audio/x-vorbis+ogg", "audio/x-wav"};
constexpr std::string_view kVideoTypes[] = {
    "video/mp4",        "video/mpeg",  "video/mp2t",  "video/msvideo",
    "video/quicktime",  "video/webm",  "video/x-avi", "video/x-flv",
    "video/x-matroska", "video/x-mpeg", "video/x-ogm+ogg"};
constexpr std::string_view kImageTypes[] = {
    "image/bmp", "image/gif", "image/jpeg", "image/png", "image/tiff"};
constexpr std::string_view kTextTypes[] = {"text/plain"};
constexpr std::string_view kDirectoryTypes[] = {"inode/directory"};

// The single type in each row also appears in that row's list, so keep the two in step when
// changing either.
constexpr std::array<ChoiceInfo, 7> kChoices{{
    {Choice::WebBrowser, "web_browser_combobox", "x-scheme-handler/http", kWebTypes},
    {Choice::MailReader, "mail_reader_combobox", "x-scheme-handler/mailto", kMailTypes},
    {Choice::MediaPlayer, "media_player_combobox", "audio/x-vorbis+ogg", kAudioTypes},
    {Choice::Video, "video_combobox", "video/x-ogm+ogg", kVideoTypes},
    {Choice::Image, "image_combobox", "image/png", kImageTypes},
    {Choice::Text, "text_combobox", "text/plain", kTextTypes},
    {Choice::FileManager, "filemanager_combobox", "inode/directory", kDirectoryTypes},
}};

// Checked at compile time: swapping two rows, or adding one out of place, stops the build instead
// of making choice_info() return the wrong row.
static_assert(
    [] {
        for (std::size_t i = 0; i < kChoices.size(); i++)
            if (static_cast<std::size_t>(kChoices[i].choice) != i)
                return false;
        return true;
    }(),
    "kChoices is indexed by Choice");

}  // namespace

std::span<const ChoiceInfo> choices()
{
    return kChoices;
}

const ChoiceInfo& choice_info(Choice choice)
{
    // There is no range check, so the value must be one of the Choices that has a row.
    return kChoices[static_cast<std::size_t>(choice)];
}

bool is_hidden_browser(std::string_view desktop_file)
{
    auto slash = desktop_file.rfind('/');
    // Only the part after the last slash is searched, so a directory called "firefox-wayland" does
    // not count, while "/usr/share/applications/firefox-wayland.desktop" does.
    std::string_view name = slash == std::string_view::npos ? desktop_file
                                                            : desktop_file.substr(slash + 1);
    return name.find("firefox-wayland") != std::string_view::npos;
}

}  // namespace tcc::default_apps
