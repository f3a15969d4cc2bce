#include "gvc-mixer-control.h"

#include <glib/gi18n-lib.h>
#include <pulse/ext-stream-restore.h>
#include <pulse/glib-mainloop.h>

#include <cstring>

#include "gvc-channel-map.h"
#include "gvc-mixer-card-private.h"
#include "gvc-mixer-control-private.h"
#include "gvc-mixer-event-role.h"
#include "gvc-mixer-sink-input.h"
#include "gvc-mixer-sink.h"
#include "gvc-mixer-source-output.h"
#include "gvc-mixer-source.h"
#include "gvc-mixer-stream-private.h"

// Key under which the stream-restore extension stores the volume, mute and device of playback
// streams with the media role "event".
#define EVENT_ROLE_ENTRY "sink-input-by-media-role:event"
#define RECONNECT_SECONDS 5

struct _GvcMixerControl {
    GObject parent_instance;

    // Must outlive the context, which runs on the API table this loop hands out; dispose frees
    // them in that order.
    pa_glib_mainloop* pa_mainloop;
    // Belongs to pa_mainloop and is not freed on its own; it is reset to null once the loop is
    // gone.
    pa_mainloop_api* pa_api;
    pa_context* context;
    // Replies still awaited before "ready" is emitted; dec_outstanding() counts it down and stops
    // at zero.
    int n_outstanding;
    // Source id of the pending reconnect timer, 0 when none is scheduled.
    guint reconnect_id;
    char* name;

    // The id below has a meaning only while this flag is set; the same pairing is used for the
    // default source and the event role.
    gboolean default_sink_is_set;
    guint default_sink_id;
    // The name as the server last reported it. It may name a sink that is not in the mirror yet,
    // and gvc_mixer_control_update_sink() compares each arriving sink with it.
    char* default_sink_name;
    gboolean default_source_is_set;
    guint default_source_id;
    char* default_source_name;

    // The event role is a stream made from a stream-restore entry, not from a server object, so it
    // has no server index and is found through this id alone.
    gboolean event_sink_input_is_set;
    guint event_sink_input_id;

    // Keyed by stream id and holding a reference to each stream of each kind, the event role
    // included. The tables by kind below are keyed by server index, which is unique within one
    // kind only: sink 3 and source 3 can exist together.
    GHashTable* all_streams;
    GHashTable* sinks;
    GHashTable* sources;
    GHashTable* sink_inputs;
    GHashTable* source_outputs;
    // Maps a client index to an owned copy of the client's name, which set_application_fields()
    // uses to name streams.
    GHashTable* clients;
    GHashTable* cards;

    // Weak pointer to the output last chosen in gvc_mixer_control_set_default_sink(). It holds no
    // reference and turns null if the stream is finalized while the stored entries are still being
    // read.
    GvcMixerStream* new_default_stream;
};

// GObject property ids start at 1, so 0 is kept as a placeholder.
enum { PROP_0, PROP_NAME, N_PROPS };
static GParamSpec* props[N_PROPS];

// The order from STREAM_ADDED on must match the name array in gvc_mixer_control_class_init(),
// which registers those signals by offset.
enum {
    CONNECTING,
    READY,
    STREAM_ADDED,
    STREAM_REMOVED,
    CARD_ADDED,
    CARD_REMOVED,
    DEFAULT_SINK_CHANGED,
    DEFAULT_SOURCE_CHANGED,
    LAST_SIGNAL,
};
static guint signals[LAST_SIGNAL];

G_DEFINE_TYPE(GvcMixerControl, gvc_mixer_control, G_TYPE_OBJECT)

#define KEY(n) GUINT_TO_POINTER((guint)(n))

// -- log filter ---------------------------------------------------------------

namespace {

GLogLevelFlags log_levels = (GLogLevelFlags)(G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL |
                                             G_LOG_LEVEL_WARNING | G_LOG_LEVEL_DEBUG);

void gvc_log_default_handler(const gchar* domain, GLogLevelFlags level, const gchar* message,
                             gpointer data)
{
    if ((level & log_levels) == 0)
        return;
    g_log_default_handler(domain, level, message, data);
}

}  // namespace

void gvc_log_init(void)
{
    g_log_set_default_handler(gvc_log_default_handler, nullptr);
}

void gvc_log_set_debug(gboolean enabled)
{
    if (enabled) {
        log_levels = (GLogLevelFlags)(log_levels | G_LOG_LEVEL_DEBUG);
        g_debug("Enabling debugging");
    } else {
        log_levels = (GLogLevelFlags)(log_levels & ~G_LOG_LEVEL_DEBUG);
    }
}

// -- mirror -----------------------------------------------------------------

namespace {

void dec_outstanding(GvcMixerControl* control)
{
    if (control->n_outstanding <= 0)
        return;
    if (--control->n_outstanding == 0)
        g_signal_emit(control, signals[READY], 0);
}

void set_default_sink(GvcMixerControl* control, GvcMixerStream* stream)
{
    if (stream == nullptr) {
        if (!control->default_sink_is_set)
            return;
        control->default_sink_is_set = FALSE;
        control->default_sink_id = 0;
        g_signal_emit(control, signals[DEFAULT_SINK_CHANGED], 0, (guint)PA_INVALID_INDEX);
        return;
    }
    guint id = gvc_mixer_stream_get_id(stream);
    if (control->default_sink_is_set && id == control->default_sink_id)
        return;
    control->default_sink_is_set = TRUE;
    control->default_sink_id = id;
    g_signal_emit(control, signals[DEFAULT_SINK_CHANGED], 0, id);
}

void set_default_source(GvcMixerControl* control, GvcMixerStream* stream)
{
    if (stream == nullptr) {
        if (!control->default_source_is_set)
            return;
        control->default_source_is_set = FALSE;
        control->default_source_id = 0;
        g_signal_emit(control, signals[DEFAULT_SOURCE_CHANGED], 0, (guint)PA_INVALID_INDEX);
        return;
    }
    guint id = gvc_mixer_stream_get_id(stream);
    if (control->default_source_is_set && id == control->default_source_id)
        return;
    control->default_source_is_set = TRUE;
    control->default_source_id = id;
    g_signal_emit(control, signals[DEFAULT_SOURCE_CHANGED], 0, id);
}

// The device of the given kind whose server name is "name".
GvcMixerStream* find_device_by_name(GHashTable* table, const char* name)
{
    GHashTableIter iter;
    gpointer value;
    g_hash_table_iter_init(&iter, table);
    while (g_hash_table_iter_next(&iter, nullptr, &value)) {
        const char* stream_name = gvc_mixer_stream_get_name(GVC_MIXER_STREAM(value));
        if (stream_name && strcmp(stream_name, name) == 0)
            return GVC_MIXER_STREAM(value);
    }
    return nullptr;
}

void add_stream(GvcMixerControl* control, GHashTable* table, guint index, GvcMixerStream* stream)
{
    if (table)
        g_hash_table_insert(table, KEY(index), g_object_ref(stream));
    guint id = gvc_mixer_stream_get_id(stream);
    g_hash_table_insert(control->all_streams, KEY(id), g_object_ref(stream));
    g_signal_emit(control, signals[STREAM_ADDED], 0, id);
}

// Takes the stream out of all_streams and announces it; the caller takes it
// out of its kind's table.  The stream keeps no pointer to the connection.
void remove_stream(GvcMixerControl* control, GvcMixerStream* stream)
{
    g_object_ref(stream);
    guint id = gvc_mixer_stream_get_id(stream);
    if (control->default_sink_is_set && id == control->default_sink_id)
        set_default_sink(control, nullptr);
    else if (control->default_source_is_set && id == control->default_source_id)
        set_default_source(control, nullptr);
    if (control->event_sink_input_is_set && id == control->event_sink_input_id) {
        control->event_sink_input_is_set = FALSE;
        control->event_sink_input_id = 0;
    }
    g_hash_table_remove(control->all_streams, KEY(id));
    g_signal_emit(control, signals[STREAM_REMOVED], 0, id);
    gvc_mixer_stream_set_pa_context(stream, nullptr);
    g_object_unref(stream);
}

void remove_stream_of(GvcMixerControl* control, GHashTable* table, guint index)
{
    auto* stream = GVC_MIXER_STREAM(g_hash_table_lookup(table, KEY(index)));
    if (stream == nullptr)
        return;
    g_object_ref(stream);
    g_hash_table_remove(table, KEY(index));
    remove_stream(control, stream);
    g_object_unref(stream);
}

void remove_all_of(GvcMixerControl* control, GHashTable* table)
{
    g_autoptr(GList) keys = g_hash_table_get_keys(table);
    for (GList* l = keys; l; l = l->next)
        remove_stream_of(control, table, GPOINTER_TO_UINT(l->data));
}

}  // namespace

void gvc_mixer_control_remove_card(GvcMixerControl* control, guint index)
{
    g_return_if_fail(GVC_IS_MIXER_CONTROL(control));
    auto* card = GVC_MIXER_CARD(g_hash_table_lookup(control->cards, KEY(index)));
    if (card == nullptr)
        return;
    g_object_ref(card);
    g_hash_table_remove(control->cards, KEY(index));
    g_signal_emit(control, signals[CARD_REMOVED], 0, index);
    gvc_mixer_card_set_pa_context(card, nullptr);
    g_object_unref(card);
}

namespace {

// Removes everything the connection reported, before it is released.
void forget_connection(GvcMixerControl* control)
{
    remove_all_of(control, control->sinks);
    remove_all_of(control, control->sources);
    remove_all_of(control, control->sink_inputs);
    remove_all_of(control, control->source_outputs);
    g_hash_table_remove_all(control->clients);
    {
        g_autoptr(GList) keys = g_hash_table_get_keys(control->cards);
        for (GList* l = keys; l; l = l->next)
            gvc_mixer_control_remove_card(control, GPOINTER_TO_UINT(l->data));
    }
    if (control->event_sink_input_is_set) {
        auto* role = GVC_MIXER_STREAM(
            g_hash_table_lookup(control->all_streams, KEY(control->event_sink_input_id)));
        if (role)
            remove_stream(control, role);
        control->event_sink_input_is_set = FALSE;
        control->event_sink_input_id = 0;
    }
}

}  // namespace

void gvc_mixer_control_update_server(GvcMixerControl* control, const pa_server_info* info)
{
    g_return_if_fail(GVC_IS_MIXER_CONTROL(control));
    if (info == nullptr) {
        g_warning("Server info callback failure");
        return;
    }
    if (info->default_source_name) {
        g_free(control->default_source_name);
        control->default_source_name = g_strdup(info->default_source_name);
        set_default_source(control,
                           find_device_by_name(control->sources, info->default_source_name));
    }
    if (info->default_sink_name) {
        g_free(control->default_sink_name);
        control->default_sink_name = g_strdup(info->default_sink_name);
        set_default_sink(control, find_device_by_name(control->sinks, info->default_sink_name));
    }
    dec_outstanding(control);
}

void gvc_mixer_control_update_client(GvcMixerControl* control, const pa_client_info* info)
{
    g_return_if_fail(GVC_IS_MIXER_CONTROL(control));
    g_hash_table_insert(control->clients, KEY(info->index), g_strdup(info->name));
}

namespace {

// The properties an output and an input take from the server's report.
template <typename Info>
void set_device_properties(GvcMixerStream* stream, const Info* info, const char* icon,
                           bool can_decibel)
{
    gvc_mixer_stream_set_name(stream, info->name);
    gvc_mixer_stream_set_card_index(stream, info->card);
    gvc_mixer_stream_set_description(stream, info->description);
    gvc_mixer_stream_set_icon_name(stream, icon);
    // One number stands for all channels, the loudest: a left channel at 30000 and a right one at
    // 50000 give 50000.
    gvc_mixer_stream_set_volume(stream, pa_cvolume_max(&info->volume));
    gvc_mixer_stream_set_is_muted(stream, info->mute);
    gvc_mixer_stream_set_can_decibel(stream, can_decibel);
    gvc_mixer_stream_set_base_volume(stream, info->base_volume);
}

}  // namespace

void gvc_mixer_control_update_sink(GvcMixerControl* control, const pa_sink_info* info)
{
    g_return_if_fail(GVC_IS_MIXER_CONTROL(control));
    auto* stream = GVC_MIXER_STREAM(g_hash_table_lookup(control->sinks, KEY(info->index)));
    if (stream && gvc_mixer_stream_is_running(stream)) {
        g_debug("Ignoring event, volume changes are outstanding");
        return;
    }
    g_autoptr(GvcMixerStream) created = nullptr;
    if (stream == nullptr) {
        g_autoptr(GvcChannelMap) map = gvc_channel_map_new_from_pa_channel_map(&info->channel_map);
        created = gvc_mixer_sink_new(control->context, info->index, map);
        stream = created;
    }
    set_device_properties(stream, info, "audio-card", (info->flags & PA_SINK_DECIBEL_VOLUME) != 0);

    if (created)
        add_stream(control, control->sinks, info->index, stream);
    if (control->default_sink_name && info->name &&
        strcmp(control->default_sink_name, info->name) == 0)
        set_default_sink(control, stream);
    gvc_channel_map_volume_changed(gvc_mixer_stream_get_channel_map(stream), &info->volume, FALSE);
}

void gvc_mixer_control_update_source(GvcMixerControl* control, const pa_source_info* info)
{
    g_return_if_fail(GVC_IS_MIXER_CONTROL(control));
    if (info->monitor_of_sink != PA_INVALID_INDEX)
        return;
    auto* stream = GVC_MIXER_STREAM(g_hash_table_lookup(control->sources, KEY(info->index)));
    if (stream && gvc_mixer_stream_is_running(stream)) {
        g_debug("Ignoring event, volume changes are outstanding");
        return;
    }
    g_autoptr(GvcMixerStream) created = nullptr;
    if (stream == nullptr) {
        g_autoptr(GvcChannelMap) map = gvc_channel_map_new_from_pa_channel_map(&info->channel_map);
        created = gvc_mixer_source_new(control->context, info->index, map);
        stream = created;
    }
    set_device_properties(stream, info, "audio-input-microphone",
                          (info->flags & PA_SOURCE_DECIBEL_VOLUME) != 0);

    if (created)
        add_stream(control, control->sources, info->index, stream);
    if (control->default_source_name && info->name &&
        strcmp(control->default_source_name, info->name) == 0)
        set_default_source(control, stream);
}

const char* gvc_mixer_control_application_icon(pa_proplist* proplist, const char* fallback)
{
    if (proplist == nullptr)
        return fallback;
    const char* t;
    if ((t = pa_proplist_gets(proplist, PA_PROP_MEDIA_ICON_NAME)))
        return t;
    if ((t = pa_proplist_gets(proplist, PA_PROP_WINDOW_ICON_NAME)))
        return t;
    if ((t = pa_proplist_gets(proplist, PA_PROP_APPLICATION_ICON_NAME)))
        return t;
    if ((t = pa_proplist_gets(proplist, PA_PROP_MEDIA_ROLE))) {
        if (strcmp(t, "video") == 0 || strcmp(t, "phone") == 0)
            return t;
        if (strcmp(t, "music") == 0)
            return "audio";
        if (strcmp(t, "game") == 0)
            return "applications-games";
        if (strcmp(t, "event") == 0)
            return "dialog-information";
    }
    return fallback;
}

namespace {

gboolean is_event_role(pa_proplist* proplist)
{
    const char* role = proplist ? pa_proplist_gets(proplist, PA_PROP_MEDIA_ROLE) : nullptr;
    return role && strcmp(role, "event") == 0;
}

void set_application_fields(GvcMixerControl* control, GvcMixerStream* stream, guint32 client,
                            const char* name, pa_proplist* proplist, const char* default_icon)
{
    gvc_mixer_stream_set_name(
        stream, static_cast<const char*>(g_hash_table_lookup(control->clients, KEY(client))));
    gvc_mixer_stream_set_description(stream, name);
    const char* app_id = proplist ? pa_proplist_gets(proplist, PA_PROP_APPLICATION_ID) : nullptr;
    if (app_id)
        gvc_mixer_stream_set_application_id(stream, app_id);
    gvc_mixer_stream_set_is_event_stream(stream, is_event_role(proplist));
    gvc_mixer_stream_set_icon_name(stream,
                                   gvc_mixer_control_application_icon(proplist, default_icon));
}

}  // namespace

void gvc_mixer_control_update_sink_input(GvcMixerControl* control, const pa_sink_input_info* info)
{
    g_return_if_fail(GVC_IS_MIXER_CONTROL(control));
    auto* stream = GVC_MIXER_STREAM(g_hash_table_lookup(control->sink_inputs, KEY(info->index)));
    if (stream && gvc_mixer_stream_is_running(stream)) {
        g_debug("Ignoring event, volume changes are outstanding");
        return;
    }
    g_autoptr(GvcMixerStream) created = nullptr;
    if (stream == nullptr) {
        g_autoptr(GvcChannelMap) map = gvc_channel_map_new_from_pa_channel_map(&info->channel_map);
        created = gvc_mixer_sink_input_new(control->context, info->index, map);
        stream = created;
    }
    set_application_fields(control, stream, info->client, info->name, info->proplist,
                           "applications-multimedia");
    gvc_mixer_stream_set_volume(stream, pa_cvolume_max(&info->volume));
    gvc_mixer_stream_set_is_muted(stream, info->mute);
    gvc_mixer_stream_set_is_virtual(stream, info->client == PA_INVALID_INDEX);
    gvc_mixer_sink_input_set_sink_index(GVC_MIXER_SINK_INPUT(stream), info->sink);

    if (created)
        add_stream(control, control->sink_inputs, info->index, stream);
}

void gvc_mixer_control_update_source_output(GvcMixerControl* control,
                                            const pa_source_output_info* info)
{
    g_return_if_fail(GVC_IS_MIXER_CONTROL(control));
    auto* stream = GVC_MIXER_STREAM(g_hash_table_lookup(control->source_outputs, KEY(info->index)));
    g_autoptr(GvcMixerStream) created = nullptr;
    if (stream == nullptr) {
        g_autoptr(GvcChannelMap) map = gvc_channel_map_new_from_pa_channel_map(&info->channel_map);
        created = gvc_mixer_source_output_new(control->context, info->index, map);
        stream = created;
    }
    set_application_fields(control, stream, info->client, info->name, info->proplist,
                           "audio-input-microphone");
    if (created)
        add_stream(control, control->source_outputs, info->index, stream);
}

namespace {

const char* active_profile_name(const pa_card_info* info)
{
    if (info->active_profile2)
        return info->active_profile2->name;
    if (info->active_profile)
        return info->active_profile->name;
    return nullptr;
}

}  // namespace

void gvc_mixer_control_update_card(GvcMixerControl* control, const pa_card_info* info)
{
    g_return_if_fail(GVC_IS_MIXER_CONTROL(control));
    const char* active = active_profile_name(info);
    g_debug("Card #%u '%s' with %u profiles, active '%s'", info->index, info->name,
            info->n_profiles, active ? active : "");

    auto* card = GVC_MIXER_CARD(g_hash_table_lookup(control->cards, KEY(info->index)));
    g_autoptr(GvcMixerCard) created = nullptr;
    if (card == nullptr) {
        created = gvc_mixer_card_new(control->context, info->index);
        gvc_mixer_card_set_profiles(created, gvc_mixer_card_profiles_from_info(info));
        card = created;
    }
    gvc_mixer_card_set_name(card, pa_proplist_gets(info->proplist, PA_PROP_DEVICE_DESCRIPTION));
    gvc_mixer_card_set_icon_name(card, pa_proplist_gets(info->proplist, PA_PROP_DEVICE_ICON_NAME));
    // A card without profiles has no active one: its profile stays unset.
    if (active && gvc_mixer_card_get_profiles(card))
        gvc_mixer_card_set_profile(card, active);

    g_hash_table_insert(control->cards, KEY(info->index), g_object_ref(card));
    g_signal_emit(control, signals[CARD_ADDED], 0, info->index);
}

void gvc_mixer_control_update_event_role(GvcMixerControl* control,
                                         const pa_ext_stream_restore_info* info)
{
    g_return_if_fail(GVC_IS_MIXER_CONTROL(control));
    GvcMixerStream* stream = nullptr;
    g_autoptr(GvcMixerStream) created = nullptr;
    if (control->event_sink_input_is_set)
        stream = GVC_MIXER_STREAM(
            g_hash_table_lookup(control->all_streams, KEY(control->event_sink_input_id)));
    if (stream == nullptr) {
        pa_channel_map mono;
        pa_channel_map_init_mono(&mono);
        g_autoptr(GvcChannelMap) map = gvc_channel_map_new_from_pa_channel_map(&mono);
        created = gvc_mixer_event_role_new(control->context, info->device, map);
        stream = created;
        control->event_sink_input_id = gvc_mixer_stream_get_id(stream);
        control->event_sink_input_is_set = TRUE;
    } else if (g_strcmp0(info->device,
                         gvc_mixer_event_role_get_device(GVC_MIXER_EVENT_ROLE(stream))) != 0) {
        // Keep the stored device: a later volume write must not move the entry back.
        g_object_set(stream, "device", info->device, nullptr);
    }
    gvc_mixer_stream_set_name(stream, "系统声音");
    gvc_mixer_stream_set_icon_name(stream, "multimedia-volume-control");
    gvc_mixer_stream_set_volume(stream, pa_cvolume_max(&info->volume));
    gvc_mixer_stream_set_is_muted(stream, info->mute);
    if (!gvc_mixer_stream_get_is_muted(stream) && gvc_mixer_stream_get_volume(stream) == 0)
        gvc_mixer_stream_set_volume(stream, PA_VOLUME_NORM);
    if (created)
        add_stream(control, nullptr, 0, stream);
}

// -- replies ----------------------------------------------------------------

namespace {

// Error replies: a vanished object is no failure.
gboolean reply_failed(pa_context* c, int eol, const char* message)
{
    if (eol >= 0)
        return FALSE;
    if (pa_context_errno(c) != PA_ERR_NOENTITY)
        g_warning("%s", message);
    return TRUE;
}

void server_info_cb(pa_context*, const pa_server_info* info, void* userdata)
{
    gvc_mixer_control_update_server(GVC_MIXER_CONTROL(userdata), info);
}

// One reply of a list or single-object request: an item updates the mirror,
// the end of the list counts down the replies awaited before "ready".
template <typename Info, void (*Update)(GvcMixerControl*, const Info*), const char* Failure>
void reply_cb(pa_context* c, const Info* info, int eol, void* userdata)
{
    auto* control = GVC_MIXER_CONTROL(userdata);
    if (reply_failed(c, eol, Failure))
        return;
    if (eol > 0) {
        dec_outstanding(control);
        return;
    }
    Update(control, info);
}

constexpr char client_failure[] = "Client callback failure";
constexpr char sink_failure[] = "Sink callback failure";
constexpr char source_failure[] = "Source callback failure";
constexpr char sink_input_failure[] = "Sink input callback failure";
constexpr char source_output_failure[] = "Source output callback failure";
constexpr char card_failure[] = "Card callback failure";

constexpr auto client_cb =
    reply_cb<pa_client_info, gvc_mixer_control_update_client, client_failure>;
constexpr auto sink_cb = reply_cb<pa_sink_info, gvc_mixer_control_update_sink, sink_failure>;
constexpr auto source_cb =
    reply_cb<pa_source_info, gvc_mixer_control_update_source, source_failure>;
constexpr auto sink_input_cb =
    reply_cb<pa_sink_input_info, gvc_mixer_control_update_sink_input, sink_input_failure>;
constexpr auto source_output_cb =
    reply_cb<pa_source_output_info, gvc_mixer_control_update_source_output, source_output_failure>;
constexpr auto card_cb = reply_cb<pa_card_info, gvc_mixer_control_update_card, card_failure>;

void event_role_read_cb(pa_context* c, const pa_ext_stream_restore_info* info, int eol,
                        void* userdata)
{
    auto* control = GVC_MIXER_CONTROL(userdata);
    if (eol < 0) {
        g_debug("Failed to initialized stream_restore extension: %s",
                pa_strerror(pa_context_errno(c)));
        g_debug("Removing event role");
        return;
    }
    if (eol > 0) {
        dec_outstanding(control);
        if (!control->event_sink_input_is_set) {
            pa_ext_stream_restore_info made_up = {};
            made_up.name = EVENT_ROLE_ENTRY;
            pa_channel_map_init_mono(&made_up.channel_map);
            pa_cvolume_set(&made_up.volume, 1, PA_VOLUME_NORM);
            made_up.device = nullptr;
            made_up.mute = FALSE;
            gvc_mixer_control_update_event_role(control, &made_up);
        }
        return;
    }
    if (info->name && strcmp(info->name, EVENT_ROLE_ENTRY) == 0)
        gvc_mixer_control_update_event_role(control, info);
}

// -- requests ---------------------------------------------------------------

void finish_request(pa_operation* o, const char* failure)
{
    if (o == nullptr) {
        g_warning("%s", failure);
        return;
    }
    pa_operation_unref(o);
}

void req_server_info(GvcMixerControl* control)
{
    finish_request(pa_context_get_server_info(control->context, server_info_cb, control),
                   "pa_context_get_server_info() failed");
}

void req_client(GvcMixerControl* control, gint64 index)
{
    pa_context* c = control->context;
    finish_request(index < 0 ? pa_context_get_client_info_list(c, client_cb, control)
                             : pa_context_get_client_info(c, (guint32)index, client_cb, control),
                   "pa_context_client_info_list() failed");
}

void req_sink(GvcMixerControl* control, gint64 index)
{
    pa_context* c = control->context;
    finish_request(index < 0
                       ? pa_context_get_sink_info_list(c, sink_cb, control)
                       : pa_context_get_sink_info_by_index(c, (guint32)index, sink_cb, control),
                   "pa_context_get_sink_info_list() failed");
}

void req_source(GvcMixerControl* control, gint64 index)
{
    pa_context* c = control->context;
    finish_request(index < 0
                       ? pa_context_get_source_info_list(c, source_cb, control)
                       : pa_context_get_source_info_by_index(c, (guint32)index, source_cb, control),
                   "pa_context_get_source_info_list() failed");
}

void req_sink_input(GvcMixerControl* control, gint64 index)
{
    pa_context* c = control->context;
    finish_request(index < 0
                       ? pa_context_get_sink_input_info_list(c, sink_input_cb, control)
                       : pa_context_get_sink_input_info(c, (guint32)index, sink_input_cb, control),
                   "pa_context_get_sink_input_info_list() failed");
}

void req_source_output(GvcMixerControl* control, gint64 index)
{
    pa_context* c = control->context;
    finish_request(
        index < 0 ? pa_context_get_source_output_info_list(c, source_output_cb, control)
                  : pa_context_get_source_output_info(c, (guint32)index, source_output_cb, control),
        "pa_context_get_source_output_info_list() failed");
}

void req_card(GvcMixerControl* control, gint64 index)
{
    pa_context* c = control->context;
    finish_request(index < 0
                       ? pa_context_get_card_info_list(c, card_cb, control)
                       : pa_context_get_card_info_by_index(c, (guint32)index, card_cb, control),
                   "pa_context_get_card_info_by_index() failed");
}

void subscribe_cb(pa_context*, pa_subscription_event_type_t t, uint32_t index, void* userdata)
{
    auto* control = GVC_MIXER_CONTROL(userdata);
    const gboolean removal = (t & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
    switch (t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) {
    case PA_SUBSCRIPTION_EVENT_SINK:
        if (removal)
            remove_stream_of(control, control->sinks, index);
        else
            req_sink(control, index);
        break;
    case PA_SUBSCRIPTION_EVENT_SOURCE:
        if (removal)
            remove_stream_of(control, control->sources, index);
        else
            req_source(control, index);
        break;
    case PA_SUBSCRIPTION_EVENT_SINK_INPUT:
        if (removal)
            remove_stream_of(control, control->sink_inputs, index);
        else
            req_sink_input(control, index);
        break;
    case PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT:
        if (removal)
            remove_stream_of(control, control->source_outputs, index);
        else
            req_source_output(control, index);
        break;
    case PA_SUBSCRIPTION_EVENT_CLIENT:
        if (removal)
            g_hash_table_remove(control->clients, KEY(index));
        else
            req_client(control, index);
        break;
    case PA_SUBSCRIPTION_EVENT_SERVER:
        req_server_info(control);
        break;
    case PA_SUBSCRIPTION_EVENT_CARD:
        if (removal)
            gvc_mixer_control_remove_card(control, index);
        else
            req_card(control, index);
        break;
    default:
        break;
    }
}

void event_role_subscribe_cb(pa_context* c, void* userdata)
{
    pa_operation* o = pa_ext_stream_restore_read(c, event_role_read_cb, userdata);
    if (o == nullptr) {
        g_warning("pa_ext_stream_restore_read() failed");
        return;
    }
    pa_operation_unref(o);
}

void on_context_ready(GvcMixerControl* control)
{
    pa_context* c = control->context;
    pa_context_set_subscribe_callback(c, subscribe_cb, control);
    pa_operation* o = pa_context_subscribe(
        c,
        (pa_subscription_mask_t)(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                 PA_SUBSCRIPTION_MASK_SINK_INPUT |
                                 PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT | PA_SUBSCRIPTION_MASK_CLIENT |
                                 PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_CARD),
        nullptr, nullptr);
    if (o == nullptr) {
        g_warning("pa_context_subscribe() failed");
        return;
    }
    pa_operation_unref(o);

    req_server_info(control);
    req_client(control, -1);
    req_sink(control, -1);
    req_source(control, -1);
    req_sink_input(control, -1);
    req_source_output(control, -1);
    req_card(control, -1);
    control->n_outstanding = 6;

    o = pa_ext_stream_restore_read(c, event_role_read_cb, control);
    if (o == nullptr) {
        g_debug("Failed to initialized stream_restore extension: %s",
                pa_strerror(pa_context_errno(c)));
        return;
    }
    pa_operation_unref(o);
    control->n_outstanding++;
    pa_ext_stream_restore_set_subscribe_cb(c, event_role_subscribe_cb, control);
    o = pa_ext_stream_restore_subscribe(c, 1, nullptr, nullptr);
    if (o)
        pa_operation_unref(o);
}

void make_context(GvcMixerControl* control);

gboolean idle_reconnect(gpointer data)
{
    auto* control = GVC_MIXER_CONTROL(data);
    control->reconnect_id = 0;
    forget_connection(control);
    if (control->context) {
        pa_context_set_state_callback(control->context, nullptr, nullptr);
        pa_context_set_subscribe_callback(control->context, nullptr, nullptr);
        pa_context_disconnect(control->context);
        g_clear_pointer(&control->context, pa_context_unref);
    }
    make_context(control);
    gvc_mixer_control_open(control);
    return G_SOURCE_REMOVE;
}

void context_state_cb(pa_context* c, void* userdata)
{
    auto* control = GVC_MIXER_CONTROL(userdata);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        on_context_ready(control);
        break;
    case PA_CONTEXT_FAILED:
        g_warning("Connection failed, reconnecting...");
        if (control->reconnect_id == 0)
            control->reconnect_id =
                g_timeout_add_seconds(RECONNECT_SECONDS, idle_reconnect, control);
        break;
    default:
        break;
    }
}

void make_context(GvcMixerControl* control)
{
    g_return_if_fail(control->context == nullptr);
    pa_proplist* proplist = pa_proplist_new();
    pa_proplist_sets(proplist, PA_PROP_APPLICATION_NAME, control->name ? control->name : "");
    pa_proplist_sets(proplist, PA_PROP_APPLICATION_ID, "org.mate.VolumeControl");
    pa_proplist_sets(proplist, PA_PROP_APPLICATION_ICON_NAME, "multimedia-volume-control");
    pa_proplist_sets(proplist, PA_PROP_APPLICATION_VERSION, "1.0");
    control->context = pa_context_new_with_proplist(control->pa_api, nullptr, proplist);
    pa_proplist_free(proplist);
    if (control->context == nullptr)
        g_error("Failed to create the PulseAudio context");
}

}  // namespace

// -- object -----------------------------------------------------------------

static void gvc_mixer_control_set_property(GObject* object, guint prop_id, const GValue* value,
                                           GParamSpec* pspec)
{
    auto* control = GVC_MIXER_CONTROL(object);
    switch (prop_id) {
    case PROP_NAME:
        g_free(control->name);
        control->name = g_value_dup_string(value);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_mixer_control_get_property(GObject* object, guint prop_id, GValue* value,
                                           GParamSpec* pspec)
{
    switch (prop_id) {
    case PROP_NAME:
        g_value_set_string(value, GVC_MIXER_CONTROL(object)->name);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_mixer_control_constructed(GObject* object)
{
    G_OBJECT_CLASS(gvc_mixer_control_parent_class)->constructed(object);
    auto* control = GVC_MIXER_CONTROL(object);
    control->pa_mainloop = pa_glib_mainloop_new(g_main_context_default());
    if (control->pa_mainloop == nullptr)
        g_error("Failed to create the PulseAudio main loop");
    control->pa_api = pa_glib_mainloop_get_api(control->pa_mainloop);
    if (control->pa_api == nullptr)
        g_error("Failed to get the PulseAudio main loop interface");
    make_context(control);
}

static void gvc_mixer_control_dispose(GObject* object)
{
    auto* control = GVC_MIXER_CONTROL(object);
    g_clear_handle_id(&control->reconnect_id, g_source_remove);
    if (control->new_default_stream) {
        g_object_remove_weak_pointer(G_OBJECT(control->new_default_stream),
                                     (gpointer*)&control->new_default_stream);
        control->new_default_stream = nullptr;
    }
    if (control->context) {
        // Nothing that outlives the control keeps a pointer to the connection.
        GHashTableIter iter;
        gpointer value;
        g_hash_table_iter_init(&iter, control->all_streams);
        while (g_hash_table_iter_next(&iter, nullptr, &value))
            gvc_mixer_stream_set_pa_context(GVC_MIXER_STREAM(value), nullptr);
        g_hash_table_iter_init(&iter, control->cards);
        while (g_hash_table_iter_next(&iter, nullptr, &value))
            gvc_mixer_card_set_pa_context(GVC_MIXER_CARD(value), nullptr);
        pa_context_set_state_callback(control->context, nullptr, nullptr);
        pa_context_set_subscribe_callback(control->context, nullptr, nullptr);
        pa_context_disconnect(control->context);
        g_clear_pointer(&control->context, pa_context_unref);
    }
    g_clear_pointer(&control->default_sink_name, g_free);
    g_clear_pointer(&control->default_source_name, g_free);
    g_clear_pointer(&control->pa_mainloop, pa_glib_mainloop_free);
    control->pa_api = nullptr;
    g_clear_pointer(&control->all_streams, g_hash_table_destroy);
    g_clear_pointer(&control->sinks, g_hash_table_destroy);
    g_clear_pointer(&control->sources, g_hash_table_destroy);
    g_clear_pointer(&control->sink_inputs, g_hash_table_destroy);
    g_clear_pointer(&control->source_outputs, g_hash_table_destroy);
    g_clear_pointer(&control->clients, g_hash_table_destroy);
    g_clear_pointer(&control->cards, g_hash_table_destroy);
    G_OBJECT_CLASS(gvc_mixer_control_parent_class)->dispose(object);
}

static void gvc_mixer_control_finalize(GObject* object)
{
    g_free(GVC_MIXER_CONTROL(object)->name);
    G_OBJECT_CLASS(gvc_mixer_control_parent_class)->finalize(object);
}

static void gvc_mixer_control_class_init(GvcMixerControlClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->set_property = gvc_mixer_control_set_property;
    object_class->get_property = gvc_mixer_control_get_property;
    object_class->constructed = gvc_mixer_control_constructed;
    object_class->dispose = gvc_mixer_control_dispose;
    object_class->finalize = gvc_mixer_control_finalize;

    props[PROP_NAME] = g_param_spec_string(
        "name", "name", "Application name presented to the server", nullptr,
        (GParamFlags)(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(object_class, N_PROPS, props);

    GType type = G_TYPE_FROM_CLASS(klass);
    signals[CONNECTING] = g_signal_new("connecting", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                       nullptr, G_TYPE_NONE, 0);
    signals[READY] = g_signal_new("ready", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                                  G_TYPE_NONE, 0);
    const char* with_id[] = {"stream-added", "stream-removed",       "card-added",
                             "card-removed", "default-sink-changed", "default-source-changed"};
    for (int i = 0; i < 6; i++)
        signals[STREAM_ADDED + i] = g_signal_new(with_id[i], type, G_SIGNAL_RUN_LAST, 0, nullptr,
                                                 nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_UINT);
}

static void gvc_mixer_control_init(GvcMixerControl* control)
{
    control->all_streams = g_hash_table_new_full(nullptr, nullptr, nullptr, g_object_unref);
    control->sinks = g_hash_table_new_full(nullptr, nullptr, nullptr, g_object_unref);
    control->sources = g_hash_table_new_full(nullptr, nullptr, nullptr, g_object_unref);
    control->sink_inputs = g_hash_table_new_full(nullptr, nullptr, nullptr, g_object_unref);
    control->source_outputs = g_hash_table_new_full(nullptr, nullptr, nullptr, g_object_unref);
    control->clients = g_hash_table_new_full(nullptr, nullptr, nullptr, g_free);
    control->cards = g_hash_table_new_full(nullptr, nullptr, nullptr, g_object_unref);
}

GvcMixerControl* gvc_mixer_control_new(const char* name)
{
    return GVC_MIXER_CONTROL(g_object_new(GVC_TYPE_MIXER_CONTROL, "name", name, nullptr));
}

int gvc_mixer_control_open(GvcMixerControl* control)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), FALSE);
    g_return_val_if_fail(control->context != nullptr, FALSE);
    g_return_val_if_fail(pa_context_get_state(control->context) == PA_CONTEXT_UNCONNECTED, FALSE);

    pa_context_set_state_callback(control->context, context_state_cb, control);
    g_signal_emit(control, signals[CONNECTING], 0);
    int res = pa_context_connect(control->context, nullptr, PA_CONTEXT_NOFAIL, nullptr);
    if (res < 0)
        g_warning("Failed to connect context: %s", pa_strerror(pa_context_errno(control->context)));
    return res;
}

gboolean gvc_mixer_control_close(GvcMixerControl* control)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), FALSE);
    g_return_val_if_fail(control->context != nullptr, FALSE);
    pa_context_disconnect(control->context);
    return TRUE;
}

gboolean gvc_mixer_control_is_ready(GvcMixerControl* control)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), FALSE);
    return control->n_outstanding == 0;
}

pa_context* gvc_mixer_control_get_pa_context(GvcMixerControl* control)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), nullptr);
    return control->context;
}

namespace {

gint compare_names(const char* a, const char* b)
{
    if (a == nullptr && b == nullptr)
        return 0;
    if (a == nullptr)
        return -1;
    if (b == nullptr)
        return 1;
    return g_utf8_collate(a, b);
}

gint compare_streams(gconstpointer a, gconstpointer b)
{
    return compare_names(gvc_mixer_stream_get_name(GVC_MIXER_STREAM(const_cast<void*>(a))),
                         gvc_mixer_stream_get_name(GVC_MIXER_STREAM(const_cast<void*>(b))));
}

gint compare_cards(gconstpointer a, gconstpointer b)
{
    return compare_names(gvc_mixer_card_get_name(GVC_MIXER_CARD(const_cast<void*>(a))),
                         gvc_mixer_card_get_name(GVC_MIXER_CARD(const_cast<void*>(b))));
}

GSList* sorted_values(GHashTable* table, GCompareFunc compare)
{
    GSList* list = nullptr;
    GHashTableIter iter;
    gpointer value;
    g_hash_table_iter_init(&iter, table);
    while (g_hash_table_iter_next(&iter, nullptr, &value))
        list = g_slist_prepend(list, value);
    return g_slist_sort(list, compare);
}

}  // namespace

GSList* gvc_mixer_control_get_streams(GvcMixerControl* control)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), nullptr);
    return sorted_values(control->all_streams, compare_streams);
}

GSList* gvc_mixer_control_get_sinks(GvcMixerControl* control)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), nullptr);
    return sorted_values(control->sinks, compare_streams);
}

GSList* gvc_mixer_control_get_sources(GvcMixerControl* control)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), nullptr);
    return sorted_values(control->sources, compare_streams);
}

GSList* gvc_mixer_control_get_sink_inputs(GvcMixerControl* control)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), nullptr);
    return sorted_values(control->sink_inputs, compare_streams);
}

GSList* gvc_mixer_control_get_source_outputs(GvcMixerControl* control)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), nullptr);
    return sorted_values(control->source_outputs, compare_streams);
}

GSList* gvc_mixer_control_get_cards(GvcMixerControl* control)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), nullptr);
    return sorted_values(control->cards, compare_cards);
}

GvcMixerStream* gvc_mixer_control_lookup_stream_id(GvcMixerControl* control, guint id)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), nullptr);
    return GVC_MIXER_STREAM(g_hash_table_lookup(control->all_streams, KEY(id)));
}

GvcMixerCard* gvc_mixer_control_lookup_card_id(GvcMixerControl* control, guint index)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), nullptr);
    return GVC_MIXER_CARD(g_hash_table_lookup(control->cards, KEY(index)));
}

GvcMixerStream* gvc_mixer_control_get_default_sink(GvcMixerControl* control)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), nullptr);
    if (!control->default_sink_is_set)
        return nullptr;
    return gvc_mixer_control_lookup_stream_id(control, control->default_sink_id);
}

GvcMixerStream* gvc_mixer_control_get_default_source(GvcMixerControl* control)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), nullptr);
    if (!control->default_source_is_set)
        return nullptr;
    return gvc_mixer_control_lookup_stream_id(control, control->default_source_id);
}

GvcMixerStream* gvc_mixer_control_get_event_sink_input(GvcMixerControl* control)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), nullptr);
    if (!control->event_sink_input_is_set)
        return nullptr;
    return gvc_mixer_control_lookup_stream_id(control, control->event_sink_input_id);
}

gboolean gvc_mixer_control_entry_follows_default_sink(const char* entry_name)
{
    return entry_name && g_str_has_prefix(entry_name, "sink-input-by-");
}

namespace {

void move_entry_cb(pa_context* c, const pa_ext_stream_restore_info* info, int eol, void* userdata)
{
    auto* control = GVC_MIXER_CONTROL(userdata);
    if (eol != 0 || control->new_default_stream == nullptr)
        return;
    // Only playback entries follow the new output; recording entries keep
    // their input device.
    if (!gvc_mixer_control_entry_follows_default_sink(info->name))
        return;
    pa_ext_stream_restore_info moved = *info;
    moved.device = gvc_mixer_stream_get_name(control->new_default_stream);
    pa_operation* o =
        pa_ext_stream_restore_write(c, PA_UPDATE_REPLACE, &moved, 1, TRUE, nullptr, nullptr);
    if (o == nullptr) {
        g_warning("pa_ext_stream_restore_write() failed: %s", pa_strerror(pa_context_errno(c)));
        return;
    }
    pa_operation_unref(o);
}

}  // namespace

gboolean gvc_mixer_control_set_default_sink(GvcMixerControl* control, GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), FALSE);
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    pa_context* c = control->context;
    pa_operation* o =
        pa_context_set_default_sink(c, gvc_mixer_stream_get_name(stream), nullptr, nullptr);
    if (o == nullptr) {
        g_warning("pa_context_set_default_sink() failed: %s", pa_strerror(pa_context_errno(c)));
        return FALSE;
    }
    pa_operation_unref(o);

    if (control->new_default_stream)
        g_object_remove_weak_pointer(G_OBJECT(control->new_default_stream),
                                     (gpointer*)&control->new_default_stream);
    control->new_default_stream = stream;
    g_object_add_weak_pointer(G_OBJECT(stream), (gpointer*)&control->new_default_stream);

    o = pa_ext_stream_restore_read(c, move_entry_cb, control);
    if (o == nullptr) {
        g_warning("pa_ext_stream_restore_read() failed: %s", pa_strerror(pa_context_errno(c)));
        return FALSE;
    }
    pa_operation_unref(o);
    return TRUE;
}

gboolean gvc_mixer_control_set_default_source(GvcMixerControl* control, GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), FALSE);
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    pa_operation* o = pa_context_set_default_source(
        control->context, gvc_mixer_stream_get_name(stream), nullptr, nullptr);
    if (o == nullptr) {
        g_warning("pa_context_set_default_source() failed");
        return FALSE;
    }
    pa_operation_unref(o);
    return TRUE;
}

gboolean gvc_mixer_control_move_sink_input(GvcMixerControl* control, GvcMixerStream* stream,
                                           GvcMixerStream* sink)
{
    g_return_val_if_fail(GVC_IS_MIXER_CONTROL(control), FALSE);
    g_return_val_if_fail(GVC_IS_MIXER_SINK_INPUT(stream), FALSE);
    g_return_val_if_fail(GVC_IS_MIXER_SINK(sink), FALSE);
    pa_operation* o =
        pa_context_move_sink_input_by_index(control->context, gvc_mixer_stream_get_index(stream),
                                            gvc_mixer_stream_get_index(sink), nullptr, nullptr);
    if (o == nullptr) {
        g_warning("pa_context_move_sink_input_by_index() failed: %s",
                  pa_strerror(pa_context_errno(control->context)));
        return FALSE;
    }
    pa_operation_unref(o);
    return TRUE;
}
