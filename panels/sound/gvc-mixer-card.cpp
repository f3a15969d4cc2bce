#include "gvc-mixer-card.h"

#include <glib/gi18n-lib.h>

#include "gvc-mixer-card-private.h"
#include "gvc-serial.h"

enum {
    PROP_0,
    PROP_INDEX,
    PROP_ID,
    PROP_PA_CONTEXT,
    PROP_NAME,
    PROP_ICON_NAME,
    PROP_PROFILE,
    PROP_HUMAN_PROFILE,
    N_PROPS,
};
static GParamSpec* props[N_PROPS];

namespace {

guint32 card_serial = 1;

}  // namespace

G_DEFINE_TYPE(GvcMixerCard, gvc_mixer_card, G_TYPE_OBJECT)

void gvc_mixer_card_profile_free(GvcMixerCardProfile* p)
{
    if (p == nullptr)
        return;
    g_free(p->profile);
    g_free(p->human_profile);
    g_free(p->status);
    g_free(p);
}

namespace {

void free_profile(gpointer data)
{
    gvc_mixer_card_profile_free(static_cast<GvcMixerCardProfile*>(data));
}

// Forgets a pending profile change.  Cancelling the operation keeps libpulse
// from calling back into this card.
void drop_profile_op(GvcMixerCard* card)
{
    if (card->profile_op) {
        pa_operation_cancel(card->profile_op);
        pa_operation_unref(card->profile_op);
        card->profile_op = nullptr;
    }
    g_clear_pointer(&card->target_profile, g_free);
}

}  // namespace

void gvc_mixer_card_set_pa_context(GvcMixerCard* card, pa_context* context)
{
    g_return_if_fail(GVC_IS_MIXER_CARD(card));
    if (context != card->context)
        drop_profile_op(card);
    card->context = context;
}
static void gvc_mixer_card_set_property(GObject* object, guint prop_id, const GValue* value,
                                        GParamSpec* pspec)
{
    auto* card = GVC_MIXER_CARD(object);
    switch (prop_id) {
    case PROP_INDEX:
        card->index = (guint32)g_value_get_ulong(value);
        break;
    case PROP_ID:
        card->id = (guint32)g_value_get_ulong(value);
        break;
    case PROP_PA_CONTEXT:
        card->context = static_cast<pa_context*>(g_value_get_pointer(value));
        break;
    case PROP_NAME:
        gvc_mixer_card_set_name(card, g_value_get_string(value));
        break;
    case PROP_ICON_NAME:
        gvc_mixer_card_set_icon_name(card, g_value_get_string(value));
        break;
    case PROP_PROFILE:
        gvc_mixer_card_set_profile(card, g_value_get_string(value));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_mixer_card_get_property(GObject* object, guint prop_id, GValue* value,
                                        GParamSpec* pspec)
{
    auto* card = GVC_MIXER_CARD(object);
    switch (prop_id) {
    case PROP_INDEX:
        g_value_set_ulong(value, card->index);
        break;
    case PROP_ID:
        g_value_set_ulong(value, card->id);
        break;
    case PROP_PA_CONTEXT:
        g_value_set_pointer(value, card->context);
        break;
    case PROP_NAME:
        g_value_set_string(value, card->name);
        break;
    case PROP_ICON_NAME:
        g_value_set_string(value, card->icon_name);
        break;
    case PROP_PROFILE:
        g_value_set_string(value, card->profile);
        break;
    case PROP_HUMAN_PROFILE:
        g_value_set_string(value, card->human_profile);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_mixer_card_constructed(GObject* object)
{
    G_OBJECT_CLASS(gvc_mixer_card_parent_class)->constructed(object);
    auto* card = GVC_MIXER_CARD(object);
    if (card->id == 0)
        card->id = gvc_serial_take(&card_serial);
}

static void gvc_mixer_card_finalize(GObject* object)
{
    auto* card = GVC_MIXER_CARD(object);
    drop_profile_op(card);
    g_free(card->name);
    g_free(card->icon_name);
    g_free(card->profile);
    g_free(card->human_profile);
    g_list_free_full(card->profiles, free_profile);
    G_OBJECT_CLASS(gvc_mixer_card_parent_class)->finalize(object);
}

static void gvc_mixer_card_class_init(GvcMixerCardClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->set_property = gvc_mixer_card_set_property;
    object_class->get_property = gvc_mixer_card_get_property;
    object_class->constructed = gvc_mixer_card_constructed;
    object_class->finalize = gvc_mixer_card_finalize;

    const auto rw = (GParamFlags)(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    const auto rwco = (GParamFlags)(rw | G_PARAM_CONSTRUCT_ONLY);
    props[PROP_INDEX] =
        g_param_spec_ulong("index", "index", "Server index", 0, G_MAXULONG, 0, rwco);
    props[PROP_ID] = g_param_spec_ulong("id", "id", "Local serial number", 0, G_MAXULONG, 0, rwco);
    props[PROP_PA_CONTEXT] =
        g_param_spec_pointer("pa-context", "PulseAudio context", "Connection", rwco);
    props[PROP_NAME] =
        g_param_spec_string("name", "name", "Name", nullptr, (GParamFlags)(rw | G_PARAM_CONSTRUCT));
    props[PROP_ICON_NAME] = g_param_spec_string("icon-name", "icon name", "Icon", nullptr,
                                                (GParamFlags)(rw | G_PARAM_CONSTRUCT));
    props[PROP_PROFILE] = g_param_spec_string("profile", "profile", "Active profile", nullptr, rw);
    props[PROP_HUMAN_PROFILE] =
        g_param_spec_string("human-profile", "human profile", "Active profile's name", nullptr,
                            (GParamFlags)(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(object_class, N_PROPS, props);
}

static void gvc_mixer_card_init(GvcMixerCard*) {}

GvcMixerCard* gvc_mixer_card_new(pa_context* context, guint index)
{
    return GVC_MIXER_CARD(
        g_object_new(GVC_TYPE_MIXER_CARD, "index", (gulong)index, "pa-context", context, nullptr));
}

guint gvc_mixer_card_get_index(GvcMixerCard* card)
{
    g_return_val_if_fail(GVC_IS_MIXER_CARD(card), 0);
    return card->index;
}

guint gvc_mixer_card_get_id(GvcMixerCard* card)
{
    g_return_val_if_fail(GVC_IS_MIXER_CARD(card), 0);
    return card->id;
}

pa_context* gvc_mixer_card_get_pa_context(GvcMixerCard* card)
{
    g_return_val_if_fail(GVC_IS_MIXER_CARD(card), nullptr);
    return card->context;
}

const char* gvc_mixer_card_get_name(GvcMixerCard* card)
{
    g_return_val_if_fail(GVC_IS_MIXER_CARD(card), nullptr);
    return card->name;
}

const char* gvc_mixer_card_get_icon_name(GvcMixerCard* card)
{
    g_return_val_if_fail(GVC_IS_MIXER_CARD(card), nullptr);
    return card->icon_name;
}

gboolean gvc_mixer_card_set_name(GvcMixerCard* card, const char* name)
{
    g_return_val_if_fail(GVC_IS_MIXER_CARD(card), FALSE);
    g_free(card->name);
    card->name = g_strdup(name);
    g_object_notify_by_pspec(G_OBJECT(card), props[PROP_NAME]);
    return TRUE;
}

gboolean gvc_mixer_card_set_icon_name(GvcMixerCard* card, const char* name)
{
    g_return_val_if_fail(GVC_IS_MIXER_CARD(card), FALSE);
    g_free(card->icon_name);
    card->icon_name = g_strdup(name);
    g_object_notify_by_pspec(G_OBJECT(card), props[PROP_ICON_NAME]);
    return TRUE;
}

namespace {

gint compare_profile_priority(gconstpointer a, gconstpointer b)
{
    guint pa = static_cast<const GvcMixerCardProfile*>(a)->priority;
    guint pb = static_cast<const GvcMixerCardProfile*>(b)->priority;
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

}  // namespace

gboolean gvc_mixer_card_set_profiles(GvcMixerCard* card, GList* profiles)
{
    g_return_val_if_fail(GVC_IS_MIXER_CARD(card), FALSE);
    g_return_val_if_fail(card->profiles == NULL, FALSE);
    // g_list_sort is a stable merge sort.
    card->profiles = g_list_sort(profiles, compare_profile_priority);
    return TRUE;
}

const GList* gvc_mixer_card_get_profiles(GvcMixerCard* card)
{
    g_return_val_if_fail(GVC_IS_MIXER_CARD(card), nullptr);
    return card->profiles;
}

gboolean gvc_mixer_card_set_profile(GvcMixerCard* card, const char* profile)
{
    g_return_val_if_fail(GVC_IS_MIXER_CARD(card), FALSE);
    g_return_val_if_fail(card->profiles != NULL, FALSE);

    g_free(card->profile);
    card->profile = g_strdup(profile);
    g_clear_pointer(&card->human_profile, g_free);
    for (GList* l = card->profiles; l; l = l->next) {
        auto* p = static_cast<GvcMixerCardProfile*>(l->data);
        if (g_strcmp0(p->profile, card->profile) == 0) {
            card->human_profile = g_strdup(p->human_profile);
            break;
        }
    }
    g_object_notify_by_pspec(G_OBJECT(card), props[PROP_PROFILE]);
    return TRUE;
}

const GvcMixerCardProfile* gvc_mixer_card_get_profile(GvcMixerCard* card)
{
    g_return_val_if_fail(GVC_IS_MIXER_CARD(card), nullptr);
    g_return_val_if_fail(card->profiles != NULL, nullptr);
    for (GList* l = card->profiles; l; l = l->next) {
        auto* p = static_cast<GvcMixerCardProfile*>(l->data);
        if (g_strcmp0(p->profile, card->profile) == 0)
            return p;
    }
    return nullptr;
}

namespace {

void on_profile_changed(pa_context*, int success, void* userdata)
{
    auto* card = GVC_MIXER_CARD(userdata);
    g_object_ref(card);
    if (card->target_profile) {
        if (success > 0)
            gvc_mixer_card_set_profile(card, card->target_profile);
        else
            g_debug("Failed to switch profile on '%s' from '%s' to '%s'", card->name, card->profile,
                    card->target_profile);
    }
    g_clear_pointer(&card->target_profile, g_free);
    if (card->profile_op) {
        pa_operation_unref(card->profile_op);
        card->profile_op = nullptr;
    }
    g_object_unref(card);
}

}  // namespace

gboolean gvc_mixer_card_change_profile(GvcMixerCard* card, const char* profile)
{
    g_return_val_if_fail(GVC_IS_MIXER_CARD(card), FALSE);
    g_return_val_if_fail(card->profiles != NULL, FALSE);

    if (g_strcmp0(card->profile, profile) == 0 || g_strcmp0(card->target_profile, profile) == 0)
        return TRUE;

    if (card->profile_op) {
        pa_operation_cancel(card->profile_op);
        pa_operation_unref(card->profile_op);
        card->profile_op = nullptr;
    }

    if (card->profile) {
        g_free(card->target_profile);
        card->target_profile = g_strdup(profile);
        if (card->context)
            card->profile_op = pa_context_set_card_profile_by_index(
                card->context, card->index, card->target_profile, on_profile_changed, card);
        if (card->profile_op == nullptr) {
            g_warning("pa_context_set_card_profile_by_index() failed");
            g_clear_pointer(&card->target_profile, g_free);
            return FALSE;
        }
    } else {
        g_free(card->profile);
        card->profile = g_strdup(profile);
    }
    return TRUE;
}

char* gvc_mixer_card_profile_status(guint n_sinks, guint n_sources)
{
    if (n_sinks == 0 && n_sources == 0)
        return g_strdup(_("Disabled"));
    g_autofree char* outputs = nullptr;
    g_autofree char* inputs = nullptr;
    if (n_sinks > 0)
        outputs = g_strdup_printf(g_dngettext(GETTEXT_PACKAGE, "%u Output", "%u Outputs", n_sinks),
                                  n_sinks);
    if (n_sources > 0)
        inputs = g_strdup_printf(g_dngettext(GETTEXT_PACKAGE, "%u Input", "%u Inputs", n_sources),
                                 n_sources);
    if (outputs && inputs)
        return g_strdup_printf("%s / %s", outputs, inputs);
    return g_strdup(outputs ? outputs : inputs);
}

GList* gvc_mixer_card_profiles_from_info(const pa_card_info* info)
{
    GList* list = nullptr;
    if (info == nullptr)
        return nullptr;
    for (guint32 i = 0; i < info->n_profiles; i++) {
        const char* name;
        const char* description;
        guint priority, n_sinks, n_sources;
        if (info->profiles2 && info->profiles2[i]) {
            const pa_card_profile_info2* p = info->profiles2[i];
            name = p->name;
            description = p->description;
            priority = p->priority;
            n_sinks = p->n_sinks;
            n_sources = p->n_sources;
        } else if (info->profiles) {
            const pa_card_profile_info* p = &info->profiles[i];
            name = p->name;
            description = p->description;
            priority = p->priority;
            n_sinks = p->n_sinks;
            n_sources = p->n_sources;
        } else {
            break;
        }
        auto* entry = g_new0(GvcMixerCardProfile, 1);
        entry->profile = g_strdup(name);
        entry->human_profile = g_strdup(description);
        entry->status = gvc_mixer_card_profile_status(n_sinks, n_sources);
        entry->priority = priority;
        entry->n_sinks = n_sinks;
        entry->n_sources = n_sources;
        list = g_list_prepend(list, entry);
    }
    return list;
}
