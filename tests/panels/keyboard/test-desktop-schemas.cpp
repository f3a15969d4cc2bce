// The X session start script that gives the settings daemon the desktop's
// custom-shortcut schema: it adds the program's schema data folder last to
// XDG_DATA_DIRS, so that a schema of the same id from any other package is
// the one found.
#include <gtest/gtest.h>
#include <glib.h>

#include <optional>
#include <string>
#include <vector>

#include "shortcut-fixture.h"

namespace {

const char* kSchema = "org.mate.control-center.keybinding";

std::string env_or_die(const char* name)
{
    const char* value = g_getenv(name);
    EXPECT_TRUE(value) << name;
    return value ? value : "";
}

// Sources the start script under /bin/sh with XDG_DATA_DIRS as given
// (nullptr: unset), then runs `then`; returns its output.
std::string after_script(const char* data_dirs, const std::string& then)
{
    const std::string home = tcc::test::scratch_dir("data-home");
    std::vector<std::string> env_strings = {
        "PATH=/usr/bin:/bin", "GSETTINGS_BACKEND=memory", "XDG_DATA_HOME=" + home,
        "TARVO_SCRIPT=" + env_or_die("TARVO_XSESSION_SCRIPT")};
    if (data_dirs)
        env_strings.push_back(std::string("XDG_DATA_DIRS=") + data_dirs);
    std::vector<char*> envp;
    for (auto& e : env_strings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string code = "set -e; . \"$TARVO_SCRIPT\"; " + then;
    const char* argv[] = {"/bin/sh", "-c", code.c_str(), nullptr};
    g_autofree char* out = nullptr;
    g_autofree char* err = nullptr;
    int status = 0;
    g_autoptr(GError) error = nullptr;
    EXPECT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(argv), envp.data(), GSpawnFlags(0),
                             nullptr, nullptr, &out, &err, &status, &error))
        << (error ? error->message : "");
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << code << ": " << (err ? err : "");
    std::string text = out ? out : "";
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

TEST(DesktopSchemas, StartScriptAddsTheFolderLastAndOnce)
{
    const std::string ours = env_or_die("TARVO_DESKTOP_SCHEMAS_DATADIR");
    struct Case {
        std::optional<std::string> data_dirs;  // none: unset
        std::string expected;
    } cases[] = {
        {std::nullopt, "/usr/local/share:/usr/share:" + ours},
        {"/opt/desk/share:/usr/share", "/opt/desk/share:/usr/share:" + ours},
        {"/usr/share:" + ours + ":/opt/x", "/usr/share:" + ours + ":/opt/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(after_script(c.data_dirs ? c.data_dirs->c_str() : nullptr,
                               "echo \"$XDG_DATA_DIRS\""),
                  c.expected)
            << c.data_dirs.value_or("(unset)");
}

TEST(DesktopSchemas, AnotherPackagesSchemaOfTheSameIdIsTheOneFound)
{
    const std::string list_keys = std::string("gsettings list-keys ") + kSchema + " | sort | xargs";
    // Only ours: the keys the settings daemon reads.
    EXPECT_EQ(after_script("/usr/share", list_keys), "action binding name");

    // A package that ships the schema itself (in the system's folder, before ours).
    const std::string other = tcc::test::scratch_dir("other-package");
    g_mkdir_with_parents((other + "/glib-2.0/schemas").c_str(), 0755);
    tcc::test::write_file(other + "/glib-2.0/schemas/" + kSchema + ".gschema.xml",
                          std::string("<schemalist><schema id=\"") + kSchema +
                              "\"><key name=\"action\" type=\"s\"><default>''</default></key>"
                              "<key name=\"binding\" type=\"s\"><default>''</default></key>"
                              "<key name=\"theirs\" type=\"b\"><default>false</default></key>"
                              "</schema></schemalist>");
    g_autofree char* compile = g_strdup_printf("glib-compile-schemas --strict %s/glib-2.0/schemas",
                                               other.c_str());
    int status = 0;
    ASSERT_TRUE(g_spawn_command_line_sync(compile, nullptr, nullptr, &status, nullptr));
    ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr));
    EXPECT_EQ(after_script(other.c_str(), list_keys), "action binding theirs");
}

}  // namespace
