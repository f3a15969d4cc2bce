#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <span>

// The panels in the order the shell sets them up, as panels/registry.txt
// lists them (the table is made from that file at build time).
namespace tcc {

struct PanelEntry {
    const char* folder;        // panels/<folder>, or "outside"
    unsigned page;             // index in notebook2
    int (*setup)(GtkBuilder*); // 0 when the set-up failed
    const char* setup_name;
    void (*teardown)(GtkBuilder*);  // nullptr for none
    int teardown_rank;              // place in the quit order, 0 for none
    void (*quit)(void);             // called after every tear-down, or nullptr
};

// The table, once the panels' module is loaded (panels-module.h): empty
// when it could not be loaded.
std::span<const PanelEntry> panel_registry();

}  // namespace tcc

// Defined next to the table, in the panels' module: its rows and their number.
extern "C" const tcc::PanelEntry* tarvo_panel_table(size_t* count);
