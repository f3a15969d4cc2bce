#pragma once

#include <atk/atk.h>

// The accessible of one output on the arrangement canvas: a list item named
// after the output, its size and position in its description, selected
// while it is the page's current output and focused while the canvas has
// the keyboard focus too.

G_BEGIN_DECLS

#define TCC_TYPE_OUTPUT_ACCESSIBLE (tcc_output_accessible_get_type())
G_DECLARE_FINAL_TYPE(TccOutputAccessible, tcc_output_accessible, TCC, OUTPUT_ACCESSIBLE,
                     AtkObject)

// `output` is the output this item stands for (not owned); `index` its place
// among the canvas's items.
AtkObject* tcc_output_accessible_new(gpointer output, int index);
gpointer tcc_output_accessible_get_output(TccOutputAccessible* item);
// Sets the texts, telling assistive tools only what changed.
void tcc_output_accessible_set_texts(TccOutputAccessible* item, const char* name,
                                     const char* description);
// Selected (the current output) and focused (the canvas has the focus too);
// the state changes are announced.
void tcc_output_accessible_set_current(TccOutputAccessible* item, gboolean current,
                                       gboolean focused);

G_END_DECLS
