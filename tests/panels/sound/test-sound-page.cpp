// The sound page in the headless session, through the real main window from
// the installed shell.ui, against the session's real PulseAudio.

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <pulse/pulseaudio.h>

#include "panels/sound/gvc-balance-bar.h"
#include "panels/sound/gvc-channel-bar-private.h"
#include "panels/sound/gvc-combo-box-private.h"
#include "panels/sound/gvc-sound-theme-chooser.h"
#include "panels/sound/gvc-speaker-test-private.h"
#include "panels/sound/gvc-level-bar.h"
#include "panels/sound/gvc-mixer-dialog-private.h"
#include "panels/sound/gvc-mixer-sink-input.h"
#include "panels/sound/sound-page.h"
#include "shell/shell-window.h"
#include "sound-parts.h"
#include "shell/ui-util.h"
#include "support/commands.h"
#include "support/sound-recording.h"
#include "support/log-capture.h"
#include "support/shell-fixture.h"
#include "support/wait.h"

using tcc::test::clear_log;
using tcc::test::kAllLevels;
using tcc::test::logged;
using tcc::test::Match;
using Process = tcc::test::ChildProcess;
using tcc::test::poll_until;
using tcc::test::run_command;
using tcc::test::spin;
using tcc::test::wait_until;

namespace {

std::string pulse_control(const char* command)
{
    bool ok = false;
    std::string out =
        run_command({tcc::test::source_root() + "/tests/harness/pulse-control", command}, &ok);
    EXPECT_TRUE(ok) << "pulse-control " << command;
    return out;
}

int rows(GtkWidget* list)
{
    return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(list)), nullptr);
}

// The name and active flag of each row of a device list.
std::string list_text(GtkWidget* list)
{
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
    GtkTreeIter iter;
    std::string out;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* name = nullptr;
        gboolean active;
        gtk_tree_model_get(model, &iter, 0, &name, 2, &active, -1);
        out += std::string(active ? "*" : "") + name + ";";
    }
    return out;
}

bool toggle_row(GtkWidget* list, const char* name)
{
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
    GtkTreeIter iter;
    int i = 0;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter), i++) {
        g_autofree char* row = nullptr;
        gtk_tree_model_get(model, &iter, 0, &row, -1);
        if (g_strcmp0(row, name) != 0)
            continue;
        GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(list), 0);
        g_autoptr(GList) cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
        g_autofree char* path = g_strdup_printf("%d", i);
        g_signal_emit_by_name(cells->data, "toggled", path);
        return true;
    }
    return false;
}

std::string pactl_sink_inputs()
{
    return run_command({"pactl", "list", "sink-inputs"});
}

// The block of "pactl list sink-inputs" of the client "name".
std::string sink_input_block(const std::string& name)
{
    std::string all = pactl_sink_inputs();
    auto at = all.find("application.name = \"" + name + "\"");
    if (at == std::string::npos)
        return "";
    auto start = all.rfind("Sink Input #", at);
    auto end = all.find("Sink Input #", at);
    return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string sink_index(const char* name)
{
    std::string out = run_command({"pactl", "list", "short", "sinks"});
    g_auto(GStrv) lines = g_strsplit(out.c_str(), "\n", -1);
    for (char** l = lines; *l; l++) {
        g_auto(GStrv) f = g_strsplit(*l, "\t", -1);
        if (f[0] && f[1] && g_strcmp0(f[1], name) == 0)
            return f[0];
    }
    return "";
}

const char* accessible_name(GtkWidget* w)
{
    return atk_object_get_name(gtk_widget_get_accessible(w));
}

class SoundPage : public testing::Test {
protected:
    void start_page(bool wait = true)
    {
        init_mainwindow();
        window = tcc::builder_widget(builder, "window1");
        ASSERT_NE(window, nullptr);
        add_volume_control_app(builder);
        gtk_widget_show_all(window);
        if (wait) {
            ASSERT_TRUE(wait_until([] { return volume_control_get_dialog() != nullptr; }))
                << "the page was not built";
            parts_now();
        }
    }
    void parts_now() { gvc_mixer_dialog_get_parts(volume_control_get_dialog(), &parts); }
    void TearDown() override
    {
        if (window)
            gtk_widget_destroy(window);
        window = nullptr;
        g_clear_object(&builder);
        spin(0.05);
        run_command({"pactl", "set-default-sink", "null_a"});
        run_command({"pactl", "set-default-source", "null_in"});
        run_command({"pactl", "set-sink-mute", "null_a", "0"});
        EXPECT_EQ(volume_control_get_dialog(), nullptr);
        EXPECT_EQ(volume_control_get_control(), nullptr);
    }
    GvcMixerControl* control() { return volume_control_get_control(); }
    GvcMixerDialog* page() { return volume_control_get_dialog(); }
    GvcMixerStream* application(const char* client)
    {
        g_autoptr(GSList) list = gvc_mixer_control_get_streams(control());
        for (GSList* l = list; l; l = l->next)
            if (g_strcmp0(gvc_mixer_stream_get_name(GVC_MIXER_STREAM(l->data)), client) == 0)
                return GVC_MIXER_STREAM(l->data);
        return nullptr;
    }
    GtkWidget* bar_of(const char* client)
    {
        GvcMixerStream* s = application(client);
        return s ? gvc_mixer_dialog_get_bar(page(), gvc_mixer_stream_get_id(s)) : nullptr;
    }

    GtkWidget* window = nullptr;
    GvcMixerDialogParts parts = {};
};

}  // namespace

TEST_F(SoundPage, BuiltInItsPlaceWithoutWaitingMessage)
{
    clear_log();
    start_page();
    GtkWidget* viewport = tcc::builder_widget(builder, "volume_control_viewport");
    ASSERT_NE(viewport, nullptr);
    EXPECT_TRUE(gtk_widget_is_ancestor(parts.notebook, viewport));
    EXPECT_TRUE(gtk_widget_get_sensitive(parts.output_volume_bar));
    EXPECT_TRUE(gtk_widget_get_sensitive(parts.input_volume_bar));
    ASSERT_TRUE(wait_until([&] { return gtk_widget_get_sensitive(parts.alert_volume_bar); }));
    EXPECT_EQ(list_text(parts.output_device_list), "*Null Output A;Null Output B;");
    EXPECT_EQ(list_text(parts.input_device_list), "*Null Input;");
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(parts.notebook)), 0);
    EXPECT_TRUE(gtk_widget_get_visible(parts.no_applications_label));
    // the theme chooser under the alert volume
    EXPECT_TRUE(GVC_IS_SOUND_THEME_CHOOSER(parts.theme_chooser));
    EXPECT_TRUE(gtk_widget_is_ancestor(parts.theme_chooser, parts.effects_page));
    EXPECT_TRUE(gtk_widget_get_visible(parts.theme_chooser));
    EXPECT_STREQ(
        accessible_name(gvc_channel_bar_get_scale(GVC_CHANNEL_BAR(parts.output_volume_bar))),
        "Sound Output Volume");
    // the page's own level monitor gets no bar
    ASSERT_TRUE(wait_until([&] { return gvc_mixer_dialog_get_monitor(page()) != nullptr; }));
    EXPECT_EQ(gvc_mixer_dialog_get_application_count(page()), 0u);
    spin(3.5);
    EXPECT_EQ(volume_control_get_warning_dialog(), nullptr);
    EXPECT_FALSE(
        logged("", Match::Contains, (GLogLevelFlags)(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)))
        << (tcc::test::log_messages().empty() ? "" : tcc::test::log_messages()[0]);
}

TEST_F(SoundPage, WaitingMessageWhileTheServerDoesNotAnswer)
{
    pulse_control("pause");
    start_page(false);
    bool shown = wait_until([] { return volume_control_get_warning_dialog() != nullptr; }, 6);
    pulse_control("resume");
    ASSERT_TRUE(shown) << "no waiting message";
    EXPECT_EQ(page(), nullptr);
    GtkWidget* message = volume_control_get_warning_dialog();
    g_autofree char* text = nullptr;
    g_object_get(message, "text", &text, nullptr);
    EXPECT_STREQ(text, "Waiting for sound system to respond");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(message)), GTK_WINDOW(window));
    ASSERT_TRUE(wait_until([&] { return page() != nullptr; }));
    EXPECT_EQ(volume_control_get_warning_dialog(), nullptr);
}

TEST_F(SoundPage, ClosingTheWaitingMessageFirstIsHarmless)
{
    clear_log();
    pulse_control("pause");
    start_page(false);
    bool shown = wait_until([] { return volume_control_get_warning_dialog() != nullptr; }, 6);
    if (shown)
        gtk_dialog_response(GTK_DIALOG(volume_control_get_warning_dialog()), GTK_RESPONSE_CANCEL);
    pulse_control("resume");
    ASSERT_TRUE(shown);
    EXPECT_EQ(volume_control_get_warning_dialog(), nullptr);
    ASSERT_TRUE(wait_until([&] { return page() != nullptr; }));
    EXPECT_FALSE(logged("", Match::Contains, G_LOG_LEVEL_CRITICAL));
}

TEST_F(SoundPage, ApplicationBarMutesAtTheLeftAndUnmutesAway)
{
    start_page();
    Process app("exec pacat -p --client-name=TccDrag --stream-name=Drag </dev/zero");
    ASSERT_TRUE(wait_until([&] { return bar_of("TccDrag") != nullptr; }));
    GtkWidget* bar = bar_of("TccDrag");
    EXPECT_FALSE(gtk_widget_get_visible(parts.no_applications_label));
    EXPECT_TRUE(gtk_widget_is_ancestor(bar, parts.applications_box));
    GtkAdjustment* adj = gvc_channel_bar_get_adjustment(GVC_CHANNEL_BAR(bar));
    gtk_adjustment_set_value(adj, 0);
    ASSERT_TRUE(wait_until(
        [&] { return sink_input_block("TccDrag").find("Mute: yes") != std::string::npos; }));
    EXPECT_TRUE(gvc_channel_bar_get_is_muted(GVC_CHANNEL_BAR(bar)));
    gtk_adjustment_set_value(adj, 32768);
    ASSERT_TRUE(wait_until([&] {
        std::string b = sink_input_block("TccDrag");
        return b.find("Mute: no") != std::string::npos && b.find("50%") != std::string::npos;
    }));
    app.stop();
    ASSERT_TRUE(wait_until([&] { return gvc_mixer_dialog_get_application_count(page()) == 0; }));
    EXPECT_TRUE(gtk_widget_get_visible(parts.no_applications_label));
}

TEST_F(SoundPage, MutingTheDefaultOutputGreysTheApplications)
{
    start_page();
    run_command({"pactl", "set-sink-mute", "null_a", "1"});
    ASSERT_TRUE(wait_until([&] { return !gtk_widget_get_sensitive(parts.applications_box); }));
    EXPECT_TRUE(gvc_channel_bar_get_is_muted(GVC_CHANNEL_BAR(parts.output_volume_bar)));
    run_command({"pactl", "set-sink-mute", "null_a", "0"});
    ASSERT_TRUE(wait_until([&] { return gtk_widget_get_sensitive(parts.applications_box); }));
}

TEST_F(SoundPage, AlsaClientsGetNoBarUnderscoresStayVisible)
{
    start_page();
    Process alsa("exec pacat -p '--client-name=ALSA plug-in [aplay]' </dev/zero");
    Process under("exec pacat -p --client-name=tcc_under_score </dev/zero");
    ASSERT_TRUE(wait_until([&] { return bar_of("tcc_under_score") != nullptr; }));
    ASSERT_TRUE(wait_until([&] { return application("ALSA plug-in [aplay]") != nullptr; }));
    EXPECT_EQ(bar_of("ALSA plug-in [aplay]"), nullptr);
    GtkWidget* bar = bar_of("tcc_under_score");
    EXPECT_STREQ(accessible_name(gvc_channel_bar_get_scale(GVC_CHANNEL_BAR(bar))),
                 "tcc_under_score");
    g_autofree char* name = nullptr;
    g_object_get(bar, "name", &name, nullptr);
    EXPECT_STREQ(name, "tcc__under__score");
    EXPECT_EQ(gvc_mixer_dialog_get_application_count(page()), 1u);
}

TEST_F(SoundPage, OutputRadioAsksTheServerAndTheMarkFollowsItsAnswer)
{
    start_page();
    ASSERT_TRUE(toggle_row(parts.output_device_list, "Null Output B"));
    EXPECT_EQ(list_text(parts.output_device_list), "*Null Output A;Null Output B;");
    ASSERT_TRUE(wait_until(
        [&] { return list_text(parts.output_device_list) == "Null Output A;*Null Output B;"; }));
    EXPECT_NE(run_command({"pactl", "get-default-sink"}).find("null_b"), std::string::npos);
    // the current default's radio does nothing
    ASSERT_TRUE(toggle_row(parts.output_device_list, "Null Output B"));
    spin(0.2);
    EXPECT_NE(run_command({"pactl", "get-default-sink"}).find("null_b"), std::string::npos);
}

// One channel map with the settings expected for it. Balance is judged by whether its bar is
// sensitive, fade and subwoofer by whether their bars exist at all.
struct MapCase {
    const char* channel_map;
    bool balance_sensitive;
    bool fade;
    bool subwoofer;
};

class SoundPageMaps : public SoundPage, public testing::WithParamInterface<MapCase> {};

TEST_P(SoundPageMaps, OutputSettingsFollowTheChannelMap)
{
    std::string module =
        run_command({"pactl", "load-module", "module-null-sink", "sink_name=tcc_map",
                     std::string("channel_map=") + GetParam().channel_map,
                     "sink_properties=device.description=TccMap"});
    ASSERT_FALSE(module.empty());
    run_command({"pactl", "set-default-sink", "tcc_map"});
    start_page();
    ASSERT_TRUE(wait_until([&] {
        parts_now();
        return parts.balance_bar &&
               list_text(parts.output_device_list).find("*TccMap") != std::string::npos;
    }));
    EXPECT_EQ(gtk_widget_get_sensitive(parts.balance_bar), GetParam().balance_sensitive);
    EXPECT_EQ(parts.fade_bar != nullptr, GetParam().fade);
    EXPECT_EQ(parts.subwoofer_bar != nullptr, GetParam().subwoofer);
    run_command({"pactl", "set-default-sink", "null_a"});
    run_command({"pactl", "unload-module", g_strstrip(module.data())});
}

// Each map adds one step: mono has nothing to balance, a left and right pair enables balance, rear
// channels add fade, and lfe adds the subwoofer. The split literals join into a single map string.
INSTANTIATE_TEST_SUITE_P(Maps, SoundPageMaps,
                         testing::Values(MapCase{"mono", false, false, false},
                                         MapCase{"front-left,front-right", true, false, false},
                                         MapCase{"front-left,front-right,rear-left,rear-right",
                                                 true, true, false},
                                         MapCase{"front-left,front-right,rear-left,rear-right,"
                                                 "front-center,lfe",
                                                 true, true, true}));

// The default output or input announced again, as the server does when
// another default comes and goes: the balance bars made for its channel map
// and the meter's record stream stay.
TEST_F(SoundPage, SameDefaultsAgainKeepTheBarsAndTheMeter)
{
    start_page();
    ASSERT_TRUE(wait_until([&] {
        parts_now();
        return parts.balance_bar && gvc_mixer_dialog_get_monitor(page()) &&
               pa_stream_get_state(static_cast<pa_stream*>(gvc_mixer_dialog_get_monitor(
                   page()))) == PA_STREAM_READY;
    }));
    GWeakRef balance;
    g_weak_ref_init(&balance, parts.balance_bar);
    auto* monitor = static_cast<pa_stream*>(gvc_mixer_dialog_get_monitor(page()));
    pa_stream_ref(monitor);
    g_signal_emit_by_name(control(), "default-sink-changed",
                          gvc_mixer_stream_get_id(gvc_mixer_control_get_default_sink(control())));
    g_signal_emit_by_name(control(), "default-source-changed",
                          gvc_mixer_stream_get_id(gvc_mixer_control_get_default_source(control())));
    spin(0.2);
    g_autoptr(GObject) kept = G_OBJECT(g_weak_ref_get(&balance));
    g_weak_ref_clear(&balance);
    parts_now();
    EXPECT_NE(kept, nullptr);
    EXPECT_EQ(static_cast<gpointer>(parts.balance_bar), static_cast<gpointer>(kept));
    EXPECT_TRUE(gtk_widget_get_sensitive(parts.balance_bar));
    EXPECT_EQ(gvc_mixer_dialog_get_monitor(page()), monitor);
    EXPECT_EQ(pa_stream_get_state(monitor), PA_STREAM_READY);
    pa_stream_unref(monitor);
}

GtkWidget* scale_in(GtkWidget* root)
{
    if (GTK_IS_SCALE(root))
        return root;
    if (!GTK_IS_CONTAINER(root))
        return nullptr;
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(root));
    for (GList* l = children; l; l = l->next)
        if (GtkWidget* found = scale_in(GTK_WIDGET(l->data)))
            return found;
    return nullptr;
}

// What a screen reader reads for a slider at a value.
std::string value_text(GtkWidget* scale, double value)
{
    gtk_range_set_value(GTK_RANGE(scale), value);
    double current = 0;
    g_autofree char* text = nullptr;
    atk_value_get_value_and_text(ATK_VALUE(gtk_widget_get_accessible(scale)), &current, &text);
    return text ? text : "<none>";
}

TEST_F(SoundPage, SlidersGiveTheirValueAsText)
{
    std::string module =
        run_command({"pactl", "load-module", "module-null-sink", "sink_name=tcc_text",
                     "channel_map=front-left,front-right,rear-left,rear-right,front-center,lfe",
                     "sink_properties=device.description=TccText"});
    ASSERT_FALSE(module.empty());
    run_command({"pactl", "set-default-sink", "tcc_text"});
    start_page();
    ASSERT_TRUE(wait_until([&] {
        parts_now();
        return parts.subwoofer_bar &&
               list_text(parts.output_device_list).find("*TccText") != std::string::npos;
    }));
    GtkWidget* volume = gvc_channel_bar_get_scale(GVC_CHANNEL_BAR(parts.output_volume_bar));
    EXPECT_EQ(value_text(volume, 32768), "50 %");
    EXPECT_EQ(value_text(volume, 65536), "100 %");
    GtkWidget* balance = scale_in(parts.balance_bar);
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(value_text(balance, -0.5), "Left 50 %");
    EXPECT_EQ(value_text(balance, 0), "Centre");
    EXPECT_EQ(value_text(balance, 1), "Right 100 %");
    EXPECT_EQ(value_text(scale_in(parts.fade_bar), -1), "Rear 100 %");
    EXPECT_EQ(value_text(scale_in(parts.subwoofer_bar), 65536 / 4.0), "25 %");
    run_command({"pactl", "set-default-sink", "null_a"});
    run_command({"pactl", "unload-module", g_strstrip(module.data())});
}

// The focusable objects of the accessibility tree below `obj`, as a screen
// reader meets them (a list's cells are read with their row).
void collect_focusable(AtkObject* obj, std::vector<AtkObject*>& out)
{
    AtkRole role = atk_object_get_role(obj);
    if (role == ATK_ROLE_TABLE_CELL)
        return;
    g_autoptr(AtkStateSet) states = atk_object_ref_state_set(obj);
    if (atk_state_set_contains_state(states, ATK_STATE_FOCUSABLE) &&
        atk_state_set_contains_state(states, ATK_STATE_VISIBLE))
        out.push_back(obj);
    for (int i = 0; i < atk_object_get_n_accessible_children(obj); i++) {
        AtkObject* child = atk_object_ref_accessible_child(obj, i);
        if (child) {
            collect_focusable(child, out);
            g_object_unref(child);
        }
    }
}

// Checks that each focusable object below `root` has a name that is not its
// value; returns how many there are.
size_t expect_focusables_named(GtkWidget* root)
{
    std::vector<AtkObject*> focusable;
    collect_focusable(gtk_widget_get_accessible(root), focusable);
    for (AtkObject* obj : focusable) {
        const char* name = atk_object_get_name(obj);
        std::string value;
        if (ATK_IS_TEXT(obj)) {
            g_autofree char* text = atk_text_get_text(ATK_TEXT(obj), 0, -1);
            value = text ? text : "";
        }
        if (GTK_IS_ACCESSIBLE(obj) &&
            GTK_IS_COMBO_BOX(gtk_accessible_get_widget(GTK_ACCESSIBLE(obj)))) {
            GtkComboBox* combo = GTK_COMBO_BOX(gtk_accessible_get_widget(GTK_ACCESSIBLE(obj)));
            GtkTreeIter iter;
            if (gtk_combo_box_get_active_iter(combo, &iter)) {
                g_autofree char* text = nullptr;
                gtk_tree_model_get(gtk_combo_box_get_model(combo), &iter, 0, &text, -1);
                value = text ? text : "";
            }
        }
        EXPECT_TRUE(name && *name && value != name) << atk_role_get_name(atk_object_get_role(obj))
                                                    << " named \"" << (name ? name : "") << "\"";
    }
    return focusable.size();
}

// Pixels of a widget's drawing with a clear hue (a highlight in the theme's
// selection colour, not the greys of a trough, slider or marks).
int coloured_pixels(GtkWidget* w)
{
    tcc::test::Drawing drawing = tcc::test::draw_widget(w);
    const unsigned char* data = cairo_image_surface_get_data(drawing.get());
    int stride = cairo_image_surface_get_stride(drawing.get()), count = 0;
    int width = gtk_widget_get_allocated_width(w), height = gtk_widget_get_allocated_height(w);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const unsigned char* p = data + y * stride + x * 4;
            int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
            count += p[3] > 128 && high - low > 60;
        }
    return count;
}

// The page of every notebook above the widget brought forward.
void show_in_window(GtkWidget* w)
{
    for (GtkWidget* child = w; child; child = gtk_widget_get_parent(child))
        if (GtkWidget* parent = gtk_widget_get_parent(child); parent && GTK_IS_NOTEBOOK(parent))
            gtk_notebook_set_current_page(GTK_NOTEBOOK(parent),
                                          gtk_notebook_page_num(GTK_NOTEBOOK(parent), child));
}

bool drawn(GtkWidget* w)
{
    return gtk_widget_get_mapped(w) && gtk_widget_get_allocated_width(w) > 100;
}

// The balance slider's trough shows no highlight, and its rule stays with
// the page's sliders: a slider of the same name elsewhere keeps its own (a
// rule for the whole screen would restyle every widget of every page).
TEST_F(SoundPage, BalanceTroughRuleStaysWithItsSliders)
{
    start_page();
    ASSERT_TRUE(wait_until([&] {
        parts_now();
        return parts.balance_bar != nullptr;
    }));
    GtkWidget* balance = scale_in(parts.balance_bar);
    ASSERT_NE(balance, nullptr);
    show_in_window(balance);
    ASSERT_TRUE(wait_until([&] { return drawn(balance); }));
    ASSERT_TRUE(gtk_widget_is_sensitive(balance));
    // the same slider, at the same size and value, in a window of its own
    GtkWidget* other = gtk_offscreen_window_new();
    GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, -1, 1, 0.5);
    gtk_widget_set_name(scale, "balance-bar-scale");
    gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
    for (double at : {-1.0, 0.0, 1.0})
        gtk_scale_add_mark(GTK_SCALE(scale), at, GTK_POS_BOTTOM, at ? "<small>Mark</small>" : nullptr);
    gtk_widget_set_size_request(scale, gtk_widget_get_allocated_width(balance),
                                gtk_widget_get_allocated_height(balance));
    gtk_range_set_value(GTK_RANGE(scale), gtk_range_get_value(GTK_RANGE(balance)));
    gtk_container_add(GTK_CONTAINER(other), scale);
    gtk_widget_show_all(other);
    ASSERT_TRUE(wait_until([&] { return drawn(scale); }));
    // the highlight is an outline in the selection colour, not filled
    int plain = coloured_pixels(scale), page = coloured_pixels(balance);
    EXPECT_GT(page, 0);
    EXPECT_LT(page, plain);
    gtk_widget_destroy(other);
}

// Every control of every tab that takes the focus says what it is for, and
// not with the value it shows.
TEST_F(SoundPage, EveryFocusableControlHasAName)
{
    start_page();
    Process app("exec pacat -p --client-name=TccNamed </dev/zero");
    ASSERT_TRUE(wait_until([&] { return bar_of("TccNamed") != nullptr; }));
    EXPECT_GT(expect_focusables_named(parts.notebook), 10u);
    // the Mute boxes of the bars are told apart by what they mute
    EXPECT_STREQ(
        accessible_name(gvc_channel_bar_get_mute_button(GVC_CHANNEL_BAR(bar_of("TccNamed")))),
        "Mute TccNamed");
    EXPECT_STREQ(
        accessible_name(gvc_channel_bar_get_mute_button(GVC_CHANNEL_BAR(parts.alert_volume_bar))),
        "Mute Alert volume");
}

// The page fits a 1024x768 screen and, at scale 2, a 1920x1080 one (960x540
// logical pixels) beside the window's navigation and title: every tab, with
// an application playing.
TEST_F(SoundPage, EveryTabFitsASmallScreen)
{
    start_page();
    Process app("exec pacat -p --client-name=TccSmall </dev/zero");
    ASSERT_TRUE(wait_until([&] { return bar_of("TccSmall") != nullptr; }));
    for (int i = 0; i < gtk_notebook_get_n_pages(GTK_NOTEBOOK(parts.notebook)); i++) {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(parts.notebook), i);
        int width = 0, height = 0, natural = 0;
        gtk_widget_get_preferred_width(parts.notebook, &width, &natural);
        gtk_widget_get_preferred_height(parts.notebook, &height, &natural);
        EXPECT_LE(width, 760) << "tab " << i;
        EXPECT_LE(height, 440) << "tab " << i;
    }
}

TEST_F(SoundPage, InputMeterRisesWithSoundOnTheSource)
{
    std::string feed =
        run_command({"pactl", "load-module", "module-null-sink", "sink_name=tcc_feed"});
    std::string mic =
        run_command({"pactl", "load-module", "module-remap-source", "master=tcc_feed.monitor",
                     "source_name=tcc_mic", "source_properties=device.description=TccMic"});
    ASSERT_FALSE(feed.empty());
    ASSERT_FALSE(mic.empty());
    run_command({"pactl", "set-default-source", "tcc_mic"});
    start_page();
    ASSERT_TRUE(wait_until(
        [&] { return list_text(parts.input_device_list).find("*TccMic") != std::string::npos; }));
    ASSERT_TRUE(wait_until([&] { return gvc_mixer_dialog_get_monitor(page()) != nullptr; }));
    GtkAdjustment* peak = gvc_level_bar_get_peak_adjustment(GVC_LEVEL_BAR(parts.level_meter));
    EXPECT_LT(gtk_adjustment_get_value(peak), 0.1);
    {
        Process noise("exec pacat -p -d tcc_feed --format=s16le </dev/urandom");
        EXPECT_TRUE(wait_until([&] { return gtk_adjustment_get_value(peak) > 0.5; }))
            << gtk_adjustment_get_value(peak);
    }
    run_command({"pactl", "set-default-source", "null_in"});
    ASSERT_TRUE(wait_until([&] {
        return list_text(parts.input_device_list).find("*Null Input") != std::string::npos;
    }));
    run_command({"pactl", "unload-module", g_strstrip(mic.data())});
    run_command({"pactl", "unload-module", g_strstrip(feed.data())});
}

TEST_F(SoundPage, ApplicationMovedThroughItsOutputChooser)
{
    start_page();
    Process app("exec pacat -p --client-name=TccMove </dev/zero");
    ASSERT_TRUE(wait_until([&] { return bar_of("TccMove") != nullptr; }));
    GvcMixerStream* stream = application("TccMove");
    GtkWidget* chooser =
        gvc_mixer_dialog_get_output_chooser(page(), gvc_mixer_stream_get_id(stream));
    ASSERT_NE(chooser, nullptr);
    EXPECT_STREQ(accessible_name(chooser), "Output of TccMove");
    EXPECT_EQ(std::string(gtk_combo_box_get_active_id(GTK_COMBO_BOX(chooser))),
              sink_index("null_a"));
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(chooser), sink_index("null_b").c_str());
    ASSERT_TRUE(wait_until([&] {
        return sink_input_block("TccMove").find("Sink: " + sink_index("null_b") + "\n") !=
               std::string::npos;
    }));
    // a move made elsewhere shows in the chooser
    std::string block = sink_input_block("TccMove");
    std::string index = block.substr(12, block.find('\n') - 12);
    bool moved = false;
    run_command({"pactl", "move-sink-input", index, "null_a"}, &moved);
    ASSERT_TRUE(moved) << index;
    ASSERT_TRUE(wait_until([&] {
        const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(chooser));
        return id && sink_index("null_a") == id;
    })) << sink_input_block("TccMove")
        << " chooser: " << (gtk_combo_box_get_active_id(GTK_COMBO_BOX(chooser)) ?: "none")
        << " sink-index " << gvc_mixer_sink_input_get_sink_index(GVC_MIXER_SINK_INPUT(stream));
}

int min_width(GtkWidget* w)
{
    int min = 0, natural = 0;
    gtk_widget_get_preferred_width(w, &min, &natural);
    return min;
}

// A device name of 80 characters neither widens the page (on any tab: the
// notebook is as wide as its widest tab) nor pushes the output volume's Mute
// box out of the window.
TEST_F(SoundPage, LongDeviceNameKeepsThePageInTheWindow)
{
    start_page();
    Process app("exec pacat -p --client-name=TccLong </dev/zero");
    ASSERT_TRUE(wait_until([&] { return bar_of("TccLong") != nullptr; }));
    int before = min_width(parts.notebook);
    std::string name;
    for (int i = 0; i < 80; i++)
        name += "长";
    std::string module =
        run_command({"pactl", "load-module", "module-null-sink", "sink_name=tcc_long",
                     "sink_properties=device.description=" + name});
    ASSERT_TRUE(wait_until(
        [&] { return list_text(parts.output_device_list).find(name) != std::string::npos; }));
    GvcMixerStream* stream = application("TccLong");
    GtkWidget* chooser =
        gvc_mixer_dialog_get_output_chooser(page(), gvc_mixer_stream_get_id(stream));
    ASSERT_NE(chooser, nullptr);
    EXPECT_LE(min_width(parts.notebook), before);
    int chooser_min = 0, chooser_natural = 0;
    gtk_widget_get_preferred_width(chooser, &chooser_min, &chooser_natural);
    EXPECT_LE(chooser_natural, 320);

    // the window shows the sound page
    GtkWidget* viewport = tcc::builder_widget(builder, "volume_control_viewport");
    auto* home_or_pages = GTK_NOTEBOOK(tcc::builder_widget(builder, "notebook1"));
    auto* pages = GTK_NOTEBOOK(tcc::builder_widget(builder, "notebook2"));
    ASSERT_TRUE(home_or_pages && pages);
    gtk_notebook_set_current_page(home_or_pages, 1);
    for (int i = 0; i < gtk_notebook_get_n_pages(pages); i++) {
        GtkWidget* child = gtk_notebook_get_nth_page(pages, i);
        if (gtk_widget_is_ancestor(viewport, child)) {
            gtk_widget_show(child);
            gtk_notebook_set_current_page(pages, i);
        }
    }
    gtk_window_resize(GTK_WINDOW(window), 1024, 700);
    GtkWidget* mute = gvc_channel_bar_get_mute_button(GVC_CHANNEL_BAR(parts.output_volume_bar));
    int x = 0, y = 0;
    ASSERT_TRUE(wait_until(
        [&] { return gtk_widget_translate_coordinates(mute, window, 0, 0, &x, &y) && x > 0; }));
    EXPECT_TRUE(gtk_widget_get_visible(mute));
    EXPECT_LE(x + gtk_widget_get_allocated_width(mute), gtk_widget_get_allocated_width(window));
    run_command({"pactl", "unload-module", g_strstrip(module.data())});
}

TEST_F(SoundPage, RebuildsFromTheNewServerAfterARestart)
{
    start_page();
    Process app("exec pacat -p --client-name=TccBefore </dev/zero");
    ASSERT_TRUE(wait_until([&] { return bar_of("TccBefore") != nullptr; }));
    app.stop();
    pulse_control("kill");
    // the old rows go when the control reconnects
    ASSERT_TRUE(wait_until([&] { return rows(parts.output_device_list) == 0; }, 15));
    EXPECT_FALSE(gtk_widget_get_sensitive(parts.output_volume_bar));
    pulse_control("start");
    ASSERT_TRUE(wait_until(
        [&] { return list_text(parts.output_device_list) == "*Null Output A;Null Output B;"; },
        30));
    // The sources are announced after the sinks.
    EXPECT_TRUE(wait_until([&] { return list_text(parts.input_device_list) == "*Null Input;"; }))
        << list_text(parts.input_device_list);
    EXPECT_TRUE(gtk_widget_get_sensitive(parts.output_volume_bar));
    EXPECT_EQ(gvc_mixer_dialog_get_application_count(page()), 0u);
    Process after("exec pacat -p --client-name=TccAfter </dev/zero");
    ASSERT_TRUE(wait_until([&] { return bar_of("TccAfter") != nullptr; }));
}

// -- hardware tab: a headset on the BlueZ stand-in (tarvo-session --bluez) ---------

namespace {

std::string headset(const char* command)
{
    bool ok = false;
    std::string out =
        run_command({tcc::test::source_root() + "/tests/harness/bluez-headset", command}, &ok);
    EXPECT_TRUE(ok) << "bluez-headset " << command;
    return out;
}

std::string card_rows(GtkWidget* list)
{
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
    GtkTreeIter iter;
    std::string out;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* name = nullptr;
        g_autofree char* status = nullptr;
        g_autofree char* profile = nullptr;
        gboolean sensitive;
        gtk_tree_model_get(model, &iter, 2, &name, 3, &status, 4, &profile, 6, &sensitive, -1);
        out += std::string(name ? name : "") + "|" + (status ? status : "") + "|" +
               (profile ? profile : "") + (sensitive ? "" : "|grey") + ";";
    }
    return out;
}

}  // namespace

class Hardware : public SoundPage {
protected:
    void SetUp() override
    {
        headset("add");
        ASSERT_TRUE(wait_until(
            [] {
                return run_command({"pactl", "list", "short", "cards"}).find("bluez_card") !=
                       std::string::npos;
            },
            20));
        start_page();
        ASSERT_TRUE(wait_until([&] { return rows(parts.card_list) == 1; }));
    }
    void TearDown() override
    {
        run_command({tcc::test::source_root() + "/tests/harness/bluez-headset", "remove"});
        poll_until([] {
            return run_command({"pactl", "list", "short", "cards"}).find("bluez_card") ==
                   std::string::npos;
        });
        SoundPage::TearDown();
    }
    GtkWidget* chooser()
    {
        parts_now();
        return parts.profile_chooser;
    }
    GtkWidget* test_button() { return gvc_combo_box_get_button(GVC_COMBO_BOX(chooser())); }
};

TEST_F(Hardware, FirstCardSelectedAtOnceWithItsChooser)
{
    EXPECT_EQ(card_rows(parts.card_list), "Tarvo Headset|1 Output|a2dp_sink;");
    ASSERT_NE(chooser(), nullptr);
    expect_focusables_named(parts.hardware_page);
    GtkWidget* combo = gvc_combo_box_get_combo(GVC_COMBO_BOX(chooser()));
    GtkTreeIter active;
    ASSERT_TRUE(gtk_combo_box_get_active_iter(GTK_COMBO_BOX(combo), &active));
    g_autofree char* profile = nullptr;
    gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), &active, 0, &profile, -1);
    EXPECT_STREQ(profile, "a2dp_sink");
    EXPECT_STREQ(accessible_name(combo), "Profiles:");
    EXPECT_TRUE(gtk_widget_get_visible(test_button()));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(test_button())), "Test Speakers");
}

TEST_F(Hardware, ProfileChosenReachesTheServerAndTheRowFollows)
{
    GtkWidget* combo = gvc_combo_box_get_combo(GVC_COMBO_BOX(chooser()));
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);  // "off" sorts first
    ASSERT_TRUE(wait_until([] {
        return run_command({"pactl", "list", "cards"}).find("Active Profile: off") !=
               std::string::npos;
    }));
    ASSERT_TRUE(wait_until(
        [&] { return card_rows(parts.card_list) == "Tarvo Headset|Disabled|off|grey;"; }));
    EXPECT_FALSE(gtk_widget_get_visible(test_button()));
    run_command({"pactl", "set-card-profile", "bluez_card.11_22_33_44_55_66", "a2dp_sink"});
    ASSERT_TRUE(wait_until(
        [&] { return card_rows(parts.card_list) == "Tarvo Headset|1 Output|a2dp_sink;"; }));
    EXPECT_TRUE(gtk_widget_get_visible(test_button()));
}

TEST_F(Hardware, RemovedCardTakesItsRowAndChooser)
{
    headset("remove");
    ASSERT_TRUE(wait_until([&] { return rows(parts.card_list) == 0; }));
    EXPECT_EQ(chooser(), nullptr);
}

TEST_F(Hardware, SpeakerTestPlaysEachSideOnItsOwnChannel)
{
    ASSERT_TRUE(wait_until([&] {
        g_autoptr(GSList) sinks = gvc_mixer_control_get_sinks(control());
        for (GSList* l = sinks; l; l = l->next)
            if (g_str_has_prefix(gvc_mixer_stream_get_name(GVC_MIXER_STREAM(l->data)),
                                 "bluez_sink"))
                return true;
        return false;
    }));
    // the speaker test's own debug lines, as a user with debugging on sees them
    gvc_log_set_debug(TRUE);
    gtk_button_clicked(GTK_BUTTON(test_button()));
    gvc_log_set_debug(FALSE);
    EXPECT_FALSE(logged("XXX", Match::Contains, kAllLevels));
    auto* window = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(page()), "speaker-test"));
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Speaker Testing for Tarvo Headset");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(window)));
    GvcSpeakerTest* test = nullptr;
    g_autoptr(GList) children =
        gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(window))));
    for (GList* l = children; l; l = l->next)
        if (GVC_IS_SPEAKER_TEST(l->data))
            test = GVC_SPEAKER_TEST(l->data);
    ASSERT_NE(test, nullptr);
    EXPECT_STREQ(gvc_speaker_test_get_device(test), "bluez_sink.11_22_33_44_55_66.a2dp_sink");
    expect_focusables_named(window);
    for (auto [position, shown] : std::vector<std::pair<pa_channel_position_t, bool>>{
             {PA_CHANNEL_POSITION_FRONT_LEFT, true},
             {PA_CHANNEL_POSITION_FRONT_RIGHT, true},
             {PA_CHANNEL_POSITION_FRONT_CENTER, false},
             {PA_CHANNEL_POSITION_MONO, false},
             {PA_CHANNEL_POSITION_LFE, false},
             {PA_CHANNEL_POSITION_REAR_LEFT, false}})
        EXPECT_EQ(gtk_widget_get_visible(gvc_speaker_test_get_control(test, position)), shown)
            << pa_channel_position_to_string(position);

    for (auto [position, left_loud] : std::vector<std::pair<pa_channel_position_t, bool>>{
             {PA_CHANNEL_POSITION_FRONT_LEFT, true}, {PA_CHANNEL_POSITION_FRONT_RIGHT, false}}) {
        tcc::test::MonitorRecording rec("bluez_sink.11_22_33_44_55_66.a2dp_sink.monitor");
        spin(0.5);
        GtkWidget* button =
            gvc_speaker_test_get_button(gvc_speaker_test_get_control(test, position));
        const char* side = pa_channel_position_to_pretty_string(position);
        EXPECT_EQ(std::string(accessible_name(button)), std::string("Test ") + side);
        gtk_button_clicked(GTK_BUTTON(button));
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(button)), "Stop");
        EXPECT_EQ(std::string(accessible_name(button)), std::string("Stop testing ") + side);
        // the sound ends by itself and the control returns to "Test"
        ASSERT_TRUE(wait_until(
            [&] { return g_strcmp0(gtk_button_get_label(GTK_BUTTON(button)), "Test") == 0; }, 15));
        spin(0.3);
        rec.stop();
        auto [left, right] = rec.channel_peaks();
        int loud = left_loud ? left : right, quiet = left_loud ? right : left;
        EXPECT_GT(loud, 1000) << pa_channel_position_to_string(position);
        EXPECT_LT(quiet, 50) << pa_channel_position_to_string(position);
    }
    // "Stop" silences at once and returns the control to "Test"
    GtkWidget* button = gvc_speaker_test_get_button(
        gvc_speaker_test_get_control(test, PA_CHANNEL_POSITION_FRONT_LEFT));
    gtk_button_clicked(GTK_BUTTON(button));
    gtk_button_clicked(GTK_BUTTON(button));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(button)), "Test");
    spin(0.5);
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(button)), "Test");
    gtk_widget_destroy(window);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    gtk_init(&argc, &argv);
    // debug lines too: the speaker test's are looked at
    tcc::test::install_log_capture({.debug = true});
    return RUN_ALL_TESTS();
}
