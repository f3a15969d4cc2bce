#include "wp-list-file.h"

#include "shell/safe-file.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <memory>

namespace tcc::wp {

namespace {

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

struct XmlCharFree {
    // Strings handed out by libxml2 have to go back through xmlFree, not g_free or delete.
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlCharFree>;

bool named(const xmlNode* node, const char* name)
{
    return node->name && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

const char* chars(const XmlText& text)
{
    return reinterpret_cast<const char*>(text.get());
}

// The element's content with white space stripped; nothing when it has none.
std::optional<std::string> content(xmlNode* node)
{
    XmlText text(xmlNodeGetContent(node));
    if (!text || !*text.get())
        return std::nullopt;
    // g_strstrip works in place and returns the pointer it was given, so copy is still the start
    // of the allocation that g_autofree releases.
    g_autofree char* copy = g_strstrip(g_strdup(chars(text)));
    return std::string(copy);
}

bool deleted_attribute(xmlNode* node)
{
    XmlText value(xmlGetProp(node, reinterpret_cast<const xmlChar*>("deleted")));
    if (!value)
        return false;
    // "TRUE" and "1" mark an entry as deleted; "yes" or an empty value does not.
    return g_ascii_strcasecmp(chars(value), "true") == 0 || g_strcmp0(chars(value), "1") == 0;
}

bool is_preferred_language(const char* lang, const char* const* languages)
{
    // Whole strings are compared, with case: a list of "de_DE" and "de" accepts the language "de"
    // through its second item. A null list accepts nothing.
    for (int i = 0; languages && languages[i]; i++)
        if (g_strcmp0(languages[i], lang) == 0)
            return true;
    return false;
}

// The filename as the file system spells it: "(none)" and valid UTF-8 naming
// an existing file are kept; other texts are converted from UTF-8.
std::optional<std::string> filename_from_utf8(const std::string& text)
{
    if (text == kNoneFilename)
        return text;
    if (g_utf8_validate(text.c_str(), -1, nullptr) && g_file_test(text.c_str(), G_FILE_TEST_EXISTS))
        return text;
    // Where file names are UTF-8 the conversion gives the same bytes back, so a name whose file is
    // absent still passes here; load_list_file drops it later.
    g_autofree char* converted =
        g_filename_from_utf8(text.c_str(), -1, nullptr, nullptr, nullptr);
    if (!converted)
        return std::nullopt;
    return std::string(converted);
}

std::string filename_to_utf8(const std::string& filename)
{
    if (filename == kNoneFilename)
        return filename;
    if (g_utf8_validate(filename.c_str(), -1, nullptr) &&
        g_file_test(filename.c_str(), G_FILE_TEST_EXISTS))
        return filename;
    g_autofree char* converted =
        g_filename_to_utf8(filename.c_str(), -1, nullptr, nullptr, nullptr);
    if (converted)
        return converted;
    // The display name cannot fail and is valid UTF-8 for whatever bytes come in, so there is a
    // text to return for each filename.
    g_autofree char* display = g_filename_display_name(filename.c_str());
    return display;
}

// The file's contents, when it is a regular file of a size we read.  Never
// blocks on a FIFO or a device at the path.
std::optional<std::string> read_small_file(const std::string& path, ReadStatus& status)
{
    g_autoptr(GError) error = nullptr;
    std::optional<std::string> text = tcc::read_regular_file(path, kMaxListFileSize, &error);
    if (text)
        status = ReadStatus::Read;
    else if (g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT) ||
             g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOTDIR))
        status = ReadStatus::Missing;
    else
        status = ReadStatus::Failed;
    return text;
}

std::optional<std::string> read_small_file(const std::string& path)
{
    ReadStatus status;
    return read_small_file(path, status);
}

// Entities are never expanded: a list that declares one is refused as soon
// as the declaration is seen, before it can be used thousands of times.
void refuse_entity(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    // The context is the parser itself, because xmlNewParserCtxt makes it the user data of its SAX
    // handlers. parse_list looks at the mark once the parser has stopped.
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    parser->_private = parser;  // marks the refusal
    xmlStopParser(parser);
}

void refuse_unparsed_entity(void* context, const xmlChar*, const xmlChar*, const xmlChar*,
                            const xmlChar*)
{
    refuse_entity(context, nullptr, 0, nullptr, nullptr, nullptr);
}

struct XmlParserFree {
    void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};

XmlDocPtr parse_list(std::string_view text)
{
    if (text.size() > kMaxListFileSize)
        return nullptr;
    std::unique_ptr<xmlParserCtxt, XmlParserFree> parser(xmlNewParserCtxt());
    if (!parser || !parser->sax)
        return nullptr;
    // These replace libxml2's own handlers, which would store the declaration, so they have to be
    // in place before the parse starts.
    parser->sax->entityDecl = refuse_entity;
    parser->sax->unparsedEntityDecl = refuse_unparsed_entity;
    parser->_private = nullptr;
    // The cast to int cannot overflow because the size was limited above. The length is passed
    // along, so the text needs no closing NUL.
    XmlDocPtr doc(xmlCtxtReadMemory(parser.get(), text.data(), int(text.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // A document alone does not prove success: the mark tells of a refused entity even if libxml2
    // returns what it had built before the stop.
    if (!doc || parser->_private || !parser->wellFormed)
        return nullptr;
    return doc;
}

// One "wallpaper" element; nothing when it names no usable filename.
std::optional<ListEntry> read_entry(xmlNode* element, const char* const* languages)
{
    ListEntry entry;
    entry.deleted = deleted_attribute(element);
    bool have_filename = false;
    // Children are taken in document order. An empty "filename" or "name" element ends the loop:
    // what was read before it stands, and the entry survives only if a filename was among it.
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_COMMENT_NODE || named(child, "text"))
            continue;
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (named(child, "filename")) {
            auto text = content(child);
            if (!text)
                break;
            auto filename = filename_from_utf8(*text);
            // A filename that cannot be converted discards the whole entry, unlike the breaks,
            // which keep what was read.
            if (!filename)
                return std::nullopt;
            entry.filename = *filename;
            have_filename = true;
        } else if (named(child, "name")) {
            auto text = content(child);
            if (!text)
                break;
            XmlText lang(xmlGetNsProp(child, reinterpret_cast<const xmlChar*>("lang"),
                                      XML_XML_NAMESPACE));
            // A plain name fills the field only while it is empty, so it does not displace a
            // translated one: "Meer" marked de, followed by a plain "Sea", stays "Meer" for a user
            // who has de in the list. Names in other languages are passed over.
            if (!lang) {
                if (entry.name.empty())
                    entry.name = *text;
            } else if (is_preferred_language(chars(lang), languages)) {
                entry.name = *text;
            }
        } else if (named(child, "options")) {
            auto text = content(child);
            // A null text becomes the default option, so an element without content still sets the
            // field; it stays unset only when no such element was read.
            entry.options = wp_item_string_to_option(text ? text->c_str() : nullptr);
        } else if (named(child, "shade_type")) {
            auto text = content(child);
            entry.shade_type = wp_item_string_to_shading(text ? text->c_str() : nullptr);
        } else if (named(child, "pcolor") || named(child, "scolor")) {
            auto text = content(child);
            // A text that is no colour clears the field, even if an earlier element had set it.
            std::optional<Colour16> colour = text ? parse_colour_text(*text) : std::nullopt;
            (named(child, "pcolor") ? entry.pcolor : entry.scolor) = colour;
        } else if (named(child, "artist")) {
            auto text = content(child);
            entry.artist = text ? *text : std::string();
        } else {
            g_warning("Unknown Tag: %s", reinterpret_cast<const char*>(child->name));
        }
    }
    if (!have_filename)
        return std::nullopt;
    return entry;
}

}  // namespace

std::vector<ListEntry> read_list_text(std::string_view text, const char* const* languages,
                                      ReadStatus* status)
{
    std::vector<ListEntry> entries;
    // Failed stands until a root element is at hand, so a well-formed list without wallpapers
    // still counts as read.
    if (status)
        *status = ReadStatus::Failed;
    XmlDocPtr doc = parse_list(text);
    if (!doc)
        return entries;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root)
        return entries;
    if (status)
        *status = ReadStatus::Read;
    for (xmlNode* node = root->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || !named(node, "wallpaper"))
            continue;
        if (auto entry = read_entry(node, languages))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

std::vector<ListEntry> read_list_file(const std::string& path, const char* const* languages,
                                      ReadStatus* status)
{
    ReadStatus file_status;
    auto text = read_small_file(path, file_status);
    if (!text) {
        if (status)
            *status = file_status;
        return {};
    }
    return read_list_text(*text, languages, status);
}

ReadStatus load_list_file(const std::string& path, const char* const* languages,
                          const ListTable& table)
{
    ReadStatus status;
    // The range expression is evaluated once before the loop, so status is set even when there are
    // no entries. The returned vector lives until the loop ends, which allows moving its entries
    // out.
    for (auto& entry : read_list_file(path, languages, &status)) {
        // Asked anew for each entry, so a filename that occurs twice in one file is caught too,
        // provided that insert makes contains answer true for it.
        if (table.contains(entry.filename))
            continue;
        if (entry.filename != kNoneFilename &&
            !g_file_test(entry.filename.c_str(), G_FILE_TEST_EXISTS))
            continue;
        table.insert(std::move(entry));
    }
    return status;
}

std::vector<std::string> read_old_list(const std::string& path)
{
    std::vector<std::string> lines;
    auto text = read_small_file(path);
    if (!text)
        return lines;
    // The last line needs no line end: end is then the size of the text, and start moves past it,
    // which stops the loop.
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos)
            end = text->size();
        std::string line = text->substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

LoadOutcome load_lists(const ListSources& sources, const char* const* languages,
                       const ListTable& table,
                       const std::function<void(const std::string& path)>& add_path)
{
    LoadOutcome outcome;
    // Saves cut short by a kill leave their temporary files behind.
    tcc::remove_stale_temp_files_for(sources.user_list);
    // An existing user list shuts out the other sources even when it cannot be read; the caller
    // learns of that from user_list_failed.
    if (g_file_test(sources.user_list.c_str(), G_FILE_TEST_EXISTS)) {
        ReadStatus status = load_list_file(sources.user_list, languages, table);
        outcome.read_user_list = true;
        outcome.user_list_failed = status == ReadStatus::Failed;
        return outcome;
    }
    if (g_file_test(sources.system_dir.c_str(), G_FILE_TEST_IS_DIR)) {
        g_autofree char* system = g_build_filename(sources.system_dir.c_str(),
                                                   sources.system_list.c_str(), nullptr);
        load_list_file(system, languages, table);
        outcome.read_system_dir = true;
    }
    for (const auto& path : read_old_list(sources.old_list)) {
        if (table.contains(path) || !g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
            continue;
        add_path(path);
    }
    return outcome;
}

std::string xml_text(std::string_view text)
{
    // The repair comes first because g_utf8_get_char needs valid UTF-8. One bad byte can grow into
    // the three bytes of U+FFFD, so the reserved size is a hint and not a bound.
    g_autofree char* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    std::string out;
    out.reserve(text.size());
    for (const char* p = valid; *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                       (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (allowed)
            out.append(p, gsize(g_utf8_next_char(p) - p));
    }
    return out;
}

std::string list_document(const std::vector<SavedEntry>& entries, const char* system_id)
{
    auto x = [](const char* text) { return reinterpret_cast<const xmlChar*>(text); };
    auto child = [&](xmlNode* parent, const char* name, std::string_view text) {
        // xmlNewTextChild escapes an ampersand in the text, where xmlNewChild would take it as the
        // start of an entity reference. The cleaned string is a temporary that lasts until the
        // call ends; libxml2 copies it.
        xmlNewTextChild(parent, nullptr, x(name), x(xml_text(text).c_str()));
    };
    XmlDocPtr doc(xmlNewDoc(x("1.0")));
    xmlCreateIntSubset(doc.get(), x("wallpapers"), nullptr, x(system_id));
    xmlNode* root = xmlNewNode(nullptr, x("wallpapers"));
    // From here on the document owns the root and the nodes added below it, so freeing doc frees
    // the whole tree.
    xmlDocSetRootElement(doc.get(), root);
    for (const auto& entry : entries) {
        xmlNode* wallpaper = xmlNewChild(root, nullptr, x("wallpaper"), nullptr);
        xmlNewProp(wallpaper, x("deleted"), x(entry.deleted ? "true" : "false"));
        std::string filename = filename_to_utf8(entry.filename);
        child(wallpaper, "name", entry.name);
        child(wallpaper, "filename", filename);
        child(wallpaper, "options", wp_item_option_to_string(entry.options));
        child(wallpaper, "shade_type", wp_item_shading_to_string(entry.shade_type));
        child(wallpaper, "pcolor", colour_text(entry.pcolor));
        child(wallpaper, "scolor", colour_text(entry.scolor));
        child(wallpaper, "artist", entry.artist);
    }
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &buffer, &size, "UTF-8", 1);
    XmlText owned(buffer);
    return buffer ? std::string(reinterpret_cast<const char*>(buffer), gsize(size)) : std::string();
}

std::string backup_path(const std::string& path)
{
    return path + ".bak";
}

bool write_list_file(const std::string& path, const char* system_id,
                     const std::vector<SavedEntry>& entries, GError** error, bool keep_old)
{
    // Comes before any change on disk, so an empty list makes no folder and no backup either.
    if (entries.empty())
        return true;
    std::string document = list_document(entries, system_id);
    g_autofree char* dir = g_path_get_dirname(path.c_str());
    if (g_mkdir_with_parents(dir, 0755) != 0) {
        // Saved at once, because the calls that build the message may change errno.
        int saved = errno;
        g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(saved), "%s: %s", dir,
                    g_strerror(saved));
        return false;
    }
    if (keep_old && g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
        // The old file is kept byte for byte, whatever it holds.
        g_autofree char* old = nullptr;
        gsize length = 0;
        // The copy must succeed before the list itself is touched: when reading or copying fails,
        // the old file is still in place.
        if (!g_file_get_contents(path.c_str(), &old, &length, error) ||
            !tcc::write_file_atomic(backup_path(path), old, length, 0644, error))
            return false;
    }
    return tcc::write_file_atomic(path, document.data(), document.size(), 0644, error);
}

}  // namespace tcc::wp
