/* Stand-in for the outside user-accounts panel library. */
#include <glib.h>
#include <unistd.h>

#include "outside-page.h"

void init_user_accounts(void)
{
    const char* name = g_get_user_name();
    char* text = g_strdup_printf("Signed in as %s (user id %u).", name, (unsigned)getuid());
    outside_fill_page("users_page", "User Account", text);
    /* The page's labels hold their own copy of the text, so it can be freed once outside_fill_page
       returns. */
    g_free(text);
}

void users_data_destory(void)
{
}
