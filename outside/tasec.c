/* Stand-in for the outside security module.  Which protected functions are
 * on comes from TARVO_TASEC_FUNCS, a comma-separated list of function
 * numbers; none is on when it is unset. */
#include <glib.h>
#include <stdlib.h>

int tasec_get_func_status(int func)
{
    const char* funcs = g_getenv("TARVO_TASEC_FUNCS");
    if (!funcs)
        return 0;
    char** parts = g_strsplit(funcs, ",", -1);
    int on = 0;
    for (char** p = parts; *p; p++) {
        char* end = NULL;
        long n = strtol(g_strstrip(*p), &end, 10);
        if (end != *p && *end == '\0' && n == func)
            on = 1;
    }
    g_strfreev(parts);
    return on;
}
