#include "gvc-speaker-test.h"

#include "gvc-speaker-test-private.h"
#include <canberra.h>
#include <glib/gi18n-lib.h>

#include "gvc-mixer-stream.h"
#include "sound-logic.h"

// GObject property ids start at 1, so PROP_0 only takes up the unused slot 0.
enum { PROP_0, PROP_CARD, PROP_CONTROL, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(GvcSpeakerTest, gvc_speaker_test, GTK_TYPE_GRID)

using Position = GvcSpeakerPosition;

namespace {

const Position* find_position(pa_channel_position_t p)
{
    return gvc_speaker_position_find(p);
}

void update_control(GtkWidget* box)
{
    gboolean playing = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(box), "playing"));
    auto p = (pa_channel_position_t)GPOINTER_TO_INT(g_object_get_data(G_OBJECT(box), "position"));
    auto* button = GTK_WIDGET(g_object_get_data(G_OBJECT(box), "button"));
    auto* image = GTK_WIDGET(g_object_get_data(G_OBJECT(box), "image"));
    gtk_button_set_label(GTK_BUTTON(button), playing ? _("Stop") : _("Test"));
    // the name says what a press does now
    auto* name = static_cast<const char*>(g_object_get_data(G_OBJECT(box), "name"));
    g_autofree char* accessible =
        g_strdup_printf(playing ? _("Stop testing %s") : _("Test %s"), name ? name : "");
    atk_object_set_name(gtk_widget_get_accessible(button), accessible);
    const Position* pos = find_position(p);
    g_autofree char* icon = nullptr;
    if (pos && pos->icon)
        icon = playing ? g_strdup_printf("%s-testing", pos->icon) : g_strdup(pos->icon);
    else
        icon = g_strdup("audio-volume-medium");
    gtk_image_set_from_icon_name(GTK_IMAGE(image), icon, GTK_ICON_SIZE_DIALOG);
}

gboolean idle_control(gpointer data)
{
    auto* box = GTK_WIDGET(data);
    g_object_set_data(G_OBJECT(box), "playing", GINT_TO_POINTER(FALSE));
    update_control(box);
    g_object_unref(box);
    return G_SOURCE_REMOVE;
}

// Called from libcanberra's own thread: only schedules the change.
void on_finish(ca_context*, uint32_t, int error, void* userdata)
{
    auto* box = GTK_WIDGET(userdata);
    if (error == CA_ERROR_CANCELED) {
        // stopped on purpose: the controls stay as they are
        g_idle_add(
            [](gpointer d) -> gboolean {
                g_object_unref(d);
                return G_SOURCE_REMOVE;
            },
            box);
        return;
    }
    g_idle_add(idle_control, box);
}

int play(GtkWidget* box, ca_context* canberra, const char* event)
{
    auto p = (pa_channel_position_t)GPOINTER_TO_INT(g_object_get_data(G_OBJECT(box), "position"));
    auto* label = GTK_LABEL(g_object_get_data(G_OBJECT(box), "label"));
    ca_proplist* proplist;
    ca_proplist_create(&proplist);
    ca_proplist_sets(proplist, CA_PROP_MEDIA_ROLE, "test");
    ca_proplist_sets(proplist, CA_PROP_MEDIA_NAME, gtk_label_get_text(label));
    ca_proplist_sets(proplist, CA_PROP_CANBERRA_FORCE_CHANNEL, pa_channel_position_to_string(p));
    ca_proplist_sets(proplist, CA_PROP_CANBERRA_ENABLE, "1");
    ca_proplist_sets(proplist, CA_PROP_EVENT_ID, event);
    g_object_ref(box);
    int res = ca_context_play_full(canberra, 1, proplist, on_finish, box);
    if (res < 0)
        g_object_unref(box);
    ca_proplist_destroy(proplist);
    return res;
}

void on_test_clicked(GtkButton*, GtkWidget* box)
{
    auto* canberra = static_cast<ca_context*>(g_object_get_data(G_OBJECT(box), "canberra"));
    ca_context_cancel(canberra, 1);
    gboolean playing = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(box), "playing"));
    if (playing) {
        playing = FALSE;
    } else {
        auto p =
            (pa_channel_position_t)GPOINTER_TO_INT(g_object_get_data(G_OBJECT(box), "position"));
        const Position* pos = find_position(p);
        const char* first = pos && pos->event ? pos->event : "audio-test-signal";
        playing = play(box, canberra, first) >= 0 ||
                  (g_strcmp0(first, "audio-test-signal") != 0 &&
                   play(box, canberra, "audio-test-signal") >= 0) ||
                  play(box, canberra, "bell-window-system") >= 0;
    }
    g_object_set_data(G_OBJECT(box), "playing", GINT_TO_POINTER(playing));
    update_control(box);
}

GtkWidget* create_control(GvcSpeakerTest* test, const Position& pos)
{
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    GtkWidget* image = gtk_image_new_from_icon_name(pos.icon ? pos.icon : "audio-volume-medium",
                                                    GTK_ICON_SIZE_DIALOG);
    const char* name = pos.position == PA_CHANNEL_POSITION_LFE
                           ? _("Subwoofer")
                           : pa_channel_position_to_pretty_string(pos.position);
    GtkWidget* label = gtk_label_new(name);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    GtkWidget* button = gtk_button_new_with_label(_("Test"));
    gtk_box_pack_start(GTK_BOX(row), button, TRUE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(box), "playing", GINT_TO_POINTER(FALSE));
    g_object_set_data(G_OBJECT(box), "position", GINT_TO_POINTER(pos.position));
    g_object_set_data_full(G_OBJECT(box), "name", g_strdup(name), g_free);
    g_object_set_data(G_OBJECT(box), "canberra", test->canberra);
    // kept alive with the box: a sound may end after the window closed
    g_object_set_data_full(G_OBJECT(box), "button", g_object_ref(button), g_object_unref);
    g_object_set_data_full(G_OBJECT(box), "image", g_object_ref(image), g_object_unref);
    g_object_set_data_full(G_OBJECT(box), "label", g_object_ref(label), g_object_unref);
    g_signal_connect(button, "clicked", G_CALLBACK(on_test_clicked), box);
    update_control(box);
    gtk_widget_show_all(box);
    gtk_widget_set_no_show_all(box, TRUE);
    return box;
}

void update_channel_map(GvcSpeakerTest* test)
{
    if (gvc_mixer_card_get_index(test->card) == PA_INVALID_INDEX) {
        g_critical("map != NULL");
        return;
    }
    GvcMixerStream* sink = nullptr;
    g_autoptr(GSList) sinks = gvc_mixer_control_get_sinks(test->control);
    for (GSList* l = sinks; l; l = l->next)
        if (gvc_mixer_stream_get_card_index(GVC_MIXER_STREAM(l->data)) ==
            (gint64)gvc_mixer_card_get_index(test->card)) {
            sink = GVC_MIXER_STREAM(l->data);
            break;
        }
    GvcChannelMap* map = sink ? gvc_mixer_stream_get_channel_map(sink) : nullptr;
    if (sink) {
        g_free(test->device);
        test->device = g_strdup(gvc_mixer_stream_get_name(sink));
        ca_context_change_device(test->canberra, test->device);
    }
    size_t count;
    const Position* positions = gvc_speaker_positions(&count);
    for (size_t i = 0; i < count; i++) {
        GtkWidget* w = test->channel_controls[positions[i].position];
        if (w)
            gtk_widget_set_visible(w, gvc_speaker_position_shown(map, positions[i].position));
    }
}

}  // namespace

static void gvc_speaker_test_set_property(GObject* object, guint prop_id, const GValue* value,
                                          GParamSpec* pspec)
{
    auto* test = GVC_SPEAKER_TEST(object);
    switch (prop_id) {
    case PROP_CARD:
        g_clear_object(&test->card);
        test->card = GVC_MIXER_CARD(g_value_dup_object(value));
        if (test->card && test->control)
            update_channel_map(test);
        break;
    case PROP_CONTROL:
        g_clear_object(&test->control);
        test->control = GVC_MIXER_CONTROL(g_value_dup_object(value));
        if (test->card && test->control)
            update_channel_map(test);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_speaker_test_get_property(GObject* object, guint prop_id, GValue* value,
                                          GParamSpec* pspec)
{
    auto* test = GVC_SPEAKER_TEST(object);
    switch (prop_id) {
    case PROP_CARD:
        g_value_set_object(value, test->card);
        break;
    case PROP_CONTROL:
        g_value_set_object(value, test->control);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_speaker_test_dispose(GObject* object)
{
    auto* test = GVC_SPEAKER_TEST(object);
    g_clear_object(&test->card);
    g_clear_object(&test->control);
    if (test->canberra) {
        ca_context_destroy(test->canberra);  // stops its sounds
        test->canberra = nullptr;
    }
    G_OBJECT_CLASS(gvc_speaker_test_parent_class)->dispose(object);
}

static void gvc_speaker_test_finalize(GObject* object)
{
    g_free(GVC_SPEAKER_TEST(object)->device);
    G_OBJECT_CLASS(gvc_speaker_test_parent_class)->finalize(object);
}

static void gvc_speaker_test_class_init(GvcSpeakerTestClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->set_property = gvc_speaker_test_set_property;
    object_class->get_property = gvc_speaker_test_get_property;
    object_class->dispose = gvc_speaker_test_dispose;
    object_class->finalize = gvc_speaker_test_finalize;
    props[PROP_CARD] = g_param_spec_object(
        "card", "card", "The card under test", GVC_TYPE_MIXER_CARD,
        (GParamFlags)(G_PARAM_READWRITE | G_PARAM_CONSTRUCT | G_PARAM_STATIC_STRINGS));
    props[PROP_CONTROL] = g_param_spec_object(
        "control", "control", "The mixer control", GVC_TYPE_MIXER_CONTROL,
        (GParamFlags)(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(object_class, N_PROPS, props);
}

static void gvc_speaker_test_init(GvcSpeakerTest* test)
{
    ca_context_create(&test->canberra);
    ca_context_set_driver(test->canberra, "pulse");
    ca_context_change_props(test->canberra, CA_PROP_APPLICATION_ID, "org.mate.VolumeControl",
                            nullptr);
    gtk_grid_set_row_homogeneous(GTK_GRID(test), TRUE);
    gtk_grid_set_column_homogeneous(GTK_GRID(test), TRUE);
    gtk_grid_set_row_spacing(GTK_GRID(test), 12);
    gtk_grid_set_column_spacing(GTK_GRID(test), 12);
    gtk_container_set_border_width(GTK_CONTAINER(test), 12);
    size_t count;
    const Position* positions = gvc_speaker_positions(&count);
    for (size_t i = 0; i < count; i++) {
        const Position& pos = positions[i];
        GtkWidget* control = create_control(test, pos);
        gtk_widget_set_halign(control, GTK_ALIGN_CENTER);
        gtk_widget_set_valign(control, GTK_ALIGN_CENTER);
        gtk_widget_set_hexpand(control, TRUE);
        gtk_widget_set_vexpand(control, TRUE);
        test->channel_controls[pos.position] = control;
        gtk_grid_attach(GTK_GRID(test), control, pos.column, pos.row, 1, 1);
    }
    GtkWidget* face = gtk_image_new_from_icon_name("face-smile", GTK_ICON_SIZE_DIALOG);
    gtk_grid_attach(GTK_GRID(test), face, 2, 1, 1, 1);
    gtk_widget_show(face);
}

GtkWidget* gvc_speaker_test_new(GvcMixerControl* control, GvcMixerCard* card)
{
    g_return_val_if_fail(card != nullptr, nullptr);
    g_return_val_if_fail(control != nullptr, nullptr);
    return GTK_WIDGET(
        g_object_new(GVC_TYPE_SPEAKER_TEST, "card", card, "control", control, nullptr));
}
