#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

// What assistive technology reads as the value of a slider or a spin button.
// GTK gives such controls a number only ("65536", "0.3"); a page gives them
// the text a user understands ("100 %", "500 milliseconds").
namespace tcc {

using ValueText = std::function<std::string(double value)>;

// From now on the widget's (a GtkRange or GtkSpinButton) accessible value
// comes with `text(value)`.  A later call replaces the function; a null
// widget is ignored.
void set_value_text(GtkWidget* widget, ValueText text);

// The value text the widget gives now, or "" when it has none.
std::string value_text(GtkWidget* widget);

// Common formats: "65 %" of `full` (the value that stands for 100 %), and a
// number with a unit ("500 ms").
ValueText percent_of(double full);
ValueText with_unit(const char* unit, int digits = 0);

}  // namespace tcc
