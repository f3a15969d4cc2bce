/* Stand-in for the outside power panel library. */
#include "outside-page.h"

void init_power(void)
{
    outside_fill_page("power_page", "Power Management",
                      "Power settings are provided by the power manager of the desktop.");
}
