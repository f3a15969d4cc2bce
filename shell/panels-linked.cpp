// The panel table of a program that links the panels itself (the tests'
// programs): nothing to load.
#include "panel-registry.h"
#include "panels-module.h"

namespace tcc {

void start_loading_panels(void) {}

void finish_loading_panels(void) {}

std::span<const PanelEntry> panel_registry()
{
    size_t count = 0;
    const PanelEntry* table = tarvo_panel_table(&count);
    return {table, count};
}

}  // namespace tcc
