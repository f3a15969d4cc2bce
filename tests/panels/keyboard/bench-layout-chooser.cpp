// Filling the layout chooser's variant combo for the country with the most
// layouts and variants, against reading the same items from the keyboard
// catalogue alone.  Prints the ratio of the medians.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "config.h"
#include "panels/keyboard/mate-keyboard-properties-xkb.h"
#include "panels/keyboard/mate-keyboard-properties.h"
#include "shell/shell-window.h"
#include "tests/bench/median-reporter.h"

namespace {

// prepare() sets these three once, and both benchmarks only read them, so it must succeed before
// any benchmark runs.
GtkBuilder* g_chooser = nullptr;
std::string g_country;
int g_items = 0;

// Called once for each layout and once for each variant of a country, so the count covers both.
void count_item(XklConfigRegistry*, const XklConfigItem*, const XklConfigItem*, gpointer data)
{
    ++*static_cast<int*>(data);
}

void collect_country(XklConfigRegistry*, const XklConfigItem* item, gpointer data)
{
    static_cast<std::vector<std::string>*>(data)->emplace_back(item->name);
}

// The page and a chooser, as the add button makes it, without running it.
bool prepare()
{
    init_mainwindow();
    gint64 start = g_get_monotonic_time();
    add_keyboard_app(builder);
    gint64 set_up = g_get_monotonic_time();
    tcc::keyboard::ensure_catalogue_loaded();
    printf("page set-up %.1f ms, catalogue read once afterwards %.1f ms\n",
           (set_up - start) / 1000.0, (g_get_monotonic_time() - set_up) / 1000.0);
    if (!config_registry)
        return false;
    std::vector<std::string> countries;
    xkl_config_registry_foreach_country(config_registry, collect_country, &countries);
    for (const auto& code : countries) {
        int n = 0;
        xkl_config_registry_foreach_country_variant(config_registry, code.c_str(), count_item, &n);
        if (n > g_items) {
            g_items = n;
            g_country = code;
        }
    }
    g_chooser = gtk_builder_new();
    if (!gtk_builder_add_from_file(g_chooser, UIDIR "/mate-keyboard-properties-layout-chooser.ui",
                                   nullptr))
        return false;
    xkb_layout_chooser_available_layouts_fill(
        g_chooser, "xkb_countries_available", "xkb_country_variants_available", config_registry,
        G_CALLBACK(xkl_config_registry_foreach_country), G_CALLBACK(+[](GtkComboBox*, gpointer) {}));
    GtkComboBox* combo =
        GTK_COMBO_BOX(gtk_builder_get_object(g_chooser, "xkb_countries_available"));
    GtkTreeModel* model = gtk_combo_box_get_model(combo);
    GtkTreeIter iter;
    for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* code = nullptr;
        gtk_tree_model_get(model, &iter, 3, &code, -1);
        if (g_country == code) {
            gtk_combo_box_set_active_iter(combo, &iter);
            return true;
        }
    }
    return false;
}

void BM_FillVariantCombo(benchmark::State& state)
{
    GtkComboBox* countries =
        GTK_COMBO_BOX(gtk_builder_get_object(g_chooser, "xkb_countries_available"));
    GtkComboBox* variants =
        GTK_COMBO_BOX(gtk_builder_get_object(g_chooser, "xkb_country_variants_available"));
    for (auto _ : state) {
        xkb_layout_chooser_available_country_changed(countries, g_chooser);
        // Guards against timing a fill that did not happen. The model is asked for in each pass,
        // so the check also holds if the handler puts in a new one.
        if (gtk_tree_model_iter_n_children(gtk_combo_box_get_model(variants), nullptr) != g_items)
            state.SkipWithError("wrong number of rows");
    }
    state.counters["rows"] = g_items;
}

struct Item {
    std::string name, description;
};

void read_item(XklConfigRegistry*, const XklConfigItem* layout, const XklConfigItem* variant,
               gpointer data)
{
    // variant is null when the entry is the layout itself.
    const XklConfigItem* item = variant ? variant : layout;
    static_cast<std::vector<Item>*>(data)->push_back({item->name, item->description});
}

void BM_ReadRegistry(benchmark::State& state)
{
    for (auto _ : state) {
        // Built anew in each pass, so the baseline includes copying the strings and growing the
        // vector.
        std::vector<Item> items;
        xkl_config_registry_foreach_country_variant(config_registry, g_country.c_str(), read_item,
                                                    &items);
        benchmark::DoNotOptimize(items.data());
        if (int(items.size()) != g_items)
            state.SkipWithError("wrong number of items");
    }
}

// The machines are noisy: the medians of five runs are compared.
BENCHMARK(BM_FillVariantCombo)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true)
    ->Apply(tcc::bench::timed<5, 300>);
BENCHMARK(BM_ReadRegistry)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true)
    ->Apply(tcc::bench::timed<5, 300>);

}  // namespace

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    benchmark::Initialize(&argc, argv);
    tcc::bench::Report report("keyboard");
    if (!prepare()) {
        report.error("could not prepare the chooser");
        return report.status();
    }
    tcc::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.report_errors(report);
    double fill = reporter.times["BM_FillVariantCombo/"];
    double read = reporter.times["BM_ReadRegistry/"];
    if (report.check(fill > 0 && read > 0, "both benchmarks were timed"))
        printf("country %s, %d layouts and variants: filling the combo takes %.2f times "
               "reading them from the catalogue\n",
               g_country.c_str(), g_items, fill / read);
    destory_keyboard_app(builder);
    g_clear_object(&g_chooser);
    benchmark::Shutdown();
    return report.status();
}
