// Rebuilding the shortcut list with 30 and 300 custom shortcuts in dconf
// (against reading the same shortcuts' keys through GSettings alone), and
// reading the installed definition files (against parsing them with
// GMarkup alone).  Prints the ratios and the growth from 30 to 300.
#include <benchmark/benchmark.h>
#include <dconf.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "config.h"
#include "panels/keyboard/keybinding-defs.h"
#include "panels/keyboard/mate-keybinding-properties.h"
#include "panels/keyboard/wm-common.h"
#include "tests/bench/median-reporter.h"

namespace {

// Just the widgets that main hands to init_keybinding_tabs(). custom_rows() looks up
// shortcut_treeview by its id, so the two must agree. main never shows the window.
const char* kTabUi = R"(<interface>
  <object class="GtkWindow" id="window1">
    <child>
      <object class="GtkBox" id="shortcuts_vbox">
        <property name="orientation">vertical</property>
        <child>
          <object class="GtkScrolledWindow" id="actions_swindow">
            <child><object class="GtkTreeView" id="shortcut_treeview"/></child>
          </object>
        </child>
        <child><object class="GtkLabel" id="shorcutTipLabel"/></child>
        <child><object class="GtkButton" id="add-button"/></child>
        <child><object class="GtkButton" id="remove-button"/></child>
      </object>
    </child>
  </object>
</interface>)";

GtkBuilder* g_builder = nullptr;
// The number of shortcuts now in dconf. It starts at -1, which equals no real count, so even a
// first populate(0) clears what is there.
int g_populated = -1;

// n custom shortcuts in one dconf change.
void populate(int n)
{
    // The library calls a benchmark function several times with the same argument, and only the
    // first of these calls needs to write.
    if (g_populated == n)
        return;
    g_autoptr(DConfClient) client = dconf_client_new();
    // A null value for a path that ends in a slash resets everything below it. Without this, going
    // from 300 to 30 would leave custom30 to custom299 in place.
    dconf_client_write_sync(client, CUSTOM_KEYS_BASENAME "/", nullptr, nullptr, nullptr, nullptr);
    DConfChangeset* change = dconf_changeset_new();
    for (int i = 0; i < n; i++) {
        std::string dir = std::string(CUSTOM_KEYS_BASENAME "/custom") + std::to_string(i) + "/";
        std::string name = "Program " + std::to_string(i);
        std::string action = "/usr/bin/program-" + std::to_string(i) + " --window";
        char binding[32];
        // The keys run from F1 to F12 and then repeat, so shortcuts 0, 12 and 24 all get F1. The
        // longest text has 17 characters and fits the buffer.
        snprintf(binding, sizeof binding, "<Control><Alt>F%d", 1 + i % 12);
        dconf_changeset_set(change, (dir + "name").c_str(), g_variant_new_string(name.c_str()));
        dconf_changeset_set(change, (dir + "action").c_str(), g_variant_new_string(action.c_str()));
        dconf_changeset_set(change, (dir + "binding").c_str(), g_variant_new_string(binding));
    }
    // The synchronous call returns once the service has answered, so the timed loop does not start
    // with this write still under way.
    dconf_client_change_sync(client, change, nullptr, nullptr, nullptr);
    dconf_changeset_unref(change);
    g_populated = n;
}

// Gives 0 when the tree has no model or no such section, which the caller reports as an error,
// since it expects 30 or 300 rows.
int custom_rows()
{
    GtkTreeView* view = GTK_TREE_VIEW(gtk_builder_get_object(g_builder, "shortcut_treeview"));
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    GtkTreeIter iter;
    if (!model || !find_section(model, &iter, "Custom Shortcuts"))
        return 0;
    return gtk_tree_model_iter_n_children(model, &iter);
}

void BM_Reload(benchmark::State& state)
{
    populate(int(state.range(0)));
    for (auto _ : state) {
        reload_key_entries(g_builder);
        // The check walks the tree and is no part of a reload, so the clock stands still for it.
        state.PauseTiming();
        if (custom_rows() != state.range(0))
            state.SkipWithError("wrong number of custom shortcuts");
        state.ResumeTiming();
    }
}

// The floor for BM_Reload: the same three keys of the same shortcuts, with no list built from
// them.
void BM_SettingsOnly(benchmark::State& state)
{
    populate(int(state.range(0)));
    // Looked up once, outside the timed loop. TRUE extends the search to the parent schema
    // sources.
    g_autoptr(GSettingsSchema) schema = g_settings_schema_source_lookup(
        g_settings_schema_source_get_default(), CUSTOM_SHORTCUT_SCHEMA, TRUE);
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); i++) {
            std::string dir = std::string(CUSTOM_KEYS_BASENAME "/custom") + std::to_string(i) + "/";
            // All shortcuts share one schema and differ by path, and a GSettings object is bound
            // to a single path, so each shortcut needs its own.
            g_autoptr(GSettings) s = g_settings_new_full(schema, nullptr, dir.c_str());
            for (const char* key : {"name", "action", "binding"}) {
                g_autofree char* value = g_settings_get_string(s, key);
                benchmark::DoNotOptimize(value);
            }
        }
    }
}

std::vector<std::string> definition_files()
{
    std::vector<std::string> files;
    g_autoptr(GDir) dir = g_dir_open(KEYBINDINGSDIR, 0, nullptr);
    // A directory that cannot be opened ends the loop at once and gives an empty list.
    while (const char* name = dir ? g_dir_read_name(dir) : nullptr)
        if (g_str_has_suffix(name, ".xml"))
            files.push_back(std::string(KEYBINDINGSDIR "/") + name);
    return files;
}

void BM_ReadDefinitions(benchmark::State& state)
{
    g_auto(GStrv) sets = wm_common_get_current_keybindings();
    // The copy into a vector is made before timing, so only the reading of the files is measured.
    std::vector<std::string> names(sets, sets + g_strv_length(sets));
    for (auto _ : state) {
        // A fresh list in each pass keeps the sections of earlier passes from piling up.
        std::vector<tcc::keys::Section> sections;
        tcc::keys::read_definition_files(KEYBINDINGSDIR, names, &sections);
        benchmark::DoNotOptimize(sections);
    }
}

void BM_MarkupOnly(benchmark::State& state)
{
    // With no callbacks set, GMarkup still reads and checks the markup but hands nothing on, which
    // leaves the bare cost of parsing.
    static const GMarkupParser parser = {};
    std::vector<std::string> files = definition_files();
    for (auto _ : state) {
        for (const auto& path : files) {
            // The file is loaded again in each pass, so the baseline includes reading it from disk
            // or cache and not just parsing.
            g_autofree char* text = nullptr;
            gsize length = 0;
            g_file_get_contents(path.c_str(), &text, &length, nullptr);
            GMarkupParseContext* ctx =
                g_markup_parse_context_new(&parser, GMarkupParseFlags(0), nullptr, nullptr);
            bool ok = g_markup_parse_context_parse(ctx, text, gssize(length), nullptr);
            benchmark::DoNotOptimize(ok);
            g_markup_parse_context_free(ctx);
        }
    }
}

// The machines are noisy: the medians of five runs are compared.
BENCHMARK(BM_Reload)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true)->Apply(tcc::bench::timed<5, 300>);
BENCHMARK(BM_SettingsOnly)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true)->Apply(tcc::bench::timed<5, 300>);
BENCHMARK(BM_ReadDefinitions)->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true)->Apply(tcc::bench::timed<5, 300>);
BENCHMARK(BM_MarkupOnly)->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true)->Apply(tcc::bench::timed<5, 300>);


}  // namespace

int main(int argc, char** argv)
{
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    gtk_init(&argc, &argv);
    benchmark::Initialize(&argc, argv);
    g_builder = gtk_builder_new_from_string(kTabUi, -1);
    init_keybinding_tabs(g_builder);

    tcc::bench::Report report("shortcuts");
    tcc::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.report_errors(report);
    auto get = [&](const char* name) {
        auto it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    double small = get("BM_Reload/30"), large = get("BM_Reload/300");
    double floor_small = get("BM_SettingsOnly/30"), floor_large = get("BM_SettingsOnly/300");
    double read = get("BM_ReadDefinitions/"), markup = get("BM_MarkupOnly/");
    if (report.check(small > 0 && large > 0 && floor_small > 0 && floor_large > 0 && read > 0 &&
                         markup > 0,
                     "every benchmark was timed")) {
        printf("ratio reload/settings (300 custom shortcuts): %.2f\n", large / floor_large);
        printf("ratio reload/settings (30 custom shortcuts): %.2f\n", small / floor_small);
        printf("growth 300/30: %.1f (linear: 10; settings alone: %.1f)\n", large / small,
               floor_large / floor_small);
        printf("ratio definition files read/GMarkup alone: %.2f\n", read / markup);
    }
    destroy_keybinding_tabs(g_builder);
    g_object_unref(g_builder);
    populate(0);
    return report.status();
}
