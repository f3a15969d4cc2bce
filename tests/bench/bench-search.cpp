// Search benchmark: making the home page's search index with every page set
// up, and the median time of 1,000 random queries through it, against a
// linear scan of the same texts with g_str_match_string(); the index made
// again after a list of 200 and of 2,000 rows changed (its growth).
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench-report.h"
#include "shell/home-search.h"
#include "shell/page-table.h"
#include "shell/panel-calls.h"
#include "shell/shell-startup.h"
#include "shell/shell-window.h"

namespace {

constexpr int kQueries = 1000;

double ms_since(gint64 start)
{
    return double(g_get_monotonic_time() - start) / 1000.0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Queries as people type them: the start of a word of some text (one to
// all of its letters), now and then two words, now and then a word that
// is in no text.
std::vector<std::string> random_queries(const std::vector<std::string>& texts)
{
    GRand* rand = g_rand_new_with_seed(22);
    std::vector<std::string> words;
    for (const std::string& t : texts) {
        g_auto(GStrv) parts = g_strsplit_set(t.c_str(), " \t\n:,.()", -1);
        for (char** p = parts; *p; p++)
            if (g_utf8_strlen(*p, -1) >= 2)
                words.emplace_back(*p);
    }
    auto prefix = [&](const std::string& word) {
        glong length = g_utf8_strlen(word.c_str(), -1);
        glong take = g_rand_int_range(rand, 1, gint32(length) + 1);
        const char* end = g_utf8_offset_to_pointer(word.c_str(), take);
        return std::string(word.c_str(), std::size_t(end - word.c_str()));
    };
    std::vector<std::string> queries;
    while (int(queries.size()) < kQueries && !words.empty()) {
        const std::string& word = words[std::size_t(g_rand_int_range(rand, 0, gint32(words.size())))];
        int kind = g_rand_int_range(rand, 0, 10);
        if (kind == 0)
            queries.push_back(prefix(word) + "qx");
        else if (kind == 1)
            queries.push_back(prefix(word) + " " +
                              prefix(words[std::size_t(g_rand_int_range(rand, 0, gint32(words.size())))]));
        else
            queries.push_back(prefix(word));
    }
    g_rand_free(rand);
    return queries;
}

}  // namespace

int main(int argc, char** argv)
{
    tcc::bench::Report report("search");
    // Panels only when asked for: the index is made here, with every page.
    g_setenv("TARVO_PANELS_ON_DEMAND", "1", TRUE);
    int status = 0;
    if (!tcc::shell_setup(&argc, &argv, &status))
        return 1;
    gtk_widget_show_all(window);
    for (int i = 0; i < 50; i++)
        g_main_context_iteration(nullptr, FALSE);
    for (const tcc::PageInfo& info : tcc::page_table())
        tcc::prepare_panel_page(info.page);
    show_mainpage();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }

    // A long list on the keyboard page, filled below.
    GtkListStore* rows = gtk_list_store_new(1, G_TYPE_STRING);
    GtkWidget* list = gtk_tree_view_new_with_model(GTK_TREE_MODEL(rows));
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(list), -1, "Program",
                                                gtk_cell_renderer_text_new(), "text", 0, nullptr);
    GObject* repeat = builder ? gtk_builder_get_object(builder, "repeat_toggle") : nullptr;
    if (repeat && GTK_IS_WIDGET(repeat))
        gtk_container_add(GTK_CONTAINER(gtk_widget_get_parent(GTK_WIDGET(repeat))), list);
    gtk_widget_show(list);

    gint64 start = g_get_monotonic_time();
    std::size_t entries = tcc::home_search_update_index();
    double build = ms_since(start);
    std::vector<std::string> texts = tcc::home_search_texts();
    printf("search: index of %zu entries (%zu texts) made in %.1f ms\n", entries, texts.size(), build);
    report.check(entries >= 100 && !texts.empty(), "the index holds the controls of every page");

    std::vector<std::string> queries = random_queries(texts);
    if (tcc::bench::quick())
        queries.resize(std::min<std::size_t>(queries.size(), 50));
    std::vector<double> indexed, linear;
    std::size_t found_indexed = 0, found_linear = 0;
    for (const std::string& q : queries) {
        gint64 t0 = g_get_monotonic_time();
        found_indexed += tcc::home_search_labels(q.c_str(), 30).size();
        indexed.push_back(ms_since(t0));
        gint64 t1 = g_get_monotonic_time();
        std::size_t hits = 0;
        for (const std::string& text : texts)
            hits += g_str_match_string(q.c_str(), text.c_str(), TRUE) ? 1 : 0;
        found_linear += hits;
        linear.push_back(ms_since(t1));
    }
    double mi = median(indexed), ml = median(linear);
    double worst = indexed.empty() ? 0 : *std::max_element(indexed.begin(), indexed.end());
    printf("search: %zu random queries, median %.3f ms through the index, "
           "%.3f ms by a linear g_str_match_string scan; linear / index = %.2f\n",
           queries.size(), mi, ml, mi > 0 ? ml / mi : 0.0);
    report.check(found_indexed > 0, "the queries find controls");
    report.at_most("slowest query", worst, 16, " ms");
    printf("search: results per query %.1f through the index (at most 30, shown ones), "
           "%.1f texts per query by the scan\n",
           double(found_indexed) / double(std::max<std::size_t>(queries.size(), 1)),
           double(found_linear) / double(std::max<std::size_t>(queries.size(), 1)));

    // A list that changed is read again with the rest of the index.
    double rebuild[2] = {0, 0};
    const int sizes[2] = {200, 2000};
    bool found_rows = true;
    for (int k = 0; k < 2; k++) {
        gtk_list_store_clear(rows);
        for (int i = 0; i < sizes[k]; i++) {
            std::string name = "Program number " + std::to_string(i);
            gtk_list_store_insert_with_values(rows, nullptr, -1, 0, name.c_str(), -1);
        }
        // As the result list asks: the first 30.
        gint64 t0 = g_get_monotonic_time();
        std::size_t shown = tcc::home_search_labels("program number", 30).size();
        rebuild[k] = ms_since(t0);
        std::size_t found = tcc::home_search_labels("program number", 3000).size();
        found_rows = found_rows && shown == 30 && found == std::size_t(sizes[k]);
        printf("search: index made again with a list of %d rows in %.1f ms\n", sizes[k], rebuild[k]);
    }
    report.check(found_rows, "every row of the list is found");
    if (rebuild[0] > 0)
        printf("search: growth 2000/200 rows: %.2f (linear: 10)\n", rebuild[1] / rebuild[0]);
    report.at_most("index made again with 2,000 list rows", rebuild[1], 16, " ms");
    g_object_unref(rows);
    return report.status();
}
