// The mixer control against the session's real PulseAudio: the mirror, changes
// both ways, defaults, the event-role entry, stored routing and reconnection.

#include <gtest/gtest.h>

#include <pulse/ext-stream-restore.h>

#include <map>
#include <string>
#include <vector>

#include "panels/sound/gvc-mixer-card-private.h"
#include "panels/sound/gvc-mixer-control-private.h"
#include "panels/sound/gvc-mixer-sink-input.h"
#include "support/commands.h"
#include "support/log-capture.h"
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

// Runs the mixer control against a live PulseAudio server and checks that both sides agree. The
// fixture opens a control, records its signals in a shared event list and waits until it is ready.
// The tests then change the server with pactl, or the objects through their own functions, and
// turn the main loop with wait_until() until the other side shows the change. A command started
// with run() blocks without turning that loop, so its effect reaches the control in a later wait.
// Server state outlives a test, so volumes and defaults are put back.
struct Event {
    std::string what;
    guint id;
};

// A copy of one stored entry, kept because PulseAudio's own record is valid only during the read
// callback. The volume is the loudest channel's, and the device is an empty string when the entry
// names none.
struct StoredEntry {
    std::string device;
    pa_volume_t volume;
    bool mute;
};

std::string pulse_control(const char* command)
{
    bool ok = false;
    std::string out =
        run_command({tcc::test::source_root() + "/tests/harness/pulse-control", command}, &ok);
    EXPECT_TRUE(ok) << "pulse-control " << command;
    return out;
}

class MixerControl : public testing::Test {
protected:
    void SetUp() override
    {
        control = gvc_mixer_control_new("Tarvo Sound Test");
        for (const char* name : {"stream-added", "stream-removed", "card-added", "card-removed",
                                 "default-sink-changed", "default-source-changed"}) {
            auto* data = new std::pair<MixerControl*, std::string>(this, name);
            g_signal_connect_data(
                control, name,
                G_CALLBACK(
                    +[](GvcMixerControl*, guint id, std::pair<MixerControl*, std::string>* d) {
                        d->first->events.push_back({d->second, id});
                    }),
                data,
                [](gpointer d, GClosure*) {
                    delete static_cast<std::pair<MixerControl*, std::string>*>(d);
                },
                G_CONNECT_DEFAULT);
        }
        g_signal_connect(control, "ready", G_CALLBACK(+[](GvcMixerControl*, int* n) { (*n)++; }),
                         &ready_count);
        ASSERT_EQ(gvc_mixer_control_open(control), 0);
        ASSERT_TRUE(wait_until([&] { return ready_count == 1; })) << "no \"ready\"";
        ASSERT_TRUE(wait_until([&] { return gvc_mixer_control_get_event_sink_input(control); }));
    }
    void TearDown() override
    {
        run_command({"pactl", "set-default-sink", "null_a"});
        run_command({"pactl", "set-default-source", "null_in"});
        g_clear_object(&control);
    }

    GvcMixerStream* device(bool sink, const char* name)
    {
        g_autoptr(GSList) list =
            sink ? gvc_mixer_control_get_sinks(control) : gvc_mixer_control_get_sources(control);
        for (GSList* l = list; l; l = l->next)
            if (g_strcmp0(gvc_mixer_stream_get_name(GVC_MIXER_STREAM(l->data)), name) == 0)
                return GVC_MIXER_STREAM(l->data);
        return nullptr;
    }
    GvcMixerStream* application(bool playing, const char* client)
    {
        g_autoptr(GSList) list = playing ? gvc_mixer_control_get_sink_inputs(control)
                                         : gvc_mixer_control_get_source_outputs(control);
        for (GSList* l = list; l; l = l->next)
            if (g_strcmp0(gvc_mixer_stream_get_name(GVC_MIXER_STREAM(l->data)), client) == 0)
                return GVC_MIXER_STREAM(l->data);
        return nullptr;
    }
    bool saw(const std::string& what, guint id)
    {
        for (auto& e : events)
            if (e.what == what && e.id == id)
                return true;
        return false;
    }
    std::map<std::string, StoredEntry> stored_entries()
    {
        struct Read {
            std::map<std::string, StoredEntry> entries;
            bool done = false;
        } read;
        pa_operation* o = pa_ext_stream_restore_read(
            gvc_mixer_control_get_pa_context(control),
            [](pa_context*, const pa_ext_stream_restore_info* i, int eol, void* data) {
                auto* r = static_cast<Read*>(data);
                if (eol != 0) {
                    r->done = true;
                    return;
                }
                r->entries[i->name] = {i->device ? i->device : "", pa_cvolume_max(&i->volume),
                                       i->mute != 0};
            },
            &read);
        EXPECT_NE(o, nullptr);
        if (o)
            pa_operation_unref(o);
        EXPECT_TRUE(wait_until([&] { return read.done; }));
        return read.entries;
    }
    void store_entry(const char* name, const char* device, const char* layout)
    {
        pa_ext_stream_restore_info info = {};
        info.name = name;
        pa_channel_map_parse(&info.channel_map, layout);
        pa_cvolume_set(&info.volume, info.channel_map.channels, 40000);
        info.device = device;
        bool done = false;
        pa_operation* o = pa_ext_stream_restore_write(
            gvc_mixer_control_get_pa_context(control), PA_UPDATE_REPLACE, &info, 1, TRUE,
            [](pa_context*, int, void* d) { *static_cast<bool*>(d) = true; }, &done);
        ASSERT_NE(o, nullptr);
        pa_operation_unref(o);
        ASSERT_TRUE(wait_until([&] { return done; }));
    }

    // The fixture's own reference, released in TearDown(). One test clears it midway and calls
    // SetUp() again to get a second control.
    GvcMixerControl* control = nullptr;
    std::vector<Event> events;
    // Its address is handed to the "ready" handler. It is 1 after SetUp() and must be set back to
    // 0 before SetUp() is called a second time.
    int ready_count = 0;
};

}  // namespace

TEST_F(MixerControl, MirrorsDevicesAndApplicationsWithTheirClientNames)
{
    EXPECT_NE(device(true, "null_a"), nullptr);
    EXPECT_NE(device(true, "null_b"), nullptr);
    EXPECT_STREQ(gvc_mixer_stream_get_description(device(true, "null_b")), "Null Output B");
    g_autoptr(GSList) sources = gvc_mixer_control_get_sources(control);
    ASSERT_EQ(g_slist_length(sources), 1u) << "monitors are not inputs";
    EXPECT_STREQ(gvc_mixer_stream_get_name(GVC_MIXER_STREAM(sources->data)), "null_in");
    EXPECT_EQ(gvc_mixer_control_get_default_sink(control), device(true, "null_a"));
    EXPECT_EQ(gvc_mixer_control_get_default_source(control), device(false, "null_in"));
    EXPECT_TRUE(gvc_mixer_control_is_ready(control));

    Process player(
        "exec pacat -p --client-name=TccPlayer --stream-name=Tune "
        "--property=application.id=org.example.Tune --property=media.role=music "
        "</dev/zero");
    Process recorder(
        "exec parec -d null_in --client-name=TccRecorder --stream-name=Take "
        ">/dev/null");
    ASSERT_TRUE(wait_until(
        [&] { return application(true, "TccPlayer") && application(false, "TccRecorder"); }));
    GvcMixerStream* playing = application(true, "TccPlayer");
    EXPECT_STREQ(gvc_mixer_stream_get_description(playing), "Tune");
    EXPECT_STREQ(gvc_mixer_stream_get_application_id(playing), "org.example.Tune");
    EXPECT_STREQ(gvc_mixer_stream_get_icon_name(playing), "audio");
    EXPECT_FALSE(gvc_mixer_stream_is_virtual(playing));
    EXPECT_EQ(gvc_mixer_sink_input_get_sink_index(GVC_MIXER_SINK_INPUT(playing)),
              gvc_mixer_stream_get_index(device(true, "null_a")));
    GvcMixerStream* recording = application(false, "TccRecorder");
    EXPECT_STREQ(gvc_mixer_stream_get_description(recording), "Take");
    EXPECT_STREQ(gvc_mixer_stream_get_icon_name(recording), "audio-input-microphone");
    EXPECT_TRUE(saw("stream-added", gvc_mixer_stream_get_id(playing)));

    guint id = gvc_mixer_stream_get_id(playing);
    player.stop();
    ASSERT_TRUE(wait_until([&] { return saw("stream-removed", id); }));
    EXPECT_EQ(gvc_mixer_control_lookup_stream_id(control, id), nullptr);
}

TEST_F(MixerControl, ServerChangesReachTheStreamAndItsSignal)
{
    GvcMixerStream* out = device(true, "null_b");
    ASSERT_NE(out, nullptr);
    int notified = 0;
    g_signal_connect(out, "notify::volume",
                     G_CALLBACK(+[](GObject*, GParamSpec*, int* n) { (*n)++; }), &notified);
    run_command({"pactl", "set-sink-volume", "null_b", "50%"});
    ASSERT_TRUE(wait_until([&] { return gvc_mixer_stream_get_volume(out) == 32768; }));
    EXPECT_GT(notified, 0);
    run_command({"pactl", "set-sink-mute", "null_b", "1"});
    ASSERT_TRUE(wait_until([&] { return gvc_mixer_stream_get_is_muted(out); }));
    run_command({"pactl", "set-sink-mute", "null_b", "0"});
    ASSERT_TRUE(wait_until([&] { return !gvc_mixer_stream_get_is_muted(out); }));
    // a balance set on the server shows in the channel map
    run_command({"pactl", "set-sink-volume", "null_b", "25%", "50%"});
    ASSERT_TRUE(wait_until([&] {
        return gvc_channel_map_get_volume(gvc_mixer_stream_get_channel_map(out))[GVC_BALANCE] >
               0.49;
    }));
    run_command({"pactl", "set-sink-volume", "null_b", "100%"});
}

TEST_F(MixerControl, ChangesThroughTheObjectReachTheServer)
{
    GvcMixerStream* out = device(true, "null_b");
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(gvc_mixer_stream_set_volume(out, 19661));  // 30 %
    ASSERT_TRUE(gvc_mixer_stream_push_volume(out));
    EXPECT_TRUE(gvc_mixer_stream_is_running(out));
    ASSERT_TRUE(wait_until([&] { return !gvc_mixer_stream_is_running(out); }));
    EXPECT_NE(run_command({"pactl", "get-sink-volume", "null_b"}).find("30%"), std::string::npos);
    ASSERT_TRUE(gvc_mixer_stream_change_is_muted(out, TRUE));
    ASSERT_TRUE(wait_until([&] { return gvc_mixer_stream_get_is_muted(out); }));
    EXPECT_NE(run_command({"pactl", "get-sink-mute", "null_b"}).find("yes"), std::string::npos);
    gvc_mixer_stream_change_is_muted(out, FALSE);
    ASSERT_TRUE(wait_until([&] { return !gvc_mixer_stream_get_is_muted(out); }));

    Process player("exec pacat -p --client-name=TccVolume </dev/zero");
    ASSERT_TRUE(wait_until([&] { return application(true, "TccVolume"); }));
    GvcMixerStream* app = application(true, "TccVolume");
    gvc_mixer_stream_set_volume(app, 32768);
    gvc_mixer_stream_push_volume(app);
    ASSERT_TRUE(wait_until([&] {
        return run_command({"pactl", "list", "sink-inputs"}).find("50%") != std::string::npos;
    }));
    gvc_mixer_stream_change_is_muted(app, TRUE);
    ASSERT_TRUE(wait_until([&] { return gvc_mixer_stream_get_is_muted(app); }));
    run_command({"pactl", "set-sink-volume", "null_b", "100%"});
}

TEST_F(MixerControl, ReportDuringOwnVolumeChangeIsIgnored)
{
    GvcMixerStream* out = device(true, "null_b");
    ASSERT_NE(out, nullptr);
    gvc_mixer_stream_set_volume(out, 45000);
    ASSERT_TRUE(gvc_mixer_stream_push_volume(out));
    ASSERT_TRUE(gvc_mixer_stream_is_running(out));

    // a report of the old state arrives while the request is on its way
    pa_sink_info info = {};
    info.index = gvc_mixer_stream_get_index(out);
    info.name = "stale";
    info.description = "Stale";
    pa_channel_map_init_stereo(&info.channel_map);
    pa_cvolume_set(&info.volume, 2, 1000);
    info.mute = 1;
    info.card = PA_INVALID_INDEX;
    gvc_mixer_control_update_sink(control, &info);
    EXPECT_STREQ(gvc_mixer_stream_get_name(out), "null_b");
    EXPECT_FALSE(gvc_mixer_stream_get_is_muted(out));
    EXPECT_EQ(gvc_mixer_stream_get_volume(out), 45000u);

    ASSERT_TRUE(wait_until([&] { return !gvc_mixer_stream_is_running(out); }));
    // the same volume again sends nothing
    EXPECT_FALSE(gvc_mixer_stream_set_volume(out, 45000));
    EXPECT_FALSE(gvc_mixer_stream_is_running(out));
    run_command({"pactl", "set-sink-volume", "null_b", "100%"});
}

TEST_F(MixerControl, DefaultChangesAreAnnouncedRemovalOfTheDefaultFirst)
{
    GvcMixerStream* b = device(true, "null_b");
    ASSERT_NE(b, nullptr);
    run_command({"pactl", "set-default-sink", "null_b"});
    ASSERT_TRUE(
        wait_until([&] { return saw("default-sink-changed", gvc_mixer_stream_get_id(b)); }));
    EXPECT_EQ(gvc_mixer_control_get_default_sink(control), b);

    std::string module =
        run_command({"pactl", "load-module", "module-null-sink", "sink_name=tcc_tmp"});
    ASSERT_FALSE(module.empty());
    ASSERT_TRUE(wait_until([&] { return device(true, "tcc_tmp"); }));
    guint tmp = gvc_mixer_stream_get_id(device(true, "tcc_tmp"));
    run_command({"pactl", "set-default-sink", "tcc_tmp"});
    ASSERT_TRUE(wait_until([&] { return saw("default-sink-changed", tmp); }));
    events.clear();
    run_command({"pactl", "unload-module", g_strstrip(module.data())});
    ASSERT_TRUE(wait_until([&] { return saw("stream-removed", tmp); }));
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].what, "default-sink-changed");
    EXPECT_EQ(events[0].id, 4294967295u);
    EXPECT_EQ(events[1].what, "stream-removed");

    run_command({"pactl", "set-default-source", "null_in"});
}

TEST_F(MixerControl, SetDefaultSinkMovesOnlyStoredPlaybackEntries)
{
    store_entry("sink-input-by-application-name:TccMoved", "null_a", "front-left,front-right");
    store_entry("source-output-by-application-name:TccKept", "null_in", "mono");
    GvcMixerStream* b = device(true, "null_b");
    ASSERT_TRUE(gvc_mixer_control_set_default_sink(control, b));
    // the mark moves only when the server reports its new default
    ASSERT_TRUE(wait_until([&] { return gvc_mixer_control_get_default_sink(control) == b; }));
    ASSERT_TRUE(wait_until([&] {
        return stored_entries()["sink-input-by-application-name:TccMoved"].device == "null_b";
    }));
    EXPECT_EQ(stored_entries()["source-output-by-application-name:TccKept"].device, "null_in");
    EXPECT_TRUE(gvc_mixer_control_set_default_source(control, device(false, "null_in")));
}

TEST_F(MixerControl, EventRoleEntryAtNormalVolumeWhenNoneIsStoredAndWritable)
{
    // start from a database without the entry
    const char* names[] = {"sink-input-by-media-role:event", nullptr};
    pa_operation* o = pa_ext_stream_restore_delete(gvc_mixer_control_get_pa_context(control), names,
                                                   nullptr, nullptr);
    ASSERT_NE(o, nullptr);
    pa_operation_unref(o);
    ASSERT_TRUE(wait_until([&] { return stored_entries().count(names[0]) == 0; }));
    g_clear_object(&control);
    events.clear();
    ready_count = 0;
    SetUp();

    GvcMixerStream* role = gvc_mixer_control_get_event_sink_input(control);
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(gvc_mixer_stream_get_volume(role), 65536u);
    EXPECT_FALSE(gvc_mixer_stream_get_is_muted(role));
    EXPECT_TRUE(saw("stream-added", gvc_mixer_stream_get_id(role)));

    gvc_mixer_stream_set_volume(role, 32768);
    ASSERT_TRUE(gvc_mixer_stream_push_volume(role));
    ASSERT_TRUE(wait_until([&] {
        auto all = stored_entries();
        return all.count(names[0]) && all[names[0]].volume == 32768;
    }));
    ASSERT_TRUE(gvc_mixer_stream_change_is_muted(role, TRUE));
    ASSERT_TRUE(wait_until([&] { return gvc_mixer_stream_get_is_muted(role); }));
    EXPECT_TRUE(stored_entries()[names[0]].mute);
    gvc_mixer_stream_change_is_muted(role, FALSE);
    ASSERT_TRUE(wait_until([&] { return !gvc_mixer_stream_get_is_muted(role); }));
}

namespace {

// A card record for a card the server does not have: its profile requests
// reach the server and are refused.
struct ForeignCard {
    pa_card_profile_info2 profiles[3] = {};
    pa_card_profile_info2* pointers[3] = {&profiles[0], &profiles[1], &profiles[2]};
    pa_card_info info = {};
    pa_proplist* proplist = pa_proplist_new();
    explicit ForeignCard(guint32 index)
    {
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < 3; i++) {
            profiles[i].name = names[i];
            profiles[i].description = names[i];
            profiles[i].priority = i;
            profiles[i].n_sinks = 1;
        }
        info.index = index;
        info.name = "foreign";
        info.n_profiles = 3;
        info.profiles2 = pointers;
        info.active_profile2 = pointers[0];
        pa_proplist_sets(proplist, PA_PROP_DEVICE_DESCRIPTION, "Foreign");
        info.proplist = proplist;
    }
    ~ForeignCard() { pa_proplist_free(proplist); }
};

}  // namespace

TEST_F(MixerControl, CardProfileRequestsOnePendingAtATimeRefusalKeepsProfile)
{
    ForeignCard record(4242);
    gvc_mixer_control_update_card(control, &record.info);
    GvcMixerCard* card = gvc_mixer_control_lookup_card_id(control, 4242);
    ASSERT_NE(card, nullptr);
    clear_log();
    gvc_log_set_debug(TRUE);
    ASSERT_TRUE(gvc_mixer_card_change_profile(card, "b"));
    EXPECT_TRUE(gvc_mixer_card_is_changing_profile(card));
    EXPECT_TRUE(gvc_mixer_card_change_profile(card, "b"));  // the same: one request
    EXPECT_STREQ(gvc_mixer_card_get_target_profile(card), "b");
    ASSERT_TRUE(gvc_mixer_card_change_profile(card, "c"));  // replaces the request for b
    EXPECT_STREQ(gvc_mixer_card_get_target_profile(card), "c");
    ASSERT_TRUE(wait_until([&] { return !gvc_mixer_card_is_changing_profile(card); }));
    EXPECT_STREQ(gvc_mixer_card_get_profile(card)->profile, "a");
    EXPECT_TRUE(logged("Failed to switch profile on 'Foreign' from 'a' to 'c'", Match::Contains,
                       kAllLevels));
    EXPECT_FALSE(logged("to 'b'", Match::Contains, kAllLevels));

    // a card that goes away while its change is pending is not called back
    ASSERT_TRUE(gvc_mixer_card_change_profile(card, "b"));
    gvc_mixer_control_remove_card(control, 4242);
    EXPECT_TRUE(saw("card-removed", 4242));
    spin(0.5);
    EXPECT_EQ(gvc_mixer_control_lookup_card_id(control, 4242), nullptr);
}

TEST_F(MixerControl, ReconnectsAfterTheServerIsLost)
{
    clear_log();
    GvcMixerStream* old_out = device(true, "null_b");
    ASSERT_NE(old_out, nullptr);
    g_object_ref(old_out);
    guint old_role = gvc_mixer_stream_get_id(gvc_mixer_control_get_event_sink_input(control));

    pulse_control("kill");
    ASSERT_TRUE(wait_until([&] {
        return logged("Connection failed, reconnecting...", Match::Contains, G_LOG_LEVEL_WARNING);
    }));
    pulse_control("start");
    ASSERT_TRUE(wait_until([&] { return ready_count == 2; }, 30)) << "no second \"ready\"";
    EXPECT_TRUE(saw("stream-removed", gvc_mixer_stream_get_id(old_out)));
    EXPECT_TRUE(saw("stream-removed", old_role));
    ASSERT_TRUE(wait_until([&] { return device(true, "null_b") && device(true, "null_a"); }));
    EXPECT_NE(device(true, "null_b"), old_out);
    EXPECT_TRUE(wait_until(
        [&] { return gvc_mixer_control_get_default_sink(control) == device(true, "null_a"); }));

    // the old stream keeps no pointer to the freed connection
    EXPECT_EQ(gvc_mixer_stream_get_pa_context(old_out), nullptr);
    gvc_mixer_stream_set_volume(old_out, 1000);
    EXPECT_FALSE(gvc_mixer_stream_push_volume(old_out));
    g_object_unref(old_out);

    // the new server's streams, event role and cards work through the new connection
    Process player("exec pacat -p --client-name=TccAfter </dev/zero");
    ASSERT_TRUE(wait_until([&] { return application(true, "TccAfter"); }));
    ASSERT_TRUE(wait_until([&] { return gvc_mixer_control_get_event_sink_input(control); }));
    GvcMixerStream* role = gvc_mixer_control_get_event_sink_input(control);
    EXPECT_NE(gvc_mixer_stream_get_id(role), old_role);
    EXPECT_EQ(gvc_mixer_stream_get_pa_context(role), gvc_mixer_control_get_pa_context(control));
    gvc_mixer_stream_set_volume(role, 30000);
    ASSERT_TRUE(gvc_mixer_stream_push_volume(role));
    ASSERT_TRUE(wait_until([&] {
        auto all = stored_entries();
        return all.count("sink-input-by-media-role:event") &&
               all["sink-input-by-media-role:event"].volume == 30000;
    }));
    ForeignCard record(4343);
    gvc_mixer_control_update_card(control, &record.info);
    GvcMixerCard* card = gvc_mixer_control_lookup_card_id(control, 4343);
    EXPECT_EQ(gvc_mixer_card_get_pa_context(card), gvc_mixer_control_get_pa_context(control));
    ASSERT_TRUE(gvc_mixer_card_change_profile(card, "b"));
    ASSERT_TRUE(wait_until([&] { return !gvc_mixer_card_is_changing_profile(card); }));
}

// -- real cards: a headset on the BlueZ stand-in (tarvo-session --bluez) -------

namespace {

std::string headset(const char* command)
{
    bool ok = false;
    std::string out =
        run_command({tcc::test::source_root() + "/tests/harness/bluez-headset", command}, &ok);
    EXPECT_TRUE(ok) << "bluez-headset " << command;
    return out;
}

// The name by which pactl finds the card. The sink of the headset carries the same address part in
// its name.
const char* const kCard = "bluez_card.11_22_33_44_55_66";

}  // namespace

class Cards : public MixerControl {
protected:
    void SetUp() override
    {
        MixerControl::SetUp();
        headset("add");
        ASSERT_TRUE(wait_until([&] { return card() != nullptr; }, 20)) << "no card";
    }
    void TearDown() override
    {
        run_command({tcc::test::source_root() + "/tests/harness/bluez-headset", "remove"});
        poll_until([&] { return card() == nullptr; });
        MixerControl::TearDown();
    }
    GvcMixerCard* card()
    {
        g_autoptr(GSList) cards = gvc_mixer_control_get_cards(control);
        return cards ? GVC_MIXER_CARD(cards->data) : nullptr;
    }
    std::string active_on_server()
    {
        std::string out = run_command({"pactl", "list", "cards"});
        auto at = out.find("Active Profile: ");
        return at == std::string::npos ? "" : out.substr(at + 16, out.find('\n', at) - at - 16);
    }
};

TEST_F(Cards, MirroredWithProfilesAndItsOutput)
{
    GvcMixerCard* c = card();
    EXPECT_STREQ(gvc_mixer_card_get_name(c), "Tarvo Headset");
    EXPECT_STREQ(gvc_mixer_card_get_profile(c)->profile, "a2dp_sink");
    std::string statuses;
    for (const GList* l = gvc_mixer_card_get_profiles(c); l; l = l->next) {
        auto* p = static_cast<GvcMixerCardProfile*>(l->data);
        statuses += std::string(p->profile) + "=" + p->status + ";";
    }
    EXPECT_EQ(statuses, "off=Disabled;a2dp_sink=1 Output;");
    EXPECT_TRUE(saw("card-added", gvc_mixer_card_get_index(c)));
    ASSERT_TRUE(wait_until([&] { return device(true, "bluez_sink.11_22_33_44_55_66.a2dp_sink"); }));
    EXPECT_EQ(
        gvc_mixer_stream_get_card_index(device(true, "bluez_sink.11_22_33_44_55_66.a2dp_sink")),
        (gint64)gvc_mixer_card_get_index(c));
}

TEST_F(Cards, ProfileChangeReachesTheServerAndIsRecordedOnConfirmation)
{
    GvcMixerCard* c = card();
    ASSERT_TRUE(gvc_mixer_card_change_profile(c, "off"));
    EXPECT_STREQ(gvc_mixer_card_get_profile(c)->profile, "a2dp_sink");  // not yet confirmed
    ASSERT_TRUE(
        wait_until([&] { return g_strcmp0(gvc_mixer_card_get_profile(c)->profile, "off") == 0; }));
    EXPECT_EQ(active_on_server(), "off");
    ASSERT_TRUE(
        wait_until([&] { return !device(true, "bluez_sink.11_22_33_44_55_66.a2dp_sink"); }));
    g_autofree char* human = nullptr;
    g_object_get(c, "human-profile", &human, nullptr);
    EXPECT_STREQ(human, "Off");

    // a change made elsewhere arrives with the next card report
    run_command({"pactl", "set-card-profile", kCard, "a2dp_sink"});
    ASSERT_TRUE(wait_until(
        [&] { return g_strcmp0(gvc_mixer_card_get_profile(c)->profile, "a2dp_sink") == 0; }));
}

TEST_F(Cards, RemovedCardIsAnnouncedAndAPendingChangeDoesNotCallBack)
{
    guint index = gvc_mixer_card_get_index(card());
    ASSERT_TRUE(gvc_mixer_card_change_profile(card(), "off"));
    headset("remove");
    ASSERT_TRUE(wait_until([&] { return saw("card-removed", index); }));
    EXPECT_EQ(gvc_mixer_control_lookup_card_id(control, index), nullptr);
    spin(0.5);
}

TEST_F(Cards, ProfileChangeWorksThroughTheNewConnectionAfterARestart)
{
    clear_log();
    guint old_index = gvc_mixer_card_get_index(card());
    pulse_control("kill");
    ASSERT_TRUE(wait_until(
        [&] { return logged("Connection failed, reconnecting...", Match::Contains, kAllLevels); }));
    EXPECT_TRUE(wait_until([&] { return saw("card-removed", old_index); }, 10));
    pulse_control("start");
    ASSERT_TRUE(wait_until([&] { return ready_count == 2; }, 30));
    headset("remove");
    headset("add");
    ASSERT_TRUE(wait_until([&] { return card() != nullptr; }, 20));
    GvcMixerCard* c = card();
    EXPECT_EQ(gvc_mixer_card_get_pa_context(c), gvc_mixer_control_get_pa_context(control));
    ASSERT_TRUE(gvc_mixer_card_change_profile(c, "off"));
    ASSERT_TRUE(
        wait_until([&] { return g_strcmp0(gvc_mixer_card_get_profile(c)->profile, "off") == 0; }));
    EXPECT_EQ(active_on_server(), "off");
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // debug lines too: the tests look at what the log filter lets through
    tcc::test::install_log_capture({.debug = true});
    return RUN_ALL_TESTS();
}
