#pragma once

// The shell in the test process: a fresh main window from the installed
// interface file, one panel set up on it as start-up does, the window shown
// on that panel's page.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

namespace tcc::test {

struct ShellStart {
    // The panel's set-up and tear-down calls (none: the bare shell).
    void (*set_up)(GtkBuilder*) = nullptr;
    void (*tear_down)() = nullptr;
    // Page entry to open ("data_mouse", ...); empty: stay on the home page.
    std::string page;
    // Connect the shell's buttons (init_signals) and open the page as its
    // home button does; otherwise only the notebooks are switched.
    bool signals = false;
};

// Looks a widget of the shell's builder up; nullptr when there is none.
GtkWidget* widget(const char* id);

// The widget with builder id `id` inside `root` (itself included, internal
// children too); nullptr when there is none.
GtkWidget* find_descendant(GtkWidget* root, const char* id);

// The message dialogs that are shown, by their text.
std::vector<GtkWidget*> message_dialogs(const std::string& text);

// An administrator's lock as a page shows it: the control is insensitive
// with the note "Set by the system administrator" as its tooltip.
bool locked_with_note(GtkWidget* control);

// Whether the message of a refused write (tcc::show_write_refused) is shown.
bool write_refused_shown();

// The focusable controls shown under `root` (mapped: a notebook's other
// pages are left out) that a screen reader could not tell apart: no
// accessible name, or a name that is their value (an entry named by its
// text, a combo by its choice).  Each as "ID (TYPE) named 'NAME'".
std::vector<std::string> unnamed_controls(GtkWidget* root);

// The sliders shown under `root` whose accessible value comes without a
// text (a bare number, not "65 %" or "400 milliseconds"); each as "ID (TYPE)".
std::vector<std::string> controls_without_value_text(GtkWidget* root);

// The width a page has on the smallest screen the program serves (1920x1080
// at scale 2: 960 logical pixels, less the navigation column), and whether
// `page` fits it without scrolling sideways (its minimum width).
inline constexpr int kPageRoomWidth = 960 - 210 - 10;
bool fits_page_room(GtkWidget* page, int* min_width = nullptr);

// The widget drawn at its allocated size into an ARGB32 image.
using Drawing = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;
Drawing draw_widget(GtkWidget* w);

// Answers (with `response`) every message dialog that is open.
void close_message_dialogs(int response = GTK_RESPONSE_OK);

class ShellFixture : public testing::Test {
protected:
    // Loads the window, sets the panel up and shows the page; fails the
    // test when the interface file does not load.
    void start_shell(const ShellStart& start);
    // Tears the panel down and destroys the window (also done by TearDown).
    void stop_shell();

    void TearDown() override { stop_shell(); }

    static GtkWidget* widget(const char* id) { return tcc::test::widget(id); }

private:
    void (*tear_down_)() = nullptr;
    bool started_ = false;
};

}  // namespace tcc::test
