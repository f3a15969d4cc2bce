#include "sound-theme-logic.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>

#include "shell/safe-file.h"

namespace tcc::sound {

namespace {

bool is_alert_file(std::string_view alert)
{
    return alert != kDefaultAlert && !alert.empty();
}

// The folder opened without following a link in its last component.
int open_folder(const std::string& dir)
{
    return open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

void touch_folder(int fd, const std::string& dir)
{
    if (futimens(fd, nullptr) != 0)
        g_warning("Failed to update mtime for directory '%s': %s", dir.c_str(), g_strerror(errno));
}

// Removes an entry (never a folder, never through a link); false on an
// error other than its absence.
bool unlink_entry(int fd, const std::string& name)
{
    return unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT;
}

std::vector<std::string> own_entries()
{
    std::vector<std::string> names;
    for (const char* id : kAlertIds) {
        names.push_back(std::string(id) + ".ogg");
        names.push_back(std::string(id) + ".disabled");
    }
    return names;
}

std::string text_of(xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string out = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    const char* space = " \t\r\n";
    size_t start = out.find_first_not_of(space);
    if (start == std::string::npos)
        return "";
    return out.substr(start, out.find_last_not_of(space) - start + 1);
}

bool named(xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

}  // namespace

std::optional<ThemeIndex> parse_theme_index(std::string_view text, const char* locale)
{
    g_autoptr(GKeyFile) file = g_key_file_new();
    if (!g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_KEEP_TRANSLATIONS,
                                   nullptr) ||
        !g_key_file_has_group(file, kThemeGroup))
        return std::nullopt;
    ThemeIndex index;
    index.hidden = g_key_file_get_boolean(file, kThemeGroup, "Hidden", nullptr);
    g_autofree char* name =
        g_key_file_get_locale_string(file, kThemeGroup, "Name", locale, nullptr);
    if (name)
        index.name = name;
    g_autofree char* inherits = g_key_file_get_string(file, kThemeGroup, "Inherits", nullptr);
    if (inherits)
        index.inherits = inherits;
    return index;
}

std::vector<ThemeFolder> read_theme_folders(const std::string& sounds_dir)
{
    std::vector<ThemeFolder> out;
    g_autoptr(GDir) dir = g_dir_open(sounds_dir.c_str(), 0, nullptr);
    if (!dir)
        return out;
    while (const char* name = g_dir_read_name(dir)) {
        ThemeFolder folder{name, std::nullopt};
        g_autofree char* path = g_build_filename(sounds_dir.c_str(), name, nullptr);
        if (g_file_test(path, G_FILE_TEST_IS_DIR)) {
            g_autofree char* index = g_build_filename(path, "index.theme", nullptr);
            // anything may stand there: a FIFO, a device, a huge file
            if (auto text = tcc::read_regular_file(index, kMaxThemeFileSize, nullptr))
                folder.index = parse_theme_index(*text);
        }
        out.push_back(std::move(folder));
    }
    return out;
}

std::vector<ThemeRow> theme_rows(const std::vector<std::vector<ThemeFolder>>& folders,
                                 std::string_view default_text)
{
    std::map<std::string, ThemeRow> table;
    for (const auto& listing : folders)
        for (const ThemeFolder& folder : listing) {
            if (!folder.index || folder.index->hidden || !folder.index->name)
                continue;
            ThemeRow row{*folder.index->name, folder.dir_name, ""};
            if (row.display == "Default")
                row.display = default_text;
            if (row.id == kCustomTheme)
                row.parent = folder.index->inherits;
            table[folder.dir_name] = std::move(row);
        }
    std::vector<std::pair<std::string, ThemeRow>> keyed;
    keyed.reserve(table.size());
    for (auto& [id, row] : table) {
        g_autofree char* key = g_utf8_collate_key(row.display.c_str(), -1);
        keyed.emplace_back(key, std::move(row));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ThemeRow> rows;
    rows.reserve(keyed.size());
    for (auto& entry : keyed)
        rows.push_back(std::move(entry.second));
    return rows;
}

std::vector<ThemeRow> find_themes(std::string_view default_text)
{
    std::vector<std::vector<ThemeFolder>> folders;
    for (const char* const* d = g_get_system_data_dirs(); *d; d++) {
        g_autofree char* sounds = g_build_filename(*d, "sounds", nullptr);
        folders.push_back(read_theme_folders(sounds));
    }
    g_autofree char* sounds = g_build_filename(g_get_user_data_dir(), "sounds", nullptr);
    folders.push_back(read_theme_folders(sounds));
    return theme_rows(folders, default_text);
}

std::optional<size_t> theme_row_for(const std::vector<std::string>& ids, std::string_view id)
{
    if (id.empty())
        id = kFallbackTheme;
    auto at = std::find(ids.begin(), ids.end(), id);
    if (at == ids.end() && id != kFallbackTheme) {
        g_debug("not found, falling back to fdo");
        at = std::find(ids.begin(), ids.end(), kFallbackTheme);
    }
    if (at == ids.end())
        return std::nullopt;
    return size_t(at - ids.begin());
}

std::vector<Alert> parse_alert_catalogue(std::string_view xml,
                                         const std::vector<std::string>& languages)
{
    std::vector<Alert> out;
    if (xml.size() > size_t(INT_MAX))
        return out;
    xmlDoc* doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return out;
    xmlNode* root = xmlDocGetRootElement(doc);
    const size_t no_language = languages.size(), other_language = languages.size() + 1;
    for (xmlNode* sound = root ? root->children : nullptr; sound; sound = sound->next) {
        if (!named(sound, "sound"))
            continue;
        std::optional<std::string> name, filename;
        size_t best = SIZE_MAX;
        for (xmlNode* child = sound->children; child; child = child->next) {
            if (named(child, "name")) {
                xmlChar* lang = xmlGetNsProp(child, BAD_CAST "lang", XML_XML_NAMESPACE);
                size_t rank = no_language;
                if (lang) {
                    auto at = std::find(languages.begin(), languages.end(),
                                        reinterpret_cast<const char*>(lang));
                    rank = at == languages.end() ? other_language : size_t(at - languages.begin());
                    xmlFree(lang);
                }
                if (rank <= best) {
                    best = rank;
                    name = text_of(child);
                }
            } else if (named(child, "filename")) {
                filename = text_of(child);
            }
        }
        if (name && filename && !name->empty() && !filename->empty())
            out.push_back({*name, *filename});
    }
    xmlFreeDoc(doc);
    return out;
}

std::vector<Alert> read_alert_catalogue(const std::string& dir,
                                        const std::vector<std::string>& languages)
{
    std::vector<Alert> out;
    g_autoptr(GDir) folder = g_dir_open(dir.c_str(), 0, nullptr);
    if (!folder)
        return out;
    std::vector<std::string> files;
    while (const char* name = g_dir_read_name(folder))
        if (g_str_has_suffix(name, ".xml"))
            files.emplace_back(name);
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        g_autofree char* path = g_build_filename(dir.c_str(), file.c_str(), nullptr);
        auto text = tcc::read_regular_file(path, kMaxThemeFileSize, nullptr);
        if (!text)
            continue;
        auto alerts = parse_alert_catalogue(*text, languages);
        out.insert(out.end(), alerts.begin(), alerts.end());
    }
    return out;
}

AlertPlan plan_alert_choice(std::string_view theme, std::string_view theme_parent,
                            std::string_view alert)
{
    AlertPlan plan;
    bool custom = theme == kCustomTheme;
    if (!custom) {
        plan.parent = theme;
        if (is_alert_file(alert)) {
            plan.make_custom = plan.save_alerts = plan.add_custom_row = true;
            plan.select = kCustomTheme;
        } else {
            plan.remove_custom = true;
            plan.select = theme;
        }
        return plan;
    }
    plan.save_alerts = true;
    if (!is_alert_file(alert)) {
        // back to the theme the custom one inherited
        plan.remove_if_only_index = true;
        plan.parent = theme_parent.empty() || theme_parent == kCustomTheme
                          ? std::string(kFallbackTheme)
                          : std::string(theme_parent);
        plan.select = plan.parent;
    }
    return plan;
}

const std::string& custom_theme_dir()
{
    static const std::string dir = [] {
        g_autofree char* path =
            g_build_filename(g_get_user_data_dir(), "sounds", kCustomTheme, nullptr);
        return std::string(path);
    }();
    return dir;
}

bool make_custom_theme(const std::string& dir, std::string_view name, std::string_view parent,
                       GError** error)
{
    if (g_mkdir_with_parents(dir.c_str(), 0755) != 0) {
        int code = errno;
        g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(code), "%s: %s", dir.c_str(),
                    g_strerror(code));
        return false;
    }
    Fd fd(open_folder(dir));
    if (!fd.ok()) {
        // a link in its place is not followed
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, "%s: not a folder", dir.c_str());
        return false;
    }
    g_autoptr(GKeyFile) file = g_key_file_new();
    g_key_file_set_string(file, kThemeGroup, "Name", std::string(name).c_str());
    g_key_file_set_string(file, kThemeGroup, "Inherits", std::string(parent).c_str());
    g_key_file_set_string(file, kThemeGroup, "Directories", ".");
    gsize length = 0;
    g_autofree char* data = g_key_file_to_data(file, &length, nullptr);
    g_autofree char* path = g_build_filename(dir.c_str(), "index.theme", nullptr);
    // written beside and renamed over: a link there is replaced, not followed
    bool ok = tcc::write_file_atomic_at(path, data, length, 0644, tcc::LinkAtPath::Replace, error);
    touch_folder(fd.get(), dir);
    return ok;
}

void save_custom_alerts(const std::string& dir, std::string_view alert)
{
    Fd fd(open_folder(dir));
    if (!fd.ok())
        return;
    for (const std::string& name : own_entries())
        unlink_entry(fd.get(), name);
    if (is_alert_file(alert)) {
        std::string target(alert);
        for (const char* id : kAlertIds) {
            std::string name = std::string(id) + ".ogg";
            unlink_entry(fd.get(), name);
            symlinkat(target.c_str(), fd.get(), name.c_str());
        }
    }
    touch_folder(fd.get(), dir);
}

bool custom_theme_holds_only_index(const std::string& dir)
{
    int fd = open_folder(dir);
    DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!listing) {
        g_warning("Unable to enumerate files: %s", g_strerror(errno));
        if (fd >= 0)
            close(fd);
        return true;
    }
    bool only_index = true;
    while (dirent* entry = readdir(listing)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        if (strcmp(entry->d_name, "index.theme") != 0) {
            only_index = false;
            break;
        }
    }
    closedir(listing);
    return only_index;
}

void remove_custom_theme(const std::string& dir)
{
    {
        Fd fd(open_folder(dir));
        if (!fd.ok())
            return;
        std::vector<std::string> names = own_entries();
        names.insert(names.begin(), "index.theme");
        for (const std::string& name : names)
            if (!unlink_entry(fd.get(), name))
                return;
    }
    if (rmdir(dir.c_str()) == 0)
        g_debug("deleted the custom theme dir");
}

std::optional<std::string> custom_alert_link(const std::string& dir)
{
    Fd fd(open_folder(dir));
    if (!fd.ok())
        return std::nullopt;
    std::string disabled = std::string(kAlertIds[0]) + ".disabled";
    std::string link = std::string(kAlertIds[0]) + ".ogg";
    struct stat st;
    if (fstatat(fd.get(), disabled.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        return std::nullopt;
    if (fstatat(fd.get(), link.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
        return std::nullopt;
    std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    ssize_t n = readlinkat(fd.get(), link.c_str(), target.data(), target.size() - 1);
    if (n < 0)
        return std::nullopt;
    return std::string(target.data(), size_t(n));
}

}  // namespace tcc::sound
