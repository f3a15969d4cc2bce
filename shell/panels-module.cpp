#include "panels-module.h"

#include <dlfcn.h>
#include <glib.h>

#include <cstddef>
#include <span>

#include "config.h"
#include "panel-registry.h"

namespace tcc {

namespace {

constexpr const char* kModuleFile = "tarvo-panels.so";
constexpr const char* kTableName = "tarvo_panel_table";

struct Loaded {
    const PanelEntry* table = nullptr;
    size_t count = 0;
    char* error = nullptr;  // set when the module could not be used
};

struct ModuleLoad {
    GThread* thread = nullptr;
    bool finished = false;
    std::span<const PanelEntry> table;
};

ModuleLoad& module_load()
{
    static ModuleLoad m;
    return m;
}

// Only the dynamic loader's work: reading the libraries, relocating them and
// running their constructors.  dlopen() rather than g_module_open(), which
// holds GModule's lock over the whole load and would keep GTK's and GIO's own
// module loading on the main thread waiting for it.  The module goes into the
// global scope, so that the outside panel libraries reach the panels' names
// as they reach the program's.  It stays loaded for the life of the process.
gpointer load_module(gpointer)
{
    auto* loaded = new Loaded;
    g_autofree char* path = g_build_filename(PANELSDIR, kModuleFile, nullptr);
    void* handle = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        const char* why = dlerror();
        loaded->error = g_strdup(why ? why : path);
        return loaded;
    }
    using TableFn = const PanelEntry* (*)(size_t*);
    auto table = reinterpret_cast<TableFn>(dlsym(handle, kTableName));
    if (!table)
        loaded->error = g_strdup_printf("%s: no %s", path, kTableName);
    else
        loaded->table = table(&loaded->count);
    return loaded;
}

void take(Loaded* loaded)
{
    ModuleLoad& m = module_load();
    m.finished = true;
    if (loaded->error)
        g_warning("Could not load the panels: %s", loaded->error);
    else
        m.table = {loaded->table, loaded->count};
    g_free(loaded->error);
    delete loaded;
}

}  // namespace

void start_loading_panels(void)
{
    ModuleLoad& m = module_load();
    if (!m.thread && !m.finished)
        m.thread = g_thread_new("panels-loader", load_module, nullptr);
}

void finish_loading_panels(void)
{
    ModuleLoad& m = module_load();
    if (!m.thread)
        return;
    GThread* thread = m.thread;
    m.thread = nullptr;
    take(static_cast<Loaded*>(g_thread_join(thread)));
}

std::span<const PanelEntry> panel_registry()
{
    ModuleLoad& m = module_load();
    if (m.thread)
        finish_loading_panels();
    else if (!m.finished)
        take(static_cast<Loaded*>(load_module(nullptr)));
    return m.table;
}

}  // namespace tcc
