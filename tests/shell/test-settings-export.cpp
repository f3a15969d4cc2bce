// The export of the settings for other computers: what goes in, what is
// left out and why, and files that dconf takes.  GSettings' memory backend
// with a fixture schema compiled for the test; `dconf compile` checks the
// keyfile.
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/settings-export.h"

namespace {

using namespace tcc::exporter;

constexpr char kSchemaXml[] = R"(<schemalist>
  <schema id="org.tarvo.test.export" path="/org/tarvo/test/export/">
    <key name="flag" type="b"><default>false</default></key>
    <key name="count" type="i"><default>3</default></key>
    <key name="speed" type="d"><default>1.5</default></key>
    <key name="word" type="s"><default>''</default></key>
    <key name="picture" type="s"><default>''</default></key>
    <key name="hosts" type="as"><default>['localhost']</default></key>
    <key name="small" type="u"><default>1</default></key>
  </schema>
  <schema id="org.tarvo.test.export.entry">
    <key name="name" type="s"><default>''</default></key>
    <key name="action" type="s"><default>''</default></key>
    <key name="binding" type="s"><default>''</default></key>
  </schema>
</schemalist>
)";

std::string g_dir;

int run(const std::vector<std::string>& args, std::string* err = nullptr)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int status = -1;
    g_autofree char* error_text = nullptr;
    g_autoptr(GError) error = nullptr;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                      nullptr, &error_text, &status, &error))
        return -1;
    if (err)
        *err = error_text ? error_text : "";
    return g_spawn_check_wait_status(status, nullptr) ? 0 : 1;
}

class Export : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_autofree char* dir = g_dir_make_tmp("tcc-export-XXXXXX", nullptr);
        g_dir = dir;
        std::string xml = g_dir + "/org.tarvo.test.export.gschema.xml";
        ASSERT_TRUE(g_file_set_contents(xml.c_str(), kSchemaXml, -1, nullptr));
        ASSERT_EQ(run({"glib-compile-schemas", g_dir}), 0);
        g_setenv("GSETTINGS_SCHEMA_DIR", g_dir.c_str(), TRUE);
        g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    }

    static GSettings* settings(const char* path = nullptr)
    {
        return path ? g_settings_new_with_path("org.tarvo.test.export.entry", path)
                    : g_settings_new("org.tarvo.test.export");
    }

    static Result collect_fixture(std::vector<const char*> keys = {})
    {
        return collect({{"org.tarvo.test.export", keys}, {"org.tarvo.test.not.installed", {}}},
                       {{"org.tarvo.test.export.entry", "/org/tarvo/test/entries/"}},
                       [](const std::string& dir) {
                           EXPECT_EQ(dir, "/org/tarvo/test/entries/");
                           return std::vector<std::string>{"custom0/", "custom1/", "file",
                                                           "a/b/"};
                       });
    }

    void TearDown() override
    {
        g_autoptr(GSettings) s = settings();
        for (const char* key : {"flag", "count", "speed", "word", "picture", "hosts", "small"})
            g_settings_reset(s, key);
        for (const char* path : {"/org/tarvo/test/entries/custom0/",
                                 "/org/tarvo/test/entries/custom1/"}) {
            g_autoptr(GSettings) e = settings(path);
            for (const char* key : {"name", "action", "binding"})
                g_settings_reset(e, key);
        }
    }
};

std::vector<std::string> lines_of(const Result& r)
{
    std::vector<std::string> lines;
    for (const Entry& e : r.entries)
        lines.push_back(e.dir + e.key + "=" + e.value);
    return lines;
}

TEST_F(Export, TakesOnlyValuesThatDifferFromTheSchemasDefaultInGVariantText)
{
    g_autoptr(GSettings) s = settings();
    g_settings_set_boolean(s, "flag", TRUE);
    g_settings_set_int(s, "count", 3);  // the default, set explicitly: not exported
    g_settings_set_double(s, "speed", 2.25);
    g_settings_set_string(s, "word", "it's");
    const char* hosts[] = {"a.example", "b.example", nullptr};
    g_settings_set_strv(s, "hosts", hosts);
    g_settings_set_uint(s, "small", 7);
    EXPECT_EQ(lines_of(collect_fixture()),
              (std::vector<std::string>{"/org/tarvo/test/export/flag=true",
                                        "/org/tarvo/test/export/hosts=['a.example', 'b.example']",
                                        "/org/tarvo/test/export/small=uint32 7",
                                        "/org/tarvo/test/export/speed=2.25",
                                        "/org/tarvo/test/export/word=\"it's\""}));
    // A list of keys narrows it.
    EXPECT_EQ(lines_of(collect_fixture({"flag", "no-such-key"})),
              (std::vector<std::string>{"/org/tarvo/test/export/flag=true"}));
}

TEST_F(Export, TakesTheInstancesOfARelocatableSchemaWholeOrNotAtAll)
{
    g_autoptr(GSettings) c0 = settings("/org/tarvo/test/entries/custom0/");
    g_settings_set_string(c0, "name", "Terminal");
    g_settings_set_string(c0, "action", "xterm -e top");
    g_autoptr(GSettings) c1 = settings("/org/tarvo/test/entries/custom1/");
    g_settings_set_string(c1, "name", "Mine");
    g_settings_set_string(c1, "action", "/home/someone/bin/tool --now");
    Result r = collect_fixture();
    EXPECT_EQ(lines_of(r),
              (std::vector<std::string>{"/org/tarvo/test/entries/custom0/action='xterm -e top'",
                                        "/org/tarvo/test/entries/custom0/name='Terminal'"}));
    ASSERT_EQ(r.left_out.size(), 1u);
    EXPECT_NE(r.left_out[0].what.find("/org/tarvo/test/entries/custom1/"), std::string::npos);
    EXPECT_NE(r.left_out[0].why.find("/home/someone/bin/tool --now"), std::string::npos);
}

TEST_F(Export, LeavesOutFilesOfThisComputerAndSaysWhy)
{
    g_autoptr(GSettings) s = settings();
    g_settings_set_string(s, "picture", "/home/someone/Pictures/cat.jpg");
    g_settings_set_string(s, "word", "/usr/share/backgrounds/site.png");
    Result r = collect_fixture();
    EXPECT_EQ(lines_of(r), (std::vector<std::string>{
                               "/org/tarvo/test/export/word='/usr/share/backgrounds/site.png'"}));
    ASSERT_EQ(r.left_out.size(), 1u);
    EXPECT_EQ(r.left_out[0].what, "org.tarvo.test.export picture");
    EXPECT_NE(r.left_out[0].why.find("/home/someone/Pictures/cat.jpg"), std::string::npos);
}

struct FileCase {
    const char* text;
    bool is_private;
};

class PrivateFiles : public testing::TestWithParam<FileCase> {};

TEST_P(PrivateFiles, AreThoseOutsideTheSharedFolders)
{
    EXPECT_EQ(is_private_file(GetParam().text), GetParam().is_private) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PrivateFiles,
    testing::Values(FileCase{"/home/u/a.png", true}, FileCase{"file:///home/u/a.png", true},
                    FileCase{"/tmp/x", true}, FileCase{"/root/bin/tool --flag", true},
                    FileCase{"/usr/share/backgrounds/a.png", false},
                    FileCase{"file:///usr/share/backgrounds/a%20b.png", false},
                    FileCase{"/usr/local/share/x", false}, FileCase{"/opt/site/bin/x", false},
                    FileCase{"/etc/site/x", false}, FileCase{"/usr/share/../home/u/a", true},
                    FileCase{"xterm -e /home/u/x", false}, FileCase{"Sans 10", false},
                    FileCase{"", false}));

struct KeyCase {
    const char* schema;
    const char* key;
    const char* value;  // GVariant text
    bool left_out;
};

class MachineKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(MachineKeys, AreLeftOutWithAReason)
{
    const KeyCase& c = GetParam();
    g_autoptr(GVariant) value = g_variant_parse(nullptr, c.value, nullptr, nullptr, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(!machine_specific(c.schema, c.key, value).empty(), c.left_out)
        << c.schema << " " << c.key;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MachineKeys,
    testing::Values(KeyCase{"org.gnome.system.proxy.http", "authentication-password", "'x'", true},
                    KeyCase{"org.gnome.system.proxy.http", "authentication-user", "'me'", true},
                    KeyCase{"org.gnome.system.proxy.http", "host", "'proxy'", false},
                    KeyCase{"org.mate.peripherals-keyboard-xkb.kbd", "model", "'pc105'", true},
                    KeyCase{"org.mate.peripherals-keyboard-xkb.kbd", "layouts", "['us', 'de']",
                            false},
                    KeyCase{"org.mate.background", "picture-filename", "'/home/u/p.jpg'", true},
                    KeyCase{"org.vorn.screensaver", "background", "'/usr/share/p.jpg'", false},
                    KeyCase{"any", "list", "['/usr/share/a', '/home/u/b']", true}));

TEST(ManagedSettings, NameTheProxyMouseAndShortcutSchemasOnce)
{
    std::vector<std::string> ids;
    for (const ManagedSchema& m : managed_schemas())
        ids.push_back(m.schema);
    for (const char* id : {"org.mate.peripherals-mouse", "org.gnome.system.proxy",
                           "org.gnome.system.proxy.http", "org.mate.peripherals-keyboard",
                           "org.mate.background", "org.mate.Marco.global-keybindings"})
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;
    ASSERT_EQ(managed_folders().size(), 1u);
    EXPECT_STREQ(managed_folders()[0].dir, "/org/mate/desktop/keybindings/");
}

TEST_F(Export, WritesAKeyfileAndALockListThatDconfCompiles)
{
    g_autoptr(GSettings) s = settings();
    g_settings_set_int(s, "count", 9);
    g_settings_set_string(s, "word", "two words\nand a line");
    g_settings_set_string(s, "picture", "/home/u/p.jpg");
    g_autoptr(GSettings) c0 = settings("/org/tarvo/test/entries/custom0/");
    g_settings_set_string(c0, "binding", "<Alt>t");
    Result r = collect_fixture();
    std::string keyfile = keyfile_text(r);
    std::string locks = locks_text(r);
    EXPECT_NE(keyfile.find("# Left out:\n#   org.tarvo.test.export picture:"), std::string::npos);
    EXPECT_NE(keyfile.find("\n[org/tarvo/test/export]\ncount=9\n"), std::string::npos);
    EXPECT_NE(keyfile.find("\n[org/tarvo/test/entries/custom0]\nbinding='<Alt>t'\n"),
              std::string::npos);
    EXPECT_EQ(locks, "# Locks of the settings exported by tarvo-control-center.\n"
                     "/org/tarvo/test/entries/custom0/binding\n"
                     "/org/tarvo/test/export/count\n"
                     "/org/tarvo/test/export/word\n");

    // Laid out as /etc/dconf/db/site.d/, it compiles into a database that
    // holds the values and the locks.
    std::string db = g_dir + "/site";
    std::string keyfiles = db + ".d";
    ASSERT_EQ(g_mkdir_with_parents((keyfiles + "/locks").c_str(), 0755), 0);
    ASSERT_TRUE(g_file_set_contents((keyfiles + "/50-export").c_str(), keyfile.c_str(), -1, nullptr));
    ASSERT_TRUE(g_file_set_contents((keyfiles + "/locks/50-export").c_str(), locks.c_str(), -1,
                                    nullptr));
    std::string err;
    EXPECT_EQ(run({"dconf", "compile", db, keyfiles}, &err), 0) << err;
    g_autoptr(GKeyFile) parsed = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_data(parsed, keyfile.c_str(), -1, G_KEY_FILE_NONE, nullptr));
    g_autofree char* word = g_key_file_get_value(parsed, "org/tarvo/test/export", "word", nullptr);
    g_autoptr(GVariant) value = g_variant_parse(nullptr, word, nullptr, nullptr, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(g_variant_get_string(value, nullptr), "two words\nand a line");
}

}  // namespace
