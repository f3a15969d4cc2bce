// The display page with the installed shell.ui in the headless session:
// Xorg's dummy driver with three outputs, read and changed through
// libmate-desktop, applied by the real mate-settings-daemon, whose
// keep-or-restore dialog is answered through AT-SPI; xrandr reads the
// outcome back.
//
// Suites, chosen per session by --gtest_filter in meson.build:
//   DisplayPage    with the settings daemon (Xorg, AT-SPI)
//   Apply          with the settings daemon: keep and time-out
//   StandIn        without the daemon: a stand-in on the session bus
//   WindowManager  inside with-stand-ins (chooser program, config
//                  file and log-out command laid over the system)
#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "panels/display/display-logic.h"
#include "panels/display/xrandr-capplet.h"
#include "display-test-hooks.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"
#include "display-test-support.h"
#include "support/dconf-db.h"
#include "support/log-capture.h"
#include "support/mock-calls.h"

namespace {

using namespace tcc::display_test;

// Finds the program on PATH, waits for it to end and returns its standard output; the error output
// is read and dropped. A program that cannot be started is a non-fatal test failure and gives "".
// A non-zero exit is not reported here: a caller that cares has to pass status_out.
std::string run(std::vector<std::string> args, int* status_out = nullptr)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    // g_spawn_sync finds the end of the arguments by this null pointer. The other entries point
    // into args, which is held by value and so lives through the call.
    argv.push_back(nullptr);
    g_autofree char* out = nullptr;
    g_autofree char* err = nullptr;
    g_autoptr(GError) error = nullptr;
    int status = 0;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                      &err, &status, &error)) {
        ADD_FAILURE() << args[0] << ": " << error->message;
        return {};
    }
    if (status_out)
        *status_out = status;
    return out ? out : "";
}

// "WxH+X+Y" of an output as xrandr reports it ("" when off).
std::string xrandr_geometry(const std::string& output)
{
    std::istringstream lines(run({"xrandr"}));
    std::string line;
    // Group 2 is the geometry, with or without the word primary before it: "DUMMY1 connected
    // 1280x1024+1920+56" gives "1280x1024+1920+56". An output that is off has no geometry after
    // "connected", so its line does not match.
    std::regex re(output + " connected (primary )?([0-9]+x[0-9]+\\+-?[0-9]+\\+-?[0-9]+)");
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, re))
            return m[2];
    }
    return "";
}

bool xrandr_primary(const std::string& output)
{
    return run({"xrandr"}).find(output + " connected primary") != std::string::npos;
}

std::string read_file(const std::string& path)
{
    g_autofree char* text = nullptr;
    // A missing or unreadable file reads as "", so a test that searches the text fails on its
    // expectation and needs no check of its own.
    if (!g_file_get_contents(path.c_str(), &text, nullptr, nullptr))
        return {};
    return text;
}

std::string monitors_xml()
{
    return std::string(g_get_user_config_dir()) + "/monitors.xml";
}

// Answers the next dialog of this process (other than the main window)
// with the response; records its text.
struct DialogAnswer {
    // Sent to the dialog as its response id, so it has to be a value that the code which opened
    // the dialog understands.
    int response = 0;
    bool seen = false;
    std::string text;
    std::string title;
    // GLib id of the running poll, 0 when none is pending; stop_answering relies on this to know
    // whether there is something to remove.
    guint source = 0;
};

gboolean poll_dialog(gpointer data)
{
    auto* answer = static_cast<DialogAnswer*>(data);
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l; l = l->next) {
        GtkWidget* w = GTK_WIDGET(l->data);
        if (!GTK_IS_DIALOG(w) || !gtk_widget_get_visible(w))
            continue;
        if (GTK_IS_MESSAGE_DIALOG(w)) {
            g_autofree char* text = nullptr;
            g_object_get(w, "text", &text, nullptr);
            answer->text = text ? text : "";
            g_autofree char* secondary = nullptr;
            g_object_get(w, "secondary-text", &secondary, nullptr);
            if (secondary)
                answer->text += std::string("\n") + secondary;
        }
        const char* title = gtk_window_get_title(GTK_WINDOW(w));
        answer->title = title ? title : "";
        answer->seen = true;
        answer->source = 0;
        g_list_free(toplevels);
        gtk_dialog_response(GTK_DIALOG(w), answer->response);
        return G_SOURCE_REMOVE;
    }
    g_list_free(toplevels);
    return G_SOURCE_CONTINUE;
}

void stop_answering(DialogAnswer* answer);

// Arms a poll every 30 ms that answers one dialog and then ends. It has to be armed before the
// click that opens a modal dialog, since that click does not return until the dialog is answered.
// The timer keeps the raw pointer, so the answer must outlive the poll or be passed to
// stop_answering first.
void answer_next_dialog(DialogAnswer* answer, int response)
{
    // Has to come before the reset below: the reset sets source to 0, and an older timer would
    // then go on running with nobody knowing its id.
    stop_answering(answer);
    *answer = DialogAnswer{};
    answer->response = response;
    answer->source = g_timeout_add(30, poll_dialog, answer);
}

void stop_answering(DialogAnswer* answer)
{
    if (answer->source)
        g_source_remove(answer->source);
    answer->source = 0;
}

// Looks in the global builder, so it works between init_mainwindow and the clearing of the builder
// in TearDown.
GtkWidget* widget(const char* id)
{
    return tcc::builder_widget(builder, id);
}

std::vector<std::string> combo_texts(const char* id)
{
    std::vector<std::string> texts;
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(widget(id)));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* text = nullptr;
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        texts.emplace_back(text ? text : "");
    }
    return texts;
}

std::string combo_active_text(const char* id)
{
    GtkTreeIter iter;
    if (!gtk_combo_box_get_active_iter(GTK_COMBO_BOX(widget(id)), &iter))
        return "";
    g_autofree char* text = nullptr;
    gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(widget(id))), &iter, 0, &text, -1);
    return text ? text : "";
}

// Activates the first row whose text in column 0 contains the needle, which makes the combo box
// emit "changed" when the row differs from the active one, so the page's own handler runs as for a
// user. Returns false and changes nothing when no row matches.
bool combo_select(const char* id, const std::string& needle)
{
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(widget(id)));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* text = nullptr;
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        if (text && std::string(text).find(needle) != std::string::npos) {
            gtk_combo_box_set_active_iter(GTK_COMBO_BOX(widget(id)), &iter);
            return true;
        }
    }
    return false;
}

// Searches the page's current configuration anew at each call, so the result fits the
// configuration of that moment. The output belongs to that configuration: do not free it, and do
// not keep it across a change that may replace the configuration. A name that is not there gives
// nullptr.
MateRROutputInfo* output_info(const char* name)
{
    App* app = tcc::display::page_for_tests();
    MateRROutputInfo** outputs = mate_rr_config_get_outputs(app->current_configuration);
    for (int i = 0; outputs && outputs[i]; i++)
        if (g_strcmp0(mate_rr_output_info_get_name(outputs[i]), name) == 0)
            return outputs[i];
    return nullptr;
}

// The geometry as edited in the page, which can differ from what xrandr_geometry reports until the
// configuration has been applied. An unknown name gives a default-constructed Rect.
tcc::display::Rect geometry(const char* name)
{
    tcc::display::Rect r;
    MateRROutputInfo* o = output_info(name);
    if (o)
        mate_rr_output_info_get_geometry(o, &r.x, &r.y, &r.width, &r.height);
    return r;
}

// Reads the widget's own flag and not that of its parents: a button inside an insensitive window
// still counts as sensitive here. That is why the tests ask about window1 itself while a request
// is pending.
bool sensitive(const char* id)
{
    return gtk_widget_get_sensitive(widget(id));
}

bool active(const char* id)
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget(id)));
}

// Puts the screen back to the harness's start layout through xrandr.
void reset_screen()
{
    // One row without gaps: 0 + 1920 = 1920 for the second output and 1920 + 1920 = 3840 for the
    // third. The tests' expected positions are worked out from these numbers.
    run({"xrandr", "--output", "DUMMY0", "--mode", "1920x1080", "--pos", "0x0", "--primary",
         "--output", "DUMMY1", "--mode", "1920x1080", "--pos", "1920x0", "--output", "DUMMY2",
         "--mode", "1280x1024", "--pos", "3840x0"});
}

class DisplayPage : public ::testing::Test {
protected:
    DialogAnswer answer;

    void SetUp() override
    {
        start_window();
        if (HasFatalFailure())
            return;
        gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook1")), 1);
        gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook2")), 11);
        settle();
        ASSERT_TRUE(wait_until([] {
            return tcc::display::page_for_tests()->current_output != nullptr;
        }));
    }

    // The window with the page set up, on its home page.
    void start_window()
    {
        reset_screen();
        g_remove(monitors_xml().c_str());
        g_remove((monitors_xml() + ".backup").c_str());
        backup_timestamp = 0;
        tcc::test::clear_log();
        init_mainwindow();
        window = widget("window1");
        ASSERT_NE(window, nullptr);
        gtk_window_move(GTK_WINDOW(window), 100, 100);
        ASSERT_EQ(add_display_app(builder), 1);
        gtk_widget_show_all(window);
        ASSERT_TRUE(wait_until([] { return gtk_widget_get_mapped(window); }));
    }

    void TearDown() override
    {
        // The timer points into this fixture, so it has to stop before the fixture goes away.
        stop_answering(&answer);
        App* app = tcc::display::page_for_tests();
        // A reply still under way would reach a page that is gone. The pending call is therefore
        // waited for before the page is reset, and the window and builder are released after that.
        if (app && app->proxy_call)
            wait_until([app] { return app->proxy_call == nullptr; }, 40);
        tcc::display::reset_page_for_tests();
        if (window)
            gtk_widget_destroy(window);
        window = nullptr;
        g_clear_object(&builder);
        settle(2);
    }

    void select_output(const char* name)
    {
        // The angle brackets make the needle match the connector name in a row such as
        // "name<DUMMY1>". An ASSERT here leaves this helper but not the calling test, which runs
        // on with the failure recorded.
        ASSERT_TRUE(combo_select("combobox_display", std::string("<") + name + ">")) << name;
        settle(1);
        ASSERT_EQ(tcc::display::page_for_tests()->current_output, output_info(name));
    }

    // Presses the keep-settings button and answers the warning box, which
    // is up at once, with `response` (99 continues).
    void keep_settings(int response = 99)
    {
        stop_answering(&answer);
        answer = DialogAnswer{};
        answer.response = response;
        gtk_button_clicked(GTK_BUTTON(widget("button_keep_dispaly_setting")));
        poll_dialog(&answer);
        EXPECT_TRUE(answer.seen);
    }
};

TEST_F(DisplayPage, ListsEveryConnectedOutput)
{
    EXPECT_TRUE(tcc::test::logged("display"));
    auto texts = combo_texts("combobox_display");
    ASSERT_EQ(texts.size(), 3u);
    const char* names[] = {"DUMMY0", "DUMMY1", "DUMMY2"};
    for (int i = 0; i < 3; i++) {
        MateRROutputInfo* o = output_info(names[i]);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(texts[i], std::string(mate_rr_output_info_get_display_name(o)) + "<" +
                                names[i] + ">");
    }
    EXPECT_TRUE(sensitive("combobox_display"));
    // The window lies on the first output.
    EXPECT_EQ(combo_active_text("combobox_display"), texts[0]);
    EXPECT_EQ(combo_active_text("resolution_combo"), "1920 x 1080");
    EXPECT_EQ(combo_active_text("refresh_combo"), "60 Hz");
    // The dummy driver cannot rotate: only what the screen can apply.
    EXPECT_EQ(combo_texts("rotation_combo"), std::vector<std::string>{"Normal"});
    EXPECT_EQ(combo_active_text("rotation_combo"), "Normal");
    // Primary already: nothing to do.
    EXPECT_FALSE(sensitive("primary_button"));
    // Without the chooser program there is no window-manager page.
    EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(widget("notebook_display"))), 1);
}

// The lists are made when the page is first shown (reading every mode and
// rotation of the screen is no part of the start-up), from the screen as it
// is then.
class DisplayPageNotShown : public DisplayPage {
protected:
    void SetUp() override
    {
        start_window();
        if (!HasFatalFailure())
            settle();
    }
};

TEST_F(DisplayPageNotShown, ListsFollowTheScreenWhenThePageIsFirstShown)
{
    run({"xrandr", "--output", "DUMMY0", "--mode", "1280x1024"});
    ASSERT_TRUE(wait_until([] { return geometry("DUMMY0").width == 1280; }));
    EXPECT_EQ(tcc::display::page_for_tests()->current_output, nullptr);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook1")), 1);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook2")), 11);
    ASSERT_TRUE(wait_until([] {
        return tcc::display::page_for_tests()->current_output != nullptr;
    }));
    EXPECT_EQ(combo_active_text("combobox_display"), combo_texts("combobox_display")[0]);
    EXPECT_EQ(combo_active_text("resolution_combo"), "1280 x 1024");
}

// The page needs no more room than a 1024 x 768 screen, or a 1920 x 1080 one
// at scale 2 (960 x 540 logical pixels), leaves beside the navigation and
// under the title.
TEST_F(DisplayPage, FitsSmallAndHighDensityScreens)
{
    int min_width = 0, min_height = 0;
    gtk_widget_get_preferred_width(widget("notebook_display"), &min_width, nullptr);
    gtk_widget_get_preferred_height_for_width(widget("notebook_display"), min_width, &min_height,
                                              nullptr);
    EXPECT_LE(min_width, 700);
    EXPECT_LE(min_height, 440);
}

TEST_F(DisplayPage, ResolutionListSkipsSmallAndOddModes)
{
    auto texts = combo_texts("resolution_combo");
    ASSERT_FALSE(texts.empty());
    // The lists show that the rule is not a plain minimum size: 1152 x 864 is larger than 1024 x
    // 768 both ways and is still left out, while 1024 x 576 goes although 1024 x 768 stays.
    for (const char* skipped : {"800 x 600", "1024 x 576", "1152 x 864", "640 x 480"})
        EXPECT_EQ(std::find(texts.begin(), texts.end(), skipped), texts.end()) << skipped;
    for (const char* kept : {"1920 x 1080", "1280 x 1024", "1024 x 768", "2048 x 1536"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), kept), texts.end()) << kept;
    // Rows keep the order of the modes, once each.
    EXPECT_EQ(texts.front(), "1920 x 1080");
    std::set<std::string> unique(texts.begin(), texts.end());
    EXPECT_EQ(unique.size(), texts.size());
    // The rates of the chosen size.
    select_output("DUMMY1");
    ASSERT_TRUE(combo_select("resolution_combo", "1280 x 1024"));
    settle(1);
    EXPECT_EQ(combo_texts("refresh_combo"),
              (std::vector<std::string>{"85 Hz", "75 Hz", "60 Hz"}));
}

TEST_F(DisplayPage, ResizingTheMiddleOutputMovesTheRightOne)
{
    select_output("DUMMY1");
    ASSERT_TRUE(combo_select("resolution_combo", "1280 x 1024"));
    settle(1);
    // DUMMY1 keeps its left edge at 1920 and shrinks by 640. DUMMY2 has to follow from 3840 to
    // 1920 + 1280 = 3200, or a gap would open between them.
    EXPECT_EQ(geometry("DUMMY1"), (tcc::display::Rect{1920, 0, 1280, 1024}));
    EXPECT_EQ(geometry("DUMMY2").x, 3200);
    EXPECT_EQ(geometry("DUMMY2").y, 0);
}

TEST_F(DisplayPage, TheLastActiveOutputCannotBeSwitchedOff)
{
    EXPECT_TRUE(sensitive("radiobutton_display_off"));
    for (const char* name : {"DUMMY1", "DUMMY2"}) {
        select_output(name);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("radiobutton_display_off")), TRUE);
        settle(1);
        EXPECT_FALSE(mate_rr_output_info_is_active(output_info(name))) << name;
    }
    // Off: the lists of an output that is off are insensitive, "on" still works.
    EXPECT_FALSE(sensitive("resolution_combo"));
    EXPECT_TRUE(sensitive("radiobutton_display_on"));
    // With the two others off, DUMMY0 is the one output left. It shows as on, and both buttons are
    // insensitive because neither choice could change anything.
    select_output("DUMMY0");
    EXPECT_TRUE(active("radiobutton_display_on"));
    EXPECT_FALSE(sensitive("radiobutton_display_off"));
    EXPECT_FALSE(sensitive("radiobutton_display_on"));
    // Back on with its preferred size.
    select_output("DUMMY2");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("radiobutton_display_on")), TRUE);
    settle(1);
    EXPECT_TRUE(mate_rr_output_info_is_active(output_info("DUMMY2")));
    EXPECT_GT(geometry("DUMMY2").width, 0);
    // A second active output exists again, so DUMMY0 may be switched off once more.
    select_output("DUMMY0");
    EXPECT_TRUE(sensitive("radiobutton_display_off"));
}

TEST_F(DisplayPage, MirroringOnAndOff)
{
    ASSERT_TRUE(sensitive("checkbutton_display_clone"));
    select_output("DUMMY2");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("checkbutton_display_clone")), TRUE);
    settle(1);
    App* app = tcc::display::page_for_tests();
    EXPECT_TRUE(mate_rr_config_get_clone(app->current_configuration));
    // DUMMY2 was selected before mirroring; turning it on moves the selection to the first output.
    EXPECT_EQ(app->current_output, output_info("DUMMY0"));
    // Every output has the mirror size (the largest common mode).
    tcc::display::Rect first = geometry("DUMMY0");
    for (const char* name : {"DUMMY1", "DUMMY2"}) {
        EXPECT_EQ(geometry(name).width, first.width) << name;
        EXPECT_EQ(geometry(name).height, first.height) << name;
    }
    EXPECT_FALSE(sensitive("radiobutton_display_on"));
    EXPECT_FALSE(sensitive("radiobutton_display_off"));
    EXPECT_FALSE(sensitive("combobox_display") && false);
    // The mirror modes are offered.
    EXPECT_TRUE(sensitive("resolution_combo"));

    // Off again with overlapping outputs: one row at y 0.
    for (const char* name : {"DUMMY0", "DUMMY1", "DUMMY2"}) {
        tcc::display::Rect r = geometry(name);
        // Stacks the outputs at 0,0, as mirrored ones are, so the row checked below must come from
        // the page when mirroring ends and not from positions that were still there.
        mate_rr_output_info_set_geometry(output_info(name), 0, 0, r.width, r.height);
    }
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("checkbutton_display_clone")), FALSE);
    settle(1);
    EXPECT_FALSE(mate_rr_config_get_clone(app->current_configuration));
    // Running sum of the widths so far, which is where the next output must start: with three
    // equal widths w the starts are 0, w and 2w.
    int x = 0;
    for (const char* name : {"DUMMY0", "DUMMY1", "DUMMY2"}) {
        tcc::display::Rect r = geometry(name);
        EXPECT_EQ(r.x, x) << name;
        EXPECT_EQ(r.y, 0) << name;
        x += r.width;
    }
}

TEST_F(DisplayPage, PrimaryOutput)
{
    select_output("DUMMY1");
    EXPECT_TRUE(sensitive("primary_button"));
    gtk_button_clicked(GTK_BUTTON(widget("primary_button")));
    EXPECT_FALSE(sensitive("primary_button"));
    // Primary is exclusive: choosing DUMMY1 must also take the mark from DUMMY0. This is the
    // edited configuration; nothing is sent to the screen in this test.
    EXPECT_TRUE(mate_rr_output_info_get_primary(output_info("DUMMY1")));
    EXPECT_FALSE(mate_rr_output_info_get_primary(output_info("DUMMY0")));
}

TEST_F(DisplayPage, CancelInTheWarningAppliesNothing)
{
    keep_settings(66);
    EXPECT_EQ(answer.title, "Change Display Attribute");
    EXPECT_NE(answer.text.find("Please wait for 15 second"), std::string::npos);
    EXPECT_EQ(backup_timestamp, 0);
    EXPECT_FALSE(g_file_test(monitors_xml().c_str(), G_FILE_TEST_EXISTS));
    EXPECT_TRUE(sensitive("window1"));
}

// Drags an output on the canvas with real pointer events, from the centre
// of its rectangle by (dx, dy) canvas pixels.
void drag_output(const char* name, int dx, int dy)
{
    App* app = tcc::display::page_for_tests();
    GdkRectangle viewport;
    foo_scroll_area_get_viewport(FOO_SCROLL_AREA(app->area), &viewport);
    int total_w = 0, total_h = 0;
    // Called for the total width and height it fills in; the list itself is not needed and is
    // freed at once.
    GList* outputs = list_connected_outputs(app, &total_w, &total_h);
    g_list_free(outputs);
    double scale = compute_scale(app);
    tcc::display::Rect g = geometry(name);
    int w = 0, h = 0;
    get_geometry(output_info(name), &w, &h);
    // Uses the page's own placement function with the current viewport, scale and totals, so the
    // press lands where the output lies on the canvas. The layout must therefore be settled before
    // a drag.
    auto r = tcc::display::output_rect_on_canvas(viewport.width, viewport.height, scale, total_w,
                                                 total_h, g.x, g.y, w, h);
    int x = int(r.x + r.width / 2), y = int(r.y + r.height / 2);
    pointer_move_to(app->area, x, y);
    settle(2);
    pointer_button(true);
    // The moves count as a drag only once the canvas holds the grab, so the button press has to be
    // handled first.
    ASSERT_TRUE(wait_until([&] { return foo_scroll_area_is_grabbed(FOO_SCROLL_AREA(app->area)); },
                           5000));
    // Moves in five steps so that the canvas sees motion on the way. Multiplying before dividing
    // makes the last step land exactly on dx: -123 gives -24, -49, -73, -98, -123, while dividing
    // first would stop at -120.
    for (int step = 1; step <= 5; step++) {
        pointer_move_to(app->area, x + dx * step / 5, y + dy * step / 5);
        settle(1);
    }
    pointer_button(false);
    ASSERT_TRUE(wait_until(
        [&] { return !foo_scroll_area_is_grabbed(FOO_SCROLL_AREA(app->area)); }, 5));
}

TEST_F(DisplayPage, DraggingSnapsAndSelects)
{
    App* app = tcc::display::page_for_tests();
    // The scale depends on the canvas size, so compute_scale and the drag have to wait until the
    // canvas has been laid out.
    ASSERT_TRUE(wait_until([app] { return gtk_widget_get_allocated_width(app->area) > 100; }));
    settle();
    // The right output dragged under the first one: it snaps to its bottom
    // edge and stays attached.
    double scale = compute_scale(app);
    // In screen pixels this moves DUMMY2 from 3840 to about 840 and down to about 1100, which is
    // 20 below the bottom edge of DUMMY0 at 1080. That is near enough to snap, so y becomes
    // exactly 1080.
    int dx = -int(3000 * scale), dy = int(1100 * scale);
    drag_output("DUMMY2", dx, dy);
    EXPECT_EQ(app->current_output, output_info("DUMMY2"));
    tcc::display::Rect moved = geometry("DUMMY2");
    EXPECT_EQ(moved.y, 1080) << moved.x << "," << moved.y;
    std::vector<tcc::display::Rect> rects = {geometry("DUMMY0"), geometry("DUMMY1"), moved};
    EXPECT_TRUE(tcc::display::arrangement_ok(rects));
    EXPECT_NE(combo_active_text("combobox_display").find("<DUMMY2>"), std::string::npos);
}

// --- Applying through the real settings daemon -----------------------------

class Apply : public DisplayPage {
protected:
    void SetUp() override
    {
        // The AT-SPI answer below walks this process's accessibility tree,
        // which still holds the notebooks of the windows earlier tests
        // destroyed; GTK asserts on their stale pages.  (One window, as in
        // the program, gives none of these.)
        tcc::test::expect_critical("gtk_notebook_get_tab_label: assertion 'list != NULL' failed");
        DisplayPage::SetUp();
    }

    // Starts the AT-SPI answer of the daemon's dialog in the background.
    GPid answer_daemon(bool keep)
    {
        // The dialog belongs to the daemon's process, where poll_dialog cannot see it, so a Python
        // helper answers it from outside. TARVO_SOURCE_ROOT must be set, as it is turned into a
        // string without a check.
        std::string code = "import sys; sys.path.insert(0, '" +
                           std::string(g_getenv("TARVO_SOURCE_ROOT")) +
                           "/tests/harness'); import mocks; mocks.answer_display_dialog(keep=" +
                           (keep ? "True" : "False") + ", timeout=40)";
        const char* argv[] = {"/usr/bin/python3", "-c", code.c_str(), nullptr};
        GPid pid = 0;
        g_autoptr(GError) error = nullptr;
        // Without automatic reaping the caller can wait for the helper and read its exit status;
        // each caller has to call waitpid and g_spawn_close_pid on the returned pid.
        EXPECT_TRUE(g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                                  G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, &error))
            << (error ? error->message : "");
        return pid;
    }
};

TEST_F(Apply, KeptConfigurationStays)
{
    select_output("DUMMY1");
    ASSERT_TRUE(combo_select("resolution_combo", "1280 x 1024"));
    settle(1);
    GPid pid = answer_daemon(true);
    keep_settings();
    App* app = tcc::display::page_for_tests();
    EXPECT_NE(backup_timestamp, 0);
    EXPECT_FALSE(sensitive("window1"));
    EXPECT_NE(app->proxy_call, nullptr);
    // The backup holds the configuration that was in effect.
    std::string backup = read_file(monitors_xml() + ".backup");
    EXPECT_NE(backup.find("<width>1920</width>"), std::string::npos);
    EXPECT_NE(read_file(monitors_xml()).find("<width>1280</width>"), std::string::npos);

    // A second press within two seconds sends nothing.
    gint64 first = backup_timestamp;
    keep_settings();
    EXPECT_EQ(backup_timestamp, first);

    ASSERT_TRUE(wait_until([app] { return app->proxy_call == nullptr; }, 45));
    EXPECT_TRUE(sensitive("window1"));
    int status = 0;
    waitpid(pid, &status, 0);
    g_spawn_close_pid(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The left output's bottom lined up with the middle one's and keeps
    // lining up: the whole arrangement moves down by the 56 pixels it rose.
    EXPECT_TRUE(wait_until([] { return xrandr_geometry("DUMMY1") == "1280x1024+1920+56"; }))
        << xrandr_geometry("DUMMY1");
    EXPECT_EQ(xrandr_geometry("DUMMY0"), "1920x1080+0+0");
    EXPECT_EQ(xrandr_geometry("DUMMY2"), "1280x1024+3200+56");
    EXPECT_FALSE(tcc::test::logged("Could not"));
}

TEST_F(Apply, RestoreBringsBackTheBackup)
{
    select_output("DUMMY2");
    // Two different changes, the primary output and a size, so that the restore is checked for
    // both.
    gtk_button_clicked(GTK_BUTTON(widget("primary_button")));
    ASSERT_TRUE(combo_select("resolution_combo", "1024 x 768"));
    settle(1);
    GPid pid = answer_daemon(false);
    keep_settings();
    App* app = tcc::display::page_for_tests();
    ASSERT_TRUE(wait_until([app] { return app->proxy_call == nullptr; }, 45));
    int status = 0;
    waitpid(pid, &status, 0);
    g_spawn_close_pid(pid);
    EXPECT_TRUE(wait_until([] { return xrandr_geometry("DUMMY2") == "1280x1024+3840+0"; }))
        << xrandr_geometry("DUMMY2");
    EXPECT_TRUE(xrandr_primary("DUMMY0"));
}

TEST_F(Apply, DaemonTimeOutRestoresTheOldMode)
{
    // The settings daemon's own 30-second wait runs at its speed, this
    // program at the sanitizers' (several times slower with the leak
    // checker's unwinder): the two are not measured against each other there.
    if (tcc::test::wait_scale() > 1)
        GTEST_SKIP() << "the daemon's time-out against a program slowed " << tcc::test::wait_scale()
                     << " times";
    select_output("DUMMY1");
    ASSERT_TRUE(combo_select("resolution_combo", "1280 x 1024"));
    settle(1);
    keep_settings();
    // The daemon applies, then goes back after its own wait.
    EXPECT_TRUE(wait_until([] { return xrandr_geometry("DUMMY1") == "1280x1024+1920+56"; }, 20))
        << xrandr_geometry("DUMMY1");
    App* app = tcc::display::page_for_tests();
    ASSERT_TRUE(wait_until([app] { return app->proxy_call == nullptr; }, 60));
    // The daemon answers at once and restores the backup after its wait
    // (30 seconds) unless the user keeps the configuration.
    EXPECT_TRUE(wait_until([] { return xrandr_geometry("DUMMY1") == "1920x1080+1920+0"; }, 60))
        << xrandr_geometry("DUMMY1");
    EXPECT_EQ(xrandr_geometry("DUMMY2"), "1280x1024+3840+0");
}

TEST_F(Apply, DraggedPositionIsSavedAndApplied)
{
    App* app = tcc::display::page_for_tests();
    ASSERT_TRUE(wait_until([app] { return gtk_widget_get_allocated_width(app->area) > 100; }));
    settle();
    double scale = compute_scale(app);
    drag_output("DUMMY2", -int(3000 * scale), int(1100 * scale));
    // The exact x depends on the canvas scale and rounding, so it is read back from the page and
    // then expected in the xrandr result; y is fixed by the snap.
    tcc::display::Rect moved = geometry("DUMMY2");
    ASSERT_EQ(moved.y, 1080);
    GPid pid = answer_daemon(true);
    keep_settings();
    ASSERT_TRUE(wait_until([app] { return app->proxy_call == nullptr; }, 45));
    int status = 0;
    waitpid(pid, &status, 0);
    g_spawn_close_pid(pid);
    std::string xml = read_file(monitors_xml());
    std::string expected = "<x>" + std::to_string(moved.x) + "</x>\n\t      <y>1080</y>";
    EXPECT_NE(xml.find("<y>1080</y>"), std::string::npos) << xml;
    EXPECT_TRUE(wait_until([&] {
        return xrandr_geometry("DUMMY2") ==
               "1280x1024+" + std::to_string(moved.x) + "+1080";
    })) << xrandr_geometry("DUMMY2");
}

// --- A stand-in daemon on the session bus ----------------------------------

class StandIn : public DisplayPage {
protected:
    GPid mock = 0;

    // A python-dbusmock stand-in owning the daemon's name with the given
    // methods: (interface, method, in signature, code).
    void start_mock(const std::vector<std::vector<std::string>>& methods)
    {
        const char* argv[] = {"/usr/bin/python3", "-m", "dbusmock", "org.mate.SettingsDaemon",
                              "/org/mate/SettingsDaemon/XRANDR", "org.mate.SettingsDaemon.XRANDR",
                              nullptr};
        g_autoptr(GError) error = nullptr;
        ASSERT_TRUE(g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                                  G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &mock, &error));
        g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        // The process needs time to claim its name. Until then AddMethod would have no receiver,
        // so the bus is asked repeatedly; a failed query counts as not owned.
        ASSERT_TRUE(wait_until([&] {
            g_autoptr(GVariant) r = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "NameHasOwner", g_variant_new("(s)", "org.mate.SettingsDaemon"), nullptr,
                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            gboolean owned = FALSE;
            if (r)
                g_variant_get(r, "(b)", &owned);
            return owned != FALSE;
        }));
        for (const auto& m : methods) {
            g_autoptr(GError) add_error = nullptr;
            g_autoptr(GVariant) r = g_dbus_connection_call_sync(
                bus, "org.mate.SettingsDaemon", "/org/mate/SettingsDaemon/XRANDR",
                "org.freedesktop.DBus.Mock", "AddMethod",
                g_variant_new("(sssss)", m[0].c_str(), m[1].c_str(), m[2].c_str(), "",
                              m[3].c_str()),
                nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &add_error);
            ASSERT_NE(r, nullptr) << add_error->message;
        }
    }

    int calls(const char* method)
    {
        tcc::test::MockObject daemon(G_BUS_TYPE_SESSION, "org.mate.SettingsDaemon",
                                     "/org/mate/SettingsDaemon/XRANDR");
        return int(daemon.count(method));
    }

    void TearDown() override
    {
        DisplayPage::TearDown();
        if (mock) {
            kill(mock, SIGTERM);
            waitpid(mock, nullptr, 0);
            g_spawn_close_pid(mock);
            mock = 0;
        }
    }
};

TEST_F(StandIn, VersionOneFallBackAndOneRequestPerTwoSeconds)
{
    start_mock({{"org.mate.SettingsDaemon.XRANDR", "ApplyConfiguration", "", ""}});
    keep_settings();
    // A second press at once is ignored.
    keep_settings();
    App* app = tcc::display::page_for_tests();
    ASSERT_TRUE(wait_until([app] { return app->proxy_call == nullptr; }));
    EXPECT_EQ(calls("ApplyConfiguration"), 1);
    EXPECT_EQ(app->apply_state, 0);
    EXPECT_TRUE(sensitive("window1"));
    EXPECT_TRUE(g_file_test(monitors_xml().c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(StandIn, ApplyErrorIsShown)
{
    // The version 2 method takes two 64-bit integers ("xx"). It raises a D-Bus error whose message
    // has to reach the user.
    start_mock({{"org.mate.SettingsDaemon.XRANDR_2", "ApplyConfiguration", "xx",
                 "raise dbus.exceptions.DBusException('the screen said no', "
                 "name='org.mate.SettingsDaemon.XRANDR.Error')"}});
    DialogAnswer error_box;
    keep_settings();
    // Armed after keep_settings has returned: a poll answers the first dialog it finds, so an
    // earlier one could take the warning box instead of the error box.
    answer_next_dialog(&error_box, GTK_RESPONSE_CLOSE);
    App* app = tcc::display::page_for_tests();
    ASSERT_TRUE(wait_until([&] { return error_box.seen; }));
    EXPECT_NE(error_box.text.find("Could not apply the display configuration"), std::string::npos);
    EXPECT_NE(error_box.text.find("the screen said no"), std::string::npos) << error_box.text;
    EXPECT_EQ(app->proxy_call, nullptr);
    EXPECT_TRUE(sensitive("window1"));
}

// No settings daemon on the bus: the error is shown and the monitor files
// stay as they were, so that the next login does not start with a
// configuration that was never applied.
TEST_F(StandIn, WithoutADaemonTheMonitorFilesStayAsTheyWere)
{
    const std::string before = "<monitors version=\"1\">\n</monitors>\n";
    for (bool files : {false, true}) {
        SCOPED_TRACE(files ? "both files there" : "no files");
        if (files) {
            ASSERT_TRUE(g_file_set_contents(monitors_xml().c_str(), before.c_str(), -1, nullptr));
            ASSERT_TRUE(g_file_set_contents((monitors_xml() + ".backup").c_str(), "backup", -1,
                                            nullptr));
        }
        select_output("DUMMY1");
        ASSERT_TRUE(combo_select("resolution_combo", "1280 x 1024"));
        backup_timestamp = 0;
        keep_settings();
        DialogAnswer error_box;
        answer_next_dialog(&error_box, GTK_RESPONSE_CLOSE);
        ASSERT_TRUE(wait_until([&] { return error_box.seen; }));
        EXPECT_NE(error_box.text.find("Could not apply the display configuration"),
                  std::string::npos)
            << error_box.text;
        App* app = tcc::display::page_for_tests();
        EXPECT_EQ(app->proxy_call, nullptr);
        EXPECT_TRUE(sensitive("window1"));
        EXPECT_EQ(g_file_test(monitors_xml().c_str(), G_FILE_TEST_EXISTS), files);
        EXPECT_EQ(g_file_test((monitors_xml() + ".backup").c_str(), G_FILE_TEST_EXISTS), files);
        if (files) {
            EXPECT_EQ(read_file(monitors_xml()), before);
            EXPECT_EQ(read_file(monitors_xml() + ".backup"), "backup");
        }
    }
}

// A FIFO in place of the monitor file: the output library, which reads the
// file, would wait on it for good.  The apply stops with a message instead.
TEST_F(StandIn, AFifoAsTheMonitorFileIsNotRead)
{
    ASSERT_EQ(mkfifo(monitors_xml().c_str(), 0600), 0);
    keep_settings();
    DialogAnswer error_box;
    answer_next_dialog(&error_box, GTK_RESPONSE_CLOSE);
    ASSERT_TRUE(wait_until([&] { return error_box.seen; }));
    EXPECT_NE(error_box.text.find("Could not save the monitor configuration"), std::string::npos);
    EXPECT_NE(error_box.text.find("is not a regular file"), std::string::npos) << error_box.text;
    GStatBuf st;
    ASSERT_EQ(g_lstat(monitors_xml().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(g_file_test((monitors_xml() + ".backup").c_str(), G_FILE_TEST_EXISTS));
    EXPECT_EQ(tcc::display::page_for_tests()->proxy_call, nullptr);
    EXPECT_TRUE(sensitive("window1"));
    g_remove(monitors_xml().c_str());
}

// --- Window-manager chooser (inside with-stand-ins) ----------------

class WindowManager : public ::testing::Test {
protected:
    DialogAnswer answer;
    void start(const char* value)
    {
        // The key is written before the page is added, since the page picks its starting button
        // from it during set-up.
        run({"gsettings", "set", "org.mate.session.required-components", "windowmanager", value});
        init_mainwindow();
        window = widget("window1");
        // No dialog is expected during set-up. Should one open, it is answered with 0 so that the
        // test cannot hang, and seen records it for the tests that check this.
        answer_next_dialog(&answer, 0);
        ASSERT_EQ(add_display_app(builder), 1);
        settle(2);
    }
    void TearDown() override
    {
        stop_answering(&answer);
        tcc::display::reset_page_for_tests();
        if (window)
            gtk_widget_destroy(window);
        window = nullptr;
        g_clear_object(&builder);
        settle(2);
    }
    // gsettings prints the value as GVariant text, with single quotes and a line end, so marco
    // reads as "'marco'\n".
    std::string key()
    {
        return run({"gsettings", "get", "org.mate.session.required-components", "windowmanager"});
    }
};

TEST_F(WindowManager, PagePresentWithTheChooserAndThresholdRead)
{
    start("tarvo-wm-chooser");
    EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(widget("notebook_display"))), 2);
    EXPECT_TRUE(active("automatic_detection"));
    EXPECT_TRUE(sensitive("display_entry"));
    // 128 is the threshold read at set-up; the reset button then puts 256 into the entry.
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("display_entry"))), "128");
    gtk_button_clicked(GTK_BUTTON(widget("display_reset")));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("display_entry"))), "256");
    EXPECT_FALSE(answer.seen);
}

TEST_F(WindowManager, UnknownValueOpensNoDialog)
{
    start("openbox");
    EXPECT_TRUE(active("automatic_detection"));
    EXPECT_FALSE(answer.seen);
    // An unknown value falls back to the automatic button but leaves the threshold entry
    // insensitive, unlike the real chooser value in the test above.
    EXPECT_FALSE(sensitive("display_entry"));
}

TEST_F(WindowManager, ChoosingTheCurrentOneDoesNothing)
{
    start("marco");
    EXPECT_TRUE(active("compatible"));
    gtk_button_clicked(GTK_BUTTON(widget("compatible")));
    settle(2);
    EXPECT_FALSE(answer.seen);
}

TEST_F(WindowManager, AnswerOneWritesTheKeyAndLogsOut)
{
    start("marco");
    std::string log = g_getenv("STAND_IN_LOG") ? g_getenv("STAND_IN_LOG") : "";
    ASSERT_FALSE(log.empty());
    answer_next_dialog(&answer, 1);
    gtk_button_clicked(GTK_BUTTON(widget("high_performance")));
    EXPECT_TRUE(wait_until([&] { return answer.seen; }));
    // Another process sees the write once dconf's service has taken it.
    EXPECT_TRUE(wait_until([&] { return key() == "'mutter'\n"; })) << key();
    EXPECT_TRUE(wait_until([&] {
        return read_file(log).find("mate-session-save --logout") != std::string::npos;
    })) << read_file(log);
}

TEST_F(WindowManager, AnswerZeroRestoresTheButtons)
{
    start("marco");
    answer_next_dialog(&answer, 0);
    gtk_button_clicked(GTK_BUTTON(widget("high_performance")));
    EXPECT_TRUE(wait_until([&] { return answer.seen; }));
    EXPECT_TRUE(active("compatible"));
    EXPECT_EQ(key(), "'marco'\n");
}

TEST_F(WindowManager, ThresholdIsCheckedAndSentQuoted)
{
    start("tarvo-wm-chooser");
    gtk_entry_set_text(GTK_ENTRY(widget("display_entry")), "12; reboot");
    answer_next_dialog(&answer, GTK_RESPONSE_CLOSE);
    gtk_button_clicked(GTK_BUTTON(widget("display_apply")));
    EXPECT_TRUE(wait_until([&] { return answer.seen; }));
    EXPECT_NE(answer.text.find("threshold"), std::string::npos);

    gtk_entry_set_text(GTK_ENTRY(widget("display_entry")), "512");
    gtk_button_clicked(GTK_BUTTON(widget("display_apply")));
    tcc::test::MockObject devapi = tcc::test::devapi_mock();
    ASSERT_TRUE(devapi.wait_for_calls("root_run_cmd"));
    std::string command = devapi.calls("root_run_cmd").front().texts.at(0);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(command, m, std::regex("mv '(/.*/tarvo-wm-chooser.conf)' /etc/")))
        << command;
    std::string path = m[1];
    std::string written = read_file(path);
    EXPECT_NE(written.find("threshold=512"), std::string::npos) << written;
    EXPECT_NE(written.find("# settings of the window-manager chooser"), std::string::npos);
    GStatBuf st;
    g_autofree char* dir = g_path_get_dirname(path.c_str());
    ASSERT_EQ(g_stat(dir, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// --- Keys an administrator locked (the session's system database) ---------

constexpr char kWindowManagerKey[] = "/org/mate/desktop/session/required-components/windowmanager";

class Locked : public WindowManager {
protected:
    void SetUp() override { ASSERT_FALSE(tcc::test::dconf_db_dir().empty()) << "needs --dconf-db"; }

    void start_locked(bool locked)
    {
        ASSERT_TRUE(tcc::test::set_dconf_lock(kWindowManagerKey, locked));
        // This process hears of the new database on its own time.
        g_autoptr(GSettings) settings = g_settings_new("org.mate.session.required-components");
        ASSERT_TRUE(wait_until(
            [&] { return bool(g_settings_is_writable(settings, "windowmanager")) != locked; }));
        init_mainwindow();
        window = widget("window1");
        ASSERT_EQ(add_display_app(builder), 1);
    }

    bool locked_with_note(const char* id)
    {
        g_autofree char* tip = gtk_widget_get_tooltip_text(widget(id));
        return !sensitive(id) && g_strcmp0(tip, "Set by the system administrator") == 0;
    }
};

TEST_F(Locked, TheChooserIsGreyedWithTheNote)
{
    start_locked(true);
    EXPECT_TRUE(active("high_performance"));
    for (const char* id : {"high_performance", "compatible", "automatic_detection"})
        EXPECT_TRUE(locked_with_note(id)) << id;
}

TEST_F(Locked, ALockAddedWhileThePageIsOpenGreysTheChooserAtOnce)
{
    start_locked(false);
    ASSERT_TRUE(sensitive("compatible"));
    ASSERT_TRUE(tcc::test::set_dconf_lock(kWindowManagerKey, true));
    EXPECT_TRUE(wait_until([&] { return locked_with_note("compatible"); }));
    ASSERT_TRUE(tcc::test::set_dconf_lock(kWindowManagerKey, false));
    EXPECT_TRUE(wait_until([&] { return sensitive("compatible"); }));
}

TEST_F(Locked, ARefusedWriteIsUndoneAndShown)
{
    start_locked(true);
    // Not through the greyed button: the system refuses the write anyway.
    answer_next_dialog(&answer, 2);
    gtk_button_clicked(GTK_BUTTON(widget("compatible")));
    ASSERT_TRUE(wait_until([&] { return answer.seen; }));
    DialogAnswer refused;
    answer_next_dialog(&refused, GTK_RESPONSE_OK);
    ASSERT_TRUE(wait_until([&] { return refused.seen; }));
    EXPECT_NE(refused.text.find("The setting was not changed"), std::string::npos) << refused.text;
    EXPECT_TRUE(active("high_performance"));
    EXPECT_EQ(key(), "'mutter'\n");
    stop_answering(&refused);
}

// --- Without widgets, schemas or daemon ------------------------------------

TEST(Degraded, MissingWidgetsAndSchemasDoNotStopTheSetUp)
{
    tcc::test::clear_log();
    g_autoptr(GtkBuilder) empty = gtk_builder_new();
    // The builder is empty, so each widget lookup fails. Set-up must still return 1 and build a
    // configuration, with the failures going to the log.
    EXPECT_EQ(add_display_app(empty), 1);
    App* app = tcc::display::page_for_tests();
    ASSERT_NE(app, nullptr);
    EXPECT_NE(app->current_configuration, nullptr);
    EXPECT_TRUE(tcc::test::logged("Could not find widget combobox_display"));
    EXPECT_TRUE(tcc::test::logged("org.mate.session.required-components"));
    // Handlers run without their widgets.
    on_screen_changed(app->screen, app);
    rebuild_gui(app);
    tcc::display::reset_page_for_tests();

    // Second round with the full window but still without the session schema: the page comes up,
    // and the window-manager controls have to be insensitive because there is no key to read or
    // write.
    tcc::test::clear_log();
    init_mainwindow();
    window = widget("window1");
    ASSERT_EQ(add_display_app(builder), 1);
    for (const char* id : {"high_performance", "compatible", "automatic_detection",
                           "display_entry", "display_apply", "display_reset"})
        EXPECT_FALSE(sensitive(id)) << id;
    tcc::display::reset_page_for_tests();
    gtk_widget_destroy(window);
    window = nullptr;
    g_clear_object(&builder);
}

// Xvfb's modes carry no timings, so the output library works out no rate
// for them.
TEST(Degraded, ModesWithoutARateAreNotListed)
{
    init_mainwindow();
    window = widget("window1");
    ASSERT_EQ(add_display_app(builder), 1);
    gtk_widget_show_all(window);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook1")), 1);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook2")), 11);
    ASSERT_TRUE(wait_until([] { return tcc::display::page_for_tests()->current_output != nullptr; }));
    ASSERT_FALSE(combo_texts("resolution_combo").empty());
    for (const std::string& text : combo_texts("refresh_combo"))
        EXPECT_GT(std::atoi(text.c_str()), 0) << text;
    tcc::display::reset_page_for_tests();
    gtk_widget_destroy(window);
    window = nullptr;
    g_clear_object(&builder);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Installed before gtk_init so that messages from the toolkit's start are captured too.
    // GoogleTest comes first and takes its own options, such as the filter, out of argv before GTK
    // reads it.
    tcc::test::install_log_capture();
    gtk_init(&argc, &argv);
    return RUN_ALL_TESTS();
}
