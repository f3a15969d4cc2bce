// Display-free tests of the sound model: channel maps, streams, cards and
// the mirror of the mixer control fed with records of the tests' own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "panels/sound/gvc-channel-map.h"
#include "panels/sound/gvc-mixer-card-private.h"
#include "panels/sound/gvc-mixer-control-private.h"
#include "panels/sound/gvc-mixer-event-role.h"
#include "panels/sound/gvc-mixer-sink-input.h"
#include "panels/sound/gvc-mixer-sink.h"
#include "panels/sound/gvc-mixer-source-output.h"
#include "panels/sound/gvc-mixer-source.h"
#include "panels/sound/gvc-serial.h"
#include "panels/sound/sound-logic.h"
#include "support/commands.h"
#include "support/log-capture.h"

using tcc::test::clear_log;
using tcc::test::kAllLevels;
using tcc::test::logged;
using tcc::test::Match;

namespace {

pa_channel_map parse_map(const char* text)
{
    pa_channel_map map;
    EXPECT_NE(pa_channel_map_parse(&map, text), nullptr) << text;
    return map;
}

pa_cvolume make_volume(const std::vector<pa_volume_t>& v)
{
    pa_cvolume cv;
    pa_cvolume_init(&cv);
    cv.channels = v.size();
    for (size_t i = 0; i < v.size(); i++)
        cv.values[i] = v[i];
    return cv;
}

GvcChannelMap* map_with(const char* layout, const std::vector<pa_volume_t>& volumes)
{
    pa_channel_map pa_map = parse_map(layout);
    GvcChannelMap* map = gvc_channel_map_new_from_pa_channel_map(&pa_map);
    pa_cvolume cv = make_volume(volumes);
    gvc_channel_map_volume_changed(map, &cv, FALSE);
    return map;
}

int count_signal(gpointer instance, const char* signal)
{
    int* count = static_cast<int*>(g_object_get_data(G_OBJECT(instance), signal));
    return count ? *count : 0;
}

void watch_signal(gpointer instance, const char* detailed_signal)
{
    int* count = g_new0(int, 1);
    g_object_set_data_full(G_OBJECT(instance), detailed_signal, count, g_free);
    g_signal_connect_swapped(instance, detailed_signal, G_CALLBACK(+[](int* c) { (*c)++; }), count);
}

}  // namespace

// -- channel map ---------------------------------------------------------------

struct DerivedCase {
    const char* layout;
    // One per channel in layout order; the test also takes the expected channel count from its
    // size.
    std::vector<pa_volume_t> volumes;
    bool can_balance;
    bool can_fade;
    // From -1 (left) to 1 (right), with the louder side as the base: 32768 and 65536 give 1 -
    // 32768 / 65536 = 0.5, while 65536 and 16384 give 16384 / 65536 - 1 = -0.75.
    double balance;
    // The same scale from rear (-1) to front (1): front at 65536 and rear at 32768 give 0.5.
    double fade;
    // Unlike the two fractions, this is a plain volume, that of the lfe channel, and 0 for a
    // layout without one.
    double lfe;
};

class ChannelMapDerived : public testing::TestWithParam<DerivedCase> {};

TEST_P(ChannelMapDerived, BalanceFadeAndLfe)
{
    const DerivedCase& c = GetParam();
    g_autoptr(GvcChannelMap) map = map_with(c.layout, c.volumes);
    EXPECT_EQ(gvc_channel_map_get_num_channels(map), c.volumes.size());
    EXPECT_EQ(gvc_channel_map_can_balance(map), c.can_balance);
    EXPECT_EQ(gvc_channel_map_can_fade(map), c.can_fade);
    const gdouble* v = gvc_channel_map_get_volume(map);
    ASSERT_NE(v, nullptr);
    pa_volume_t loudest = *std::max_element(c.volumes.begin(), c.volumes.end());
    EXPECT_DOUBLE_EQ(v[GVC_VOLUME], loudest);
    EXPECT_NEAR(v[GVC_BALANCE], c.balance, 1e-3);
    EXPECT_NEAR(v[GVC_FADE], c.fade, 1e-3);
    EXPECT_NEAR(v[GVC_LFE], c.lfe, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ChannelMapDerived,
    testing::Values(
        DerivedCase{"mono", {40000}, false, false, 0, 0, 0},
        DerivedCase{"front-left,front-right", {32768, 65536}, true, false, 0.5, 0, 0},
        DerivedCase{"front-left,front-right", {65536, 16384}, true, false, -0.75, 0, 0},
        DerivedCase{"front-left,front-right,rear-left,rear-right",
                    {65536, 65536, 32768, 32768},
                    true,
                    true,
                    0,
                    0.5,
                    0},
        DerivedCase{"front-left,front-right,rear-left,rear-right,front-center,lfe",
                    {65536, 65536, 65536, 65536, 65536, 16384},
                    true,
                    true,
                    0,
                    0,
                    16384},
        DerivedCase{"front-left,front-right,rear-left,rear-right,front-center,lfe,side-left,"
                    "side-right",
                    {32768, 65536, 32768, 65536, 49152, 30000, 32768, 65536},
                    true,
                    true,
                    0.5,
                    0,
                    30000},
        // without left and right: no balance; without front and rear: no fade
        DerivedCase{"front-center,rear-center", {65536, 32768}, false, true, 0, 0.5, 0},
        DerivedCase{"front-left,front-right,lfe", {65536, 65536, 0}, true, false, 0, 0, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ChannelMap, NewMapIsFlatAtNormalVolume)
{
    pa_channel_map pa_map = parse_map("front-left,front-right");
    g_autoptr(GvcChannelMap) map = gvc_channel_map_new_from_pa_channel_map(&pa_map);
    const pa_cvolume* cv = gvc_channel_map_get_cvolume(map);
    ASSERT_NE(cv, nullptr);
    EXPECT_EQ(cv->channels, 2);
    EXPECT_EQ(cv->values[0], PA_VOLUME_NORM);
    EXPECT_EQ(cv->values[1], PA_VOLUME_NORM);
    EXPECT_STRNE(gvc_channel_map_get_mapping(map), nullptr);
}

TEST(ChannelMap, FirstStoredVectorEmitsNothingLaterOnesDo)
{
    pa_channel_map pa_map = parse_map("front-left,front-right");
    g_autoptr(GvcChannelMap) map = gvc_channel_map_new_from_pa_channel_map(&pa_map);
    std::vector<bool> seen;
    g_signal_connect(
        map, "volume-changed",
        G_CALLBACK(+[](GvcChannelMap*, gboolean set, std::vector<bool>* s) { s->push_back(set); }),
        &seen);
    pa_cvolume a = make_volume({1000, 2000});
    pa_cvolume b = make_volume({3000, 2000});
    gvc_channel_map_volume_changed(map, &a, FALSE);
    EXPECT_TRUE(seen.empty());
    gvc_channel_map_volume_changed(map, &a, TRUE);  // equal: nothing
    EXPECT_TRUE(seen.empty());
    gvc_channel_map_volume_changed(map, &b, TRUE);
    gvc_channel_map_volume_changed(map, &a, FALSE);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(ChannelMap, IncompatibleVectorIsRefused)
{
    clear_log();
    g_autoptr(GvcChannelMap) map = map_with("front-left,front-right", {100, 200});
    pa_cvolume mono = make_volume({5});
    gvc_channel_map_volume_changed(map, &mono, TRUE);
    gvc_channel_map_volume_changed(map, nullptr, TRUE);
    EXPECT_EQ(gvc_channel_map_get_cvolume(map)->values[1], 200u);
    EXPECT_TRUE(logged("does not fit", Match::Contains, G_LOG_LEVEL_WARNING));
}

// -- streams ------------------------------------------------------------------

TEST(Serial, WrapsFromLargestSignedValueToOne)
{
    guint32 counter = G_MAXINT32;
    EXPECT_EQ(gvc_serial_take(&counter), (guint32)G_MAXINT32);
    EXPECT_EQ(counter, 1u);
    EXPECT_EQ(gvc_serial_take(&counter), 1u);
    EXPECT_EQ(gvc_serial_take(&counter), 2u);
    counter = G_MAXINT32 - 1;
    EXPECT_EQ(gvc_serial_take(&counter), (guint32)G_MAXINT32 - 1);
    EXPECT_EQ(counter, (guint32)G_MAXINT32);
}

TEST(Stream, IdsAreUniqueAndNewStreamHasNoCard)
{
    g_autoptr(GvcChannelMap) map = map_with("mono", {65536});
    g_autoptr(GvcMixerStream) a = gvc_mixer_sink_new(nullptr, 3, map);
    g_autoptr(GvcMixerStream) b = gvc_mixer_source_new(nullptr, 3, map);
    EXPECT_NE(gvc_mixer_stream_get_id(a), 0u);
    EXPECT_NE(gvc_mixer_stream_get_id(a), gvc_mixer_stream_get_id(b));
    EXPECT_EQ(gvc_mixer_stream_get_card_index(a), 4294967295);
    EXPECT_EQ(gvc_mixer_stream_get_index(a), 3u);
}

TEST(Stream, SetVolumeKeepsChannelRatios)
{
    g_autoptr(GvcChannelMap) map = map_with("front-left,front-right", {32768, 65536});
    g_autoptr(GvcMixerStream) stream = gvc_mixer_sink_new(nullptr, 0, map);
    watch_signal(stream, "notify::volume");
    EXPECT_TRUE(gvc_mixer_stream_set_volume(stream, 40000));
    const pa_cvolume* cv = gvc_channel_map_get_cvolume(map);
    EXPECT_EQ(cv->values[1], 40000u);
    EXPECT_NEAR(cv->values[0], 20000u, 1);
    EXPECT_EQ(gvc_mixer_stream_get_volume(stream), 40000u);
    int notified = count_signal(stream, "notify::volume");
    EXPECT_GE(notified, 1);

    // the same volume again: nothing changes, nothing is announced
    EXPECT_FALSE(gvc_mixer_stream_set_volume(stream, 40000));
    EXPECT_EQ(count_signal(stream, "notify::volume"), notified);
    EXPECT_FALSE(gvc_mixer_stream_is_running(stream));

    EXPECT_TRUE(gvc_mixer_stream_set_decibel(stream, 0.0));
    EXPECT_EQ(gvc_mixer_stream_get_volume(stream), PA_VOLUME_NORM);
    EXPECT_TRUE(gvc_mixer_stream_set_decibel(stream, 0.0));
}

TEST(Stream, UserChangeOfTheMapPushesServerChangeOnlyNotifies)
{
    clear_log();
    g_autoptr(GvcChannelMap) map = map_with("front-left,front-right", {65536, 65536});
    g_autoptr(GvcMixerStream) stream = gvc_mixer_sink_new(nullptr, 0, map);
    watch_signal(stream, "notify::volume");
    pa_cvolume a = make_volume({30000, 65536});
    gvc_channel_map_volume_changed(map, &a, FALSE);  // first vector: silent
    pa_cvolume b = make_volume({30000, 60000});
    gvc_channel_map_volume_changed(map, &b, FALSE);
    EXPECT_EQ(count_signal(stream, "notify::volume"), 1);
    EXPECT_FALSE(
        logged("pa_context_set_sink_volume_by_index() failed", Match::Contains, kAllLevels));
    // a user change is pushed; without a connection the push fails and says so
    gvc_channel_map_volume_changed(map, &a, TRUE);
    EXPECT_EQ(count_signal(stream, "notify::volume"), 2);
    EXPECT_TRUE(logged("pa_context_set_sink_volume_by_index() failed", Match::Contains,
                       G_LOG_LEVEL_WARNING));
}

TEST(Stream, RecordingApplicationPushSendsNothingAndKeepsVolume)
{
    g_autoptr(GvcChannelMap) map = map_with("mono", {65536});
    g_autoptr(GvcMixerStream) stream = gvc_mixer_source_output_new(nullptr, 0, map);
    EXPECT_TRUE(gvc_mixer_stream_set_volume(stream, 1234));
    EXPECT_TRUE(gvc_mixer_stream_push_volume(stream));
    EXPECT_TRUE(gvc_mixer_stream_change_is_muted(stream, TRUE));
    EXPECT_EQ(gvc_mixer_stream_get_volume(stream), 1234u);
    EXPECT_FALSE(gvc_mixer_stream_is_running(stream));
}

TEST(Stream, EventStreamPushSendsNothing)
{
    clear_log();
    g_autoptr(GvcChannelMap) map = map_with("mono", {65536});
    g_autoptr(GvcMixerStream) stream = gvc_mixer_sink_input_new(nullptr, 0, map);
    gvc_mixer_stream_set_is_event_stream(stream, TRUE);
    EXPECT_TRUE(gvc_mixer_stream_push_volume(stream));
    EXPECT_FALSE(logged("pa_context_set_sink_input_volume() failed", Match::Contains, kAllLevels));
    gvc_mixer_stream_set_is_event_stream(stream, FALSE);
    EXPECT_FALSE(gvc_mixer_stream_push_volume(stream));
    EXPECT_TRUE(
        logged("pa_context_set_sink_input_volume() failed", Match::Contains, G_LOG_LEVEL_WARNING));
}

TEST(Stream, MuteNotifiesOnlyOnChangeStringsAlways)
{
    g_autoptr(GvcChannelMap) map = map_with("mono", {65536});
    g_autoptr(GvcMixerStream) stream = gvc_mixer_sink_new(nullptr, 0, map);
    watch_signal(stream, "notify::is-muted");
    watch_signal(stream, "notify::name");
    gvc_mixer_stream_set_is_muted(stream, TRUE);
    gvc_mixer_stream_set_is_muted(stream, TRUE);
    gvc_mixer_stream_set_name(stream, "x");
    gvc_mixer_stream_set_name(stream, "x");
    EXPECT_EQ(count_signal(stream, "notify::is-muted"), 1);
    EXPECT_EQ(count_signal(stream, "notify::name"), 2);
    EXPECT_TRUE(gvc_mixer_stream_get_is_muted(stream));
}

TEST(Stream, PortsSortedByPriority)
{
    clear_log();
    // both refusals below are g_return_val_if_fail checks
    tcc::test::expect_critical("priv->ports != nullptr");
    tcc::test::expect_critical("priv->ports == nullptr");
    g_autoptr(GvcChannelMap) map = map_with("mono", {65536});
    g_autoptr(GvcMixerStream) stream = gvc_mixer_sink_new(nullptr, 0, map);
    EXPECT_FALSE(gvc_mixer_stream_set_port(stream, "a"));  // no list yet: refused
    GList* ports = nullptr;
    for (auto [name, prio] :
         std::vector<std::pair<const char*, guint>>{{"b", 20}, {"a", 10}, {"c", 10}}) {
        auto* p = g_new0(GvcMixerStreamPort, 1);
        p->port = g_strdup(name);
        p->human_port = g_strdup_printf("Port %s", name);
        p->priority = prio;
        ports = g_list_append(ports, p);
    }
    EXPECT_TRUE(gvc_mixer_stream_set_ports(stream, ports));
    const GList* sorted = gvc_mixer_stream_get_ports(stream);
    std::string order;
    for (const GList* l = sorted; l; l = l->next)
        order += static_cast<GvcMixerStreamPort*>(l->data)->port;
    EXPECT_EQ(order, "acb");
    EXPECT_TRUE(gvc_mixer_stream_set_port(stream, "c"));
    EXPECT_STREQ(gvc_mixer_stream_get_port(stream)->human_port, "Port c");
    EXPECT_FALSE(gvc_mixer_stream_set_ports(stream, nullptr));
}

TEST(Stream, EventRoleCarriesItsDevice)
{
    g_autoptr(GvcChannelMap) map = map_with("mono", {65536});
    g_autoptr(GvcMixerStream) role = gvc_mixer_event_role_new(nullptr, "null_a", map);
    EXPECT_STREQ(gvc_mixer_event_role_get_device(GVC_MIXER_EVENT_ROLE(role)), "null_a");
    EXPECT_EQ(gvc_mixer_stream_get_index(role), 0u);
}

// -- cards ----------------------------------------------------------------------

struct StatusCase {
    // The numbers of outputs and inputs that the profile would give the card.
    guint sinks, sources;
    const char* text;
};

class ProfileStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(ProfileStatus, Text)
{
    g_autofree char* text = gvc_mixer_card_profile_status(GetParam().sinks, GetParam().sources);
    EXPECT_STREQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Counts, ProfileStatus,
                         testing::Values(StatusCase{0, 0, "Disabled"}, StatusCase{1, 0, "1 Output"},
                                         StatusCase{2, 0, "2 Outputs"}, StatusCase{0, 1, "1 Input"},
                                         StatusCase{0, 3, "3 Inputs"},
                                         StatusCase{2, 1, "2 Outputs / 1 Input"}));

namespace {

// A card report of the tests' own.
struct CardRecord {
    std::vector<pa_card_profile_info2> profiles;
    // Points into the profiles vector above, so the record must not be copied, and no profile may
    // be added afterwards.
    std::vector<pa_card_profile_info2*> pointers;
    pa_card_info info = {};
    pa_proplist* proplist = pa_proplist_new();

    CardRecord(guint32 index, const char* description,
               std::vector<std::tuple<const char*, guint, guint, guint>> list, int active)
    {
        for (auto& [name, prio, sinks, sources] : list) {
            pa_card_profile_info2 p = {};
            p.name = name;
            p.description = name;
            p.priority = prio;
            p.n_sinks = sinks;
            p.n_sources = sources;
            p.available = 1;
            profiles.push_back(p);
        }
        for (auto& p : profiles)
            pointers.push_back(&p);
        info.index = index;
        info.name = "test_card";
        info.n_profiles = profiles.size();
        info.profiles2 = pointers.data();
        info.active_profile2 = active >= 0 ? pointers[active] : nullptr;
        pa_proplist_sets(proplist, PA_PROP_DEVICE_DESCRIPTION, description);
        pa_proplist_sets(proplist, PA_PROP_DEVICE_ICON_NAME, "audio-card");
        info.proplist = proplist;
    }
    ~CardRecord() { pa_proplist_free(proplist); }
};

std::string profile_order(GvcMixerCard* card)
{
    std::string order;
    for (const GList* l = gvc_mixer_card_get_profiles(card); l; l = l->next)
        order += std::string(static_cast<GvcMixerCardProfile*>(l->data)->profile) + " ";
    return order;
}

}  // namespace

TEST(Card, ProfilesSortedByPriorityEqualOnesInReverseServerOrder)
{
    CardRecord record(1, "Card", {{"first", 10, 1, 0}, {"second", 20, 2, 1}, {"third", 10, 0, 0}},
                      0);
    g_autoptr(GvcMixerCard) card = gvc_mixer_card_new(nullptr, 1);
    EXPECT_TRUE(gvc_mixer_card_set_profiles(card, gvc_mixer_card_profiles_from_info(&record.info)));
    EXPECT_EQ(profile_order(card), "third first second ");
    auto* second = static_cast<GvcMixerCardProfile*>(
        g_list_last(const_cast<GList*>(gvc_mixer_card_get_profiles(card)))->data);
    EXPECT_STREQ(second->status, "2 Outputs / 1 Input");
    EXPECT_EQ(second->n_sinks, 2u);
    clear_log();
    EXPECT_FALSE(gvc_mixer_card_set_profiles(card, nullptr));
    EXPECT_TRUE(logged("card->priv->profiles == NULL", Match::Contains, G_LOG_LEVEL_CRITICAL) ||
                logged("profiles == NULL", Match::Contains, G_LOG_LEVEL_CRITICAL));
}

TEST(Card, WithoutProfileListEverythingIsRefused)
{
    clear_log();
    g_autoptr(GvcMixerCard) card = gvc_mixer_card_new(nullptr, 1);
    EXPECT_FALSE(gvc_mixer_card_set_profile(card, "a"));
    EXPECT_EQ(gvc_mixer_card_get_profile(card), nullptr);
    EXPECT_FALSE(gvc_mixer_card_change_profile(card, "a"));
    EXPECT_TRUE(logged("profiles != NULL", Match::Contains, G_LOG_LEVEL_CRITICAL));
}

TEST(Card, ActiveProfileAndItsName)
{
    CardRecord record(1, "Card", {{"a", 1, 1, 0}, {"b", 2, 0, 0}}, 0);
    g_autoptr(GvcMixerCard) card = gvc_mixer_card_new(nullptr, 1);
    gvc_mixer_card_set_profiles(card, gvc_mixer_card_profiles_from_info(&record.info));
    watch_signal(card, "notify::profile");
    // no active profile yet: a change only records it, silently
    EXPECT_TRUE(gvc_mixer_card_change_profile(card, "a"));
    EXPECT_EQ(count_signal(card, "notify::profile"), 0);
    g_autofree char* human = nullptr;
    g_object_get(card, "human-profile", &human, nullptr);
    EXPECT_EQ(human, nullptr);

    EXPECT_TRUE(gvc_mixer_card_set_profile(card, "b"));
    EXPECT_EQ(count_signal(card, "notify::profile"), 1);
    EXPECT_STREQ(gvc_mixer_card_get_profile(card)->profile, "b");
    // asking for the active profile sends nothing
    EXPECT_TRUE(gvc_mixer_card_change_profile(card, "b"));
    EXPECT_FALSE(gvc_mixer_card_is_changing_profile(card));
    // without a connection the request cannot be made
    clear_log();
    EXPECT_FALSE(gvc_mixer_card_change_profile(card, "a"));
    EXPECT_TRUE(logged("pa_context_set_card_profile_by_index() failed", Match::Contains,
                       G_LOG_LEVEL_WARNING));
    EXPECT_EQ(gvc_mixer_card_get_target_profile(card), nullptr);
    EXPECT_STREQ(gvc_mixer_card_get_profile(card)->profile, "b");
}

// -- the control's mirror ---------------------------------------------------------

class Mirror : public testing::Test {
protected:
    void SetUp() override
    {
        control = gvc_mixer_control_new("test");
        g_signal_connect(control, "stream-added", G_CALLBACK(record), &events);
        g_signal_connect(control, "stream-removed", G_CALLBACK(record), &events);
        g_signal_connect(control, "card-added", G_CALLBACK(record), &events);
        g_signal_connect(control, "card-removed", G_CALLBACK(record), &events);
        g_signal_connect(control, "default-sink-changed", G_CALLBACK(record), &events);
        g_signal_connect(control, "default-source-changed", G_CALLBACK(record), &events);
    }
    void TearDown() override { g_clear_object(&control); }

    static void record(GvcMixerControl*, guint id, gpointer data)
    {
        auto* ev = static_cast<std::vector<std::pair<std::string, guint>>*>(data);
        ev->push_back({"", id});
    }

    GvcMixerControl* control = nullptr;
    // The handlers hold its address, so it must stay in place as long as the control exists.
    std::vector<std::pair<std::string, guint>> events;
};

namespace {

struct SinkRecord {
    pa_sink_info info = {};
    pa_proplist* proplist = pa_proplist_new();
    SinkRecord(guint32 index, const char* name, std::vector<pa_volume_t> volumes,
               const char* layout = "front-left,front-right")
    {
        info.index = index;
        info.name = name;
        info.description = name;
        info.channel_map = parse_map(layout);
        info.volume = make_volume(volumes);
        info.card = PA_INVALID_INDEX;
        info.base_volume = PA_VOLUME_NORM;
        info.flags = PA_SINK_DECIBEL_VOLUME;
        info.proplist = proplist;
    }
    ~SinkRecord() { pa_proplist_free(proplist); }
};

}  // namespace

TEST_F(Mirror, DefaultNamedBeforeTheOutputIsListed)
{
    pa_server_info server = {};
    server.default_sink_name = "out";
    gvc_mixer_control_update_server(control, &server);
    EXPECT_EQ(gvc_mixer_control_get_default_sink(control), nullptr);

    SinkRecord sink(4, "out", {32768, 65536});
    gvc_mixer_control_update_sink(control, &sink.info);
    GvcMixerStream* out = gvc_mixer_control_get_default_sink(control);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(gvc_mixer_stream_get_name(out), "out");
    EXPECT_STREQ(gvc_mixer_stream_get_icon_name(out), "audio-card");
    EXPECT_TRUE(gvc_mixer_stream_get_can_decibel(out));
    // the per-channel vector follows the server exactly
    const pa_cvolume* cv = gvc_channel_map_get_cvolume(gvc_mixer_stream_get_channel_map(out));
    EXPECT_EQ(cv->values[0], 32768u);
    EXPECT_EQ(cv->values[1], 65536u);
    // stream-added, then default-sink-changed with the stream's id
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].second, gvc_mixer_stream_get_id(out));

    // a second report of the same sink makes no new stream
    gvc_mixer_control_update_sink(control, &sink.info);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(Mirror, MonitorSourceIsNotMirrored)
{
    pa_source_info info = {};
    info.index = 1;
    info.name = "out.monitor";
    info.description = "Monitor";
    info.channel_map = parse_map("front-left,front-right");
    info.volume = make_volume({65536, 65536});
    info.monitor_of_sink = 4;
    info.card = PA_INVALID_INDEX;
    gvc_mixer_control_update_source(control, &info);
    EXPECT_EQ(gvc_mixer_control_get_sources(control), nullptr);
    info.monitor_of_sink = PA_INVALID_INDEX;
    info.name = "mic";
    gvc_mixer_control_update_source(control, &info);
    g_autoptr(GSList) sources = gvc_mixer_control_get_sources(control);
    ASSERT_EQ(g_slist_length(sources), 1u);
    EXPECT_STREQ(gvc_mixer_stream_get_icon_name(GVC_MIXER_STREAM(sources->data)),
                 "audio-input-microphone");
}

TEST_F(Mirror, ApplicationWithoutKnownClientHasNoName)
{
    pa_sink_input_info info = {};
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "org.example.Player");
    info.index = 9;
    info.name = "Track";
    info.client = 5;
    info.sink = 0;
    info.channel_map = parse_map("front-left,front-right");
    info.volume = make_volume({20000, 20000});
    info.proplist = props;
    gvc_mixer_control_update_sink_input(control, &info);
    g_autoptr(GSList) inputs = gvc_mixer_control_get_sink_inputs(control);
    ASSERT_EQ(g_slist_length(inputs), 1u);
    auto* stream = GVC_MIXER_STREAM(inputs->data);
    EXPECT_EQ(gvc_mixer_stream_get_name(stream), nullptr);
    EXPECT_STREQ(gvc_mixer_stream_get_description(stream), "Track");
    EXPECT_STREQ(gvc_mixer_stream_get_icon_name(stream), "audio");
    EXPECT_STREQ(gvc_mixer_stream_get_application_id(stream), "org.example.Player");
    EXPECT_FALSE(gvc_mixer_stream_is_virtual(stream));
    EXPECT_EQ(gvc_mixer_stream_get_volume(stream), 20000u);

    pa_client_info client = {};
    client.index = 5;
    client.name = "Player";
    gvc_mixer_control_update_client(control, &client);
    gvc_mixer_control_update_sink_input(control, &info);
    EXPECT_STREQ(gvc_mixer_stream_get_name(stream), "Player");
    pa_proplist_free(props);
}

TEST_F(Mirror, KnownCardReportedAgainChangesNameIconAndProfileOnly)
{
    CardRecord first(3, "Headset", {{"a2dp_sink", 40, 1, 0}, {"off", 0, 0, 0}}, 0);
    gvc_mixer_control_update_card(control, &first.info);
    GvcMixerCard* card = gvc_mixer_control_lookup_card_id(control, 3);
    ASSERT_NE(card, nullptr);
    EXPECT_STREQ(gvc_mixer_card_get_name(card), "Headset");
    EXPECT_STREQ(gvc_mixer_card_get_profile(card)->profile, "a2dp_sink");
    EXPECT_EQ(gvc_mixer_card_get_pa_context(card), gvc_mixer_control_get_pa_context(control));

    CardRecord again(3, "Renamed", {{"other", 1, 0, 0}, {"off", 0, 0, 0}}, 1);
    gvc_mixer_control_update_card(control, &again.info);
    EXPECT_EQ(gvc_mixer_control_lookup_card_id(control, 3), card);
    EXPECT_STREQ(gvc_mixer_card_get_name(card), "Renamed");
    EXPECT_STREQ(gvc_mixer_card_get_profile(card)->profile, "off");
    EXPECT_EQ(profile_order(card), "off a2dp_sink ");
    ASSERT_EQ(events.size(), 2u);  // card-added twice
    EXPECT_EQ(events[0].second, 3u);
    EXPECT_EQ(events[1].second, 3u);

    // a removed card keeps no pointer to the connection
    g_object_ref(card);
    gvc_mixer_control_remove_card(control, 3);
    EXPECT_EQ(gvc_mixer_card_get_pa_context(card), nullptr);
    EXPECT_EQ(gvc_mixer_control_lookup_card_id(control, 3), nullptr);
    g_object_unref(card);
}

TEST_F(Mirror, CardWithoutProfiles)
{
    CardRecord record(2, "Empty", {}, -1);
    gvc_mixer_control_update_card(control, &record.info);
    GvcMixerCard* card = gvc_mixer_control_lookup_card_id(control, 2);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(gvc_mixer_card_get_profiles(card), nullptr);
}

TEST_F(Mirror, EventRoleUnmutedAtZeroShowsNormalVolume)
{
    pa_ext_stream_restore_info entry = {};
    entry.name = "sink-input-by-media-role:event";
    entry.channel_map = parse_map("front-left,front-right");
    entry.volume = make_volume({0, 0});
    entry.device = "out";
    gvc_mixer_control_update_event_role(control, &entry);
    GvcMixerStream* role = gvc_mixer_control_get_event_sink_input(control);
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(gvc_mixer_stream_get_volume(role), PA_VOLUME_NORM);
    EXPECT_STREQ(gvc_mixer_stream_get_name(role), "系统声音");
    EXPECT_STREQ(gvc_mixer_stream_get_icon_name(role), "multimedia-volume-control");
    entry.mute = 1;
    entry.volume = make_volume({30000, 20000});
    gvc_mixer_control_update_event_role(control, &entry);
    EXPECT_EQ(gvc_mixer_control_get_event_sink_input(control), role);
    EXPECT_EQ(gvc_mixer_stream_get_volume(role), 30000u);
    EXPECT_TRUE(gvc_mixer_stream_get_is_muted(role));
}

TEST_F(Mirror, ListsSortedByNameWithoutNamesFirst)
{
    SinkRecord b(1, "b", {1, 1});
    SinkRecord a(2, "a", {1, 1});
    gvc_mixer_control_update_sink(control, &b.info);
    gvc_mixer_control_update_sink(control, &a.info);
    pa_sink_input_info input = {};
    input.index = 1;
    input.client = PA_INVALID_INDEX;
    input.channel_map = parse_map("mono");
    input.volume = make_volume({1});
    gvc_mixer_control_update_sink_input(control, &input);
    g_autoptr(GSList) all = gvc_mixer_control_get_streams(control);
    ASSERT_EQ(g_slist_length(all), 3u);
    EXPECT_EQ(gvc_mixer_stream_get_name(GVC_MIXER_STREAM(all->data)), nullptr);
    EXPECT_TRUE(gvc_mixer_stream_is_virtual(GVC_MIXER_STREAM(all->data)));
    EXPECT_STREQ(gvc_mixer_stream_get_name(GVC_MIXER_STREAM(all->next->data)), "a");
    EXPECT_STREQ(gvc_mixer_stream_get_name(GVC_MIXER_STREAM(all->next->next->data)), "b");
}

struct IconCase {
    // Property names with their values. Where a case sets two of them, the expected icon shows
    // which one wins.
    std::vector<std::pair<const char*, const char*>> props;
    const char* icon;
};

class ApplicationIcon : public testing::TestWithParam<IconCase> {};

TEST_P(ApplicationIcon, FirstThatApplies)
{
    pa_proplist* p = pa_proplist_new();
    for (auto& [k, v] : GetParam().props)
        pa_proplist_sets(p, k, v);
    EXPECT_STREQ(gvc_mixer_control_application_icon(p, "fallback"), GetParam().icon);
    pa_proplist_free(p);
}

INSTANTIATE_TEST_SUITE_P(
    Properties, ApplicationIcon,
    testing::Values(IconCase{{{"media.icon_name", "m"}, {"window.icon_name", "w"}}, "m"},
                    IconCase{{{"application.icon_name", "a"}, {"window.icon_name", "w"}}, "w"},
                    IconCase{{{"application.icon_name", "a"}, {"media.role", "music"}}, "a"},
                    IconCase{{{"media.role", "video"}}, "video"},
                    IconCase{{{"media.role", "phone"}}, "phone"},
                    IconCase{{{"media.role", "music"}}, "audio"},
                    IconCase{{{"media.role", "game"}}, "applications-games"},
                    IconCase{{{"media.role", "event"}}, "dialog-information"},
                    IconCase{{{"media.role", "animation"}}, "fallback"}, IconCase{{}, "fallback"}));

TEST(DefaultOutputMove, OnlyPlaybackEntriesFollow)
{
    EXPECT_TRUE(gvc_mixer_control_entry_follows_default_sink("sink-input-by-application-name:x"));
    EXPECT_TRUE(gvc_mixer_control_entry_follows_default_sink("sink-input-by-media-role:event"));
    EXPECT_FALSE(gvc_mixer_control_entry_follows_default_sink("source-output-by-media-role:phone"));
    EXPECT_FALSE(gvc_mixer_control_entry_follows_default_sink(nullptr));
}

// The filter is taken out again at the end.
TEST(LogFilter, OnlyWarningsAndWorsePassWithDebugOff)
{
    clear_log();
    gvc_log_init();
    gvc_log_set_debug(FALSE);
    g_message("filtered message");
    g_info("filtered info");
    g_debug("filtered debug");
    g_warning("passed warning");
    g_log_set_default_handler(g_log_default_handler, nullptr);
    EXPECT_FALSE(logged("filtered", Match::Contains, kAllLevels));
    EXPECT_TRUE(logged("passed warning", Match::Contains, G_LOG_LEVEL_WARNING));
}

// -- the page's display-free pieces ------------------------------------------------

struct BalanceCase {
    const char* layout;
    int type;
    // A fraction from -1 to 1 for balance and fade, but a plain volume for the subwoofer.
    double value;
};

class BalanceMapping : public testing::TestWithParam<BalanceCase> {};

TEST_P(BalanceMapping, ValueAppliedToTheMapReadsBack)
{
    const BalanceCase& c = GetParam();
    pa_channel_map pa_map = parse_map(c.layout);
    std::vector<pa_volume_t> flat(pa_map.channels, 50000);
    g_autoptr(GvcChannelMap) map = map_with(c.layout, flat);
    pa_cvolume cv;
    ASSERT_TRUE(gvc_balance_apply(map, c.type, c.value, &cv));
    gvc_channel_map_volume_changed(map, &cv, TRUE);
    EXPECT_NEAR(gvc_balance_value(map, c.type), c.value,
                c.type == GVC_BALANCE_TYPE_SUBWOOFER ? 1 : 0.01);
    // the loudest channel keeps its level for balance and fade
    if (c.type != GVC_BALANCE_TYPE_SUBWOOFER) {
        EXPECT_EQ(pa_cvolume_max(gvc_channel_map_get_cvolume(map)), 50000u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, BalanceMapping,
    testing::Values(BalanceCase{"front-left,front-right", GVC_BALANCE_TYPE_RIGHT, -0.5},
                    BalanceCase{"front-left,front-right", GVC_BALANCE_TYPE_RIGHT, 1.0},
                    BalanceCase{"front-left,front-right,rear-left,rear-right",
                                GVC_BALANCE_TYPE_REAR, 0.25},
                    BalanceCase{"front-left,front-right,rear-left,rear-right,front-center,lfe",
                                GVC_BALANCE_TYPE_REAR, -0.75},
                    BalanceCase{"front-left,front-right,rear-left,rear-right,front-center,lfe",
                                GVC_BALANCE_TYPE_SUBWOOFER, 12345}));

TEST(LevelMeter, FallsByAtMostOneStepPerReading)
{
    std::vector<double> shown;
    double last = 0;
    for (double reading : {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}) {
        last = gvc_level_next_value(last, reading);
        shown.push_back(last);
    }
    std::vector<double> expected = {1.0, 0.85, 0.7, 0.55, 0.4, 0.25, 0.1, 0.0, 0.0};
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); i++)
        EXPECT_NEAR(shown[i], expected[i], 1e-9) << "reading " << i;
    // it rises at once; a suspended device (-1) drops one step, or to nothing
    EXPECT_DOUBLE_EQ(gvc_level_next_value(0.2, 0.9), 0.9);
    EXPECT_NEAR(gvc_level_next_value(0.5, -1), 0.35, 1e-9);
    EXPECT_DOUBLE_EQ(gvc_level_next_value(0.1, -1), -1);
}

TEST(LevelMeter, LayoutOfAHalfPeakOn152Pixels)
{
    GvcLevelLayout l;
    gvc_level_layout_compute(152, 12, TRUE, 0.5, 0.5, &l);
    EXPECT_EQ(l.area_width, 150);
    EXPECT_EQ(l.delta, 10);
    EXPECT_EQ(l.box_width, 5);
    EXPECT_EQ(l.peak_num, 7);
    EXPECT_EQ(l.max_peak_num, 7);
    gvc_level_layout_compute(6, 402, FALSE, 1.0, 0.25, &l);
    EXPECT_EQ(l.delta, 26);
    EXPECT_EQ(l.box_height, 13);
    EXPECT_EQ(l.peak_num, 15);
    EXPECT_EQ(l.max_peak_num, 3);
    gvc_level_layout_compute(10, 6, TRUE, 1.0, 1.0, &l);  // too small for a box
    EXPECT_EQ(l.delta, 0);
    EXPECT_EQ(l.peak_num, 0);
    EXPECT_DOUBLE_EQ(gvc_level_fraction(0.5, 0, 1, 0), 0.5);
    EXPECT_DOUBLE_EQ(gvc_level_fraction(1, 0, 1, 1), 0.0);
}

TEST(LevelMeter, ReadingTakesTheLastCompleteFloat)
{
    float values[3] = {0.1f, 0.2f, 0.3f};
    float out = -1;
    EXPECT_TRUE(gvc_level_last_peak(values, sizeof values, &out));
    EXPECT_FLOAT_EQ(out, 0.3f);
    EXPECT_TRUE(gvc_level_last_peak(values, sizeof values - 1, &out));  // a torn last float
    EXPECT_FLOAT_EQ(out, 0.2f);
    out = -1;
    EXPECT_FALSE(gvc_level_last_peak(values, 3, &out));   // no complete float
    EXPECT_FALSE(gvc_level_last_peak(nullptr, 8, &out));  // a hole
    EXPECT_FLOAT_EQ(out, -1);
}

TEST(Names, LongNameBrokenAtACharacterBoundary)
{
    std::string chinese;
    for (int i = 0; i < 80; i++)
        chinese += "声";  // three bytes each
    g_autofree char* broken = gvc_break_name(chinese.c_str());
    std::string s(broken);
    auto at = s.find('\n');
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(at, 75u);  // 25 whole characters
    EXPECT_TRUE(g_utf8_validate(broken, -1, nullptr));
    EXPECT_EQ(s.size(), chinese.size() + 1);
    std::string latin(76, 'a');
    g_autofree char* b2 = gvc_break_name(latin.c_str());
    EXPECT_EQ(std::string(b2).find('\n'), 75u);
    g_autofree char* b3 = gvc_break_name("short");
    EXPECT_STREQ(b3, "short");
    g_autofree char* escaped = gvc_escape_mnemonic("my_app_");
    EXPECT_STREQ(escaped, "my__app__");
}

struct SpeakerCase {
    const char* layout;
    const char* channel_map;
    std::vector<pa_channel_position_t> shown;
};

class SpeakerPositions : public testing::TestWithParam<SpeakerCase> {};

TEST_P(SpeakerPositions, OneControlPerChannelOfTheMap)
{
    pa_channel_map pa_map = parse_map(GetParam().channel_map);
    GvcChannelMap* map = gvc_channel_map_new_from_pa_channel_map(&pa_map);
    std::vector<pa_channel_position_t> shown;
    size_t count;
    const GvcSpeakerPosition* positions = gvc_speaker_positions(&count);
    for (size_t i = 0; i < count; i++)
        if (gvc_speaker_position_shown(map, positions[i].position))
            shown.push_back(positions[i].position);
    auto sorted = [](std::vector<pa_channel_position_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(shown), sorted(GetParam().shown)) << GetParam().layout;
    // no map shows nothing
    EXPECT_FALSE(gvc_speaker_position_shown(nullptr, PA_CHANNEL_POSITION_FRONT_LEFT));
    g_object_unref(map);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SpeakerPositions,
    testing::Values(SpeakerCase{"mono", "mono", {PA_CHANNEL_POSITION_MONO}},
                    SpeakerCase{"stereo",
                                "front-left,front-right",
                                {PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT}},
                    SpeakerCase{"4.0",
                                "front-left,front-right,rear-left,rear-right",
                                {PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT,
                                 PA_CHANNEL_POSITION_REAR_LEFT, PA_CHANNEL_POSITION_REAR_RIGHT}},
                    SpeakerCase{"5.1",
                                "front-left,front-right,rear-left,rear-right,front-center,lfe",
                                {PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT,
                                 PA_CHANNEL_POSITION_REAR_LEFT, PA_CHANNEL_POSITION_REAR_RIGHT,
                                 PA_CHANNEL_POSITION_FRONT_CENTER, PA_CHANNEL_POSITION_LFE}},
                    SpeakerCase{
                        "7.1",
                        "front-left,front-right,rear-left,rear-right,front-center,lfe,side-left,"
                        "side-right",
                        {PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT,
                         PA_CHANNEL_POSITION_REAR_LEFT, PA_CHANNEL_POSITION_REAR_RIGHT,
                         PA_CHANNEL_POSITION_FRONT_CENTER, PA_CHANNEL_POSITION_LFE,
                         PA_CHANNEL_POSITION_SIDE_LEFT, PA_CHANNEL_POSITION_SIDE_RIGHT}},
                    SpeakerCase{"auxiliary channels have no control",
                                "front-left,aux0",
                                {PA_CHANNEL_POSITION_FRONT_LEFT}}));

TEST(ValueText, BalanceAsSideAndShare)
{
    using tcc::sound::balance_percent;
    EXPECT_EQ(balance_percent(-0.5), -50);
    EXPECT_EQ(balance_percent(0.004), 0);
    EXPECT_EQ(balance_percent(2), 100);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // debug lines too: the tests look at what the log filter lets through
    tcc::test::install_log_capture({.debug = true});
    return RUN_ALL_TESTS();
}
