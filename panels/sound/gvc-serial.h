#pragma once

#include <glib.h>

// Local serial numbers of streams and cards: each counter starts at 1 and
// starts again at 1 when the next value would be negative as a signed 32-bit
// number.

G_BEGIN_DECLS

static inline guint32 gvc_serial_take(guint32* counter)
{
    guint32 id = *counter;
    if ((gint32)(id + 1) <= 0)
        *counter = 1;
    else
        *counter = id + 1;
    return id;
}

G_END_DECLS
