// The system check page in the headless session: the installed shell.ui and
// export dialog, the system-information stand-in on the private system bus,
// and /etc/lsb-release and /tmp/sysinfo in a private mount namespace.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <config.h>

#include <string>
#include <vector>

#include "panels/system-check/export-diagnose-info.h"
#include "panels/system-check/tarvo-system-info.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"
#include "support/log-capture.h"
#include "support/mock-calls.h"
#include "support/shell-fixture.h"
#include "support/wait.h"
#include "syscheck-fixture.h"

namespace {

using namespace tcc::test;

// The tests compare these texts exactly, so spacing counts: this one ends in a blank.
constexpr const char* kProgress =
    "System diagnostics in progress, the whole process takes a few minutes, please be "
    "patient...... ";
constexpr const char* kFailure =
    "Failed to call the system diagnostics service, please check the related services of "
    "tarvo-system-info are running";
constexpr const char* kTimedOut =
    "The system diagnosis did not report a result in time, please try again.";
constexpr const char* kOk = "The system check is ok!";
constexpr const char* kDiagnoseFirst =
    "Please make a system diagnosis first and then export the information.";
// The double blank belongs to the expected text.
constexpr const char* kNothingChosen = "Did  not check any information";
constexpr const char* kExported = "The sysinfo.tar.gz has been exported to the desktop.";
constexpr const char* kExportFailed = "Export information failed";

// The test's time-out of a diagnosis (set before the page reads it).
constexpr const char* kTimeoutMs = "1500";

// Runs parallel to kChecks: the file at index i belongs to the check button at index i, and the
// exported statuses use the same order. "syslog", for example, is index 3 and so checkbutton1.
const std::vector<std::string> kAllFiles = {"tainfo", "boot",         "dmesg",        "syslog",
                                            "kernel", "verification", "installed_pkg"};
// In entry order, which is not the order of the numbers in the ids: the first entry is
// checkbutton4 and the fourth checkbutton1.
const char* const kChecks[] = {"checkbutton4", "checkbutton2", "checkbutton3", "checkbutton1",
                               "checkbutton5", "checkbutton6", "checkbutton7"};

std::string page_text()
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget("diagnose_info_text")));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // The buffer returns a copy that is ours to free; the std::string is built before g_autofree
    // releases it.
    g_autofree char* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    return text;
}

std::string diagnose_label()
{
    return gtk_button_get_label(GTK_BUTTON(widget("diagnose_button")));
}

bool buttons_sensitive()
{
    return gtk_widget_get_sensitive(widget("diagnose_button")) &&
           gtk_widget_get_sensitive(widget("export_diagnose_button"));
}

// Not the negation of buttons_sensitive(): with just one of the two buttons sensitive, both
// functions return false.
bool buttons_insensitive()
{
    return !gtk_widget_get_sensitive(widget("diagnose_button")) &&
           !gtk_widget_get_sensitive(widget("export_diagnose_button"));
}

GtkWidget* dialog_child(const char* id)
{
    return find_descendant(tcc::syscheck::export_dialog_window(), id);
}

std::string status_text()
{
    GtkWidget* label = dialog_child("label2");
    // The placeholder makes a missing label show up as a readable mismatch in the test output.
    return label ? gtk_label_get_text(GTK_LABEL(label)) : "<no label2>";
}

// Also false when there is no dialog or no such button.
bool export_sensitive()
{
    GtkWidget* button = dialog_child("button1");
    return button && gtk_widget_get_sensitive(button);
}

// i is the entry's index in kChecks, 0 to 6, and not the number in the id: check_active(0) reads
// checkbutton4. The dialog has to be open.
bool check_active(int i)
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(dialog_child(kChecks[i])));
}

bool check_sensitive(int i)
{
    return gtk_widget_get_sensitive(dialog_child(kChecks[i]));
}

// The page's connection to the system bus (the process's shared one).
std::string page_unique_name()
{
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    // Without a bus the name is empty, which the caller has to check before using it as a
    // destination.
    return bus ? g_dbus_connection_get_unique_name(bus) : "";
}

// A fresh main window from the installed shell.ui with the page set up and
// its proxy ready.
class SystemCheckPage : public ShellFixture {
protected:
    // Answers, files and log are put back before the shell starts, so the page never sees the
    // previous test's state and its start-up messages stay in the log. The default is no
    // /tmp/sysinfo and no lsb-release; tests that need them create them before opening the dialog.
    // Waiting for the proxy keeps a test from pressing a button before the page can reach the
    // service.
    void SetUp() override
    {
        sysinfo_reset();
        set_sysinfo_files({});
        set_lsb_release(std::nullopt);
        clear_log();
        start_shell({add_tarvo_system_info_app, destory_tarvo_system_info_app, "data_system"});
        ASSERT_TRUE(wait_until([] { return tcc::syscheck::service_proxy() != nullptr; }));
    }

    void TearDown() override
    {
        stop_shell();
        // A test may end with the dialog open; closing the shell has to take it along.
        EXPECT_EQ(tcc::syscheck::export_dialog_window(), nullptr);
    }

    // Presses the diagnosis button and checks the state it leaves at once.
    void press_diagnose()
    {
        // The click runs its handlers before returning, so the checks below see the state before
        // the main loop can deliver any answer.
        gtk_button_clicked(GTK_BUTTON(widget("diagnose_button")));
        EXPECT_EQ(diagnose_label(), "diagnosing");
        EXPECT_TRUE(buttons_insensitive());
    }

    // Waits for the text only. Label and buttons are checked right after it without waiting, so
    // the page must have restored them by the time the final text is visible.
    void expect_finished(const std::string& text)
    {
        EXPECT_TRUE(wait_until([&] { return page_text() == text; })) << page_text();
        EXPECT_EQ(diagnose_label(), "Start Diagnose");
        EXPECT_TRUE(buttons_sensitive());
    }

    // The dialog has to exist as soon as the click returns. The entries are expected to reflect
    // /tmp/sysinfo and lsb-release at this moment, so both are prepared before the call.
    void open_export_dialog()
    {
        gtk_button_clicked(GTK_BUTTON(widget("export_diagnose_button")));
        ASSERT_NE(tcc::syscheck::export_dialog_window(), nullptr);
        iterate();
    }
};

TEST_F(SystemCheckPage, ResultOkAfterTheProgressText)
{
    // The delay leaves time to observe the progress text before the result replaces it; it has to
    // stay shorter than the page's time-out.
    sysinfo_steer("SetReturnDelay", g_variant_new("(u)", 400u));
    press_diagnose();
    ASSERT_TRUE(wait_until([] { return page_text() == kProgress; })) << page_text();
    EXPECT_TRUE(buttons_insensitive());
    expect_finished(kOk);
    EXPECT_EQ(int(sysinfo_mock().count("start_diagnosis_daemon")), 1);
    EXPECT_TRUE(logged("get diagnose result", Match::Exact, kAllLevels));
}

TEST_F(SystemCheckPage, ResultWithChangedFiles)
{
    // A result other than "ok" is a list of paths, one per line, expected unchanged below the
    // heading.
    sysinfo_steer("SetDiagnosisResult", g_variant_new("(s)", "/etc/passwd\n/usr/bin/ls"));
    press_diagnose();
    expect_finished("The following files have been changed:\n/etc/passwd\n/usr/bin/ls");
}

// Even a start that fails shows "diagnosing" first, because press_diagnose() looks before the
// answer can arrive.
TEST_F(SystemCheckPage, StartFailureShowsTheFailureText)
{
    sysinfo_steer("SetStartMode", g_variant_new("(s)", "fail"));
    press_diagnose();
    expect_finished(kFailure);
}

TEST_F(SystemCheckPage, UnansweredStartDoesNotBlockTheWindow)
{
    sysinfo_steer("SetStartMode", g_variant_new("(s)", "never"));
    press_diagnose();
    // The call is on its way; the main loop keeps running meanwhile.
    EXPECT_TRUE(wait_until([] { return int(sysinfo_mock().count("start_diagnosis_daemon")) == 1; }));
    int ticks = 0;
    // The timer can only count while the main loop runs, so five ticks show that the pending call
    // does not block it.
    guint tick = g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
            ++*static_cast<int*>(data);
            return G_SOURCE_CONTINUE;
        },
        &ticks);
    EXPECT_TRUE(wait_until([&] { return ticks >= 5; }));
    EXPECT_EQ(diagnose_label(), "diagnosing");
    EXPECT_TRUE(buttons_insensitive());
    // A start that is never answered ends in the failure text; the time-out text belongs to a
    // start that was answered but brought no result.
    expect_finished(kFailure);
    // The timer writes to a local variable, so it has to go before the test returns.
    g_source_remove(tick);
}

TEST_F(SystemCheckPage, DiagnosisWithoutResultTimesOutAndALateResultIsShown)
{
    // The start is answered, but the mock sends no result by itself; the test emits one later by
    // hand.
    sysinfo_steer("SetAutoReturn", g_variant_new("(b)", FALSE));
    press_diagnose();
    ASSERT_TRUE(wait_until([] { return page_text() == kProgress; }));
    expect_finished(kTimedOut);
    // The tuple names the interface, the signal, the signature of its arguments and the arguments
    // themselves, each boxed as a variant by the angle brackets.
    sysinfo_steer("EmitSignal", g_variant_new_parsed(
                                   "('com.tarvo.system.info.interface', 'ReturnSignal', 's', "
                                   "[<'/boot/vmlinuz'>])"));
    // The time-out has already ended the diagnosis, yet the page must still listen and replace its
    // text.
    EXPECT_TRUE(wait_until([] {
        return page_text() == "The following files have been changed:\n/boot/vmlinuz";
    })) << page_text();
}

TEST_F(SystemCheckPage, SignalFromAnotherSenderIsIgnored)
{
    // Without an automatic result, the signals sent below are the only ones that can change the
    // progress text.
    sysinfo_steer("SetAutoReturn", g_variant_new("(b)", FALSE));
    press_diagnose();
    ASSERT_TRUE(wait_until([] { return page_text() == kProgress; }));
    // Straight to the page's connection, and to everyone.
    std::string dest = page_unique_name();
    ASSERT_FALSE(dest.empty());
    std::vector<std::string> emit = {"gdbus", "emit", "--system", "--object-path",
                                     "/CustdomObject", "--signal",
                                     "com.tarvo.system.info.interface.ReturnSignal"};
    // A signal with a destination reaches the connection whatever its match rules say, while a
    // broadcast has to pass them, so the two test different ways in. gdbus reads the argument as
    // GVariant text, hence the inner quotes.
    auto direct = emit;
    direct.insert(direct.end(), {"--dest", dest, "'forged direct'"});
    auto broadcast = emit;
    broadcast.push_back("'forged broadcast'");
    // Every text the page shows from now on.
    std::vector<std::string> shown;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget("diagnose_info_text")));
    // Records each change, because a wrong text could be overwritten before expect_finished()
    // looks. The swapped connection passes &shown as the first argument, and the plus sign turns
    // the lambda into the plain function pointer that G_CALLBACK casts.
    gulong handler = g_signal_connect_swapped(
        buffer, "changed", G_CALLBACK(+[](std::vector<std::string>* texts) {
            texts->push_back(page_text());
        }),
        &shown);
    // run() returns after gdbus has exited, so both foreign signals are sent before the service's
    // own.
    ASSERT_TRUE(run(direct));
    ASSERT_TRUE(run(broadcast));
    // The service's own signal comes after them and is the first one shown.
    sysinfo_steer("EmitSignal", g_variant_new_parsed(
                                   "('com.tarvo.system.info.interface', 'ReturnSignal', 's', "
                                   "[<'ok'>])"));
    expect_finished(kOk);
    // The buffer lives on until the shell stops, but the handler's vector is a local of this test.
    g_signal_handler_disconnect(buffer, handler);
    for (const auto& text : shown)
        EXPECT_EQ(text.find("forged"), std::string::npos) << text;
}

TEST_F(SystemCheckPage, FitsTheSmallestScreen)
{
    int width = 0;
    EXPECT_TRUE(fits_page_room(widget("tarvo_system_info_notebook"), &width)) << width;
}

TEST_F(SystemCheckPage, EveryControlOfThePageAndTheDialogIsNamed)
{
    EXPECT_EQ(unnamed_controls(widget("tarvo_system_info_notebook")), std::vector<std::string>{});
    open_export_dialog();
    EXPECT_EQ(unnamed_controls(tcc::syscheck::export_dialog_window()), std::vector<std::string>{});
}

TEST_F(SystemCheckPage, ExportWithoutFiles)
{
    open_export_dialog();
    GtkWidget* dialog = tcc::syscheck::export_dialog_window();
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Export diagnostic information");
    EXPECT_STREQ(gtk_widget_get_name(dialog), "tarvocc");
    EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(dialog)));
    for (int i = 0; i < 7; i++) {
        EXPECT_FALSE(check_active(i)) << kChecks[i];
        EXPECT_FALSE(check_sensitive(i)) << kChecks[i];
    }
    EXPECT_FALSE(export_sensitive());
    EXPECT_EQ(status_text(), kDiagnoseFirst);
    // Without an lsb-release file the first entry stays visible; only the community edition hides
    // it.
    EXPECT_TRUE(gtk_widget_get_visible(dialog_child("checkbutton4")));
    EXPECT_TRUE(logged("files: /tmp/sysinfo/tainfo", Match::Exact, kAllLevels));
    EXPECT_TRUE(logged("the lsb-release does not exist"));
}

TEST_F(SystemCheckPage, ExportFollowsTheFilesThatExist)
{
    set_sysinfo_files({"boot", "syslog", "installed_pkg"});
    open_export_dialog();
    // boot, syslog and installed_pkg are entries 1, 3 and 6. An existing file makes its entry both
    // checked and sensitive, and the export then sends this same pattern.
    const bool expected[] = {false, true, false, true, false, false, true};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(check_active(i), expected[i]) << kChecks[i];
        EXPECT_EQ(check_sensitive(i), expected[i]) << kChecks[i];
    }
    EXPECT_TRUE(export_sensitive());
    EXPECT_EQ(status_text(), "");
    gtk_button_clicked(GTK_BUTTON(dialog_child("button1")));
    EXPECT_TRUE(wait_until([] { return status_text() == kExported; })) << status_text();
    EXPECT_EQ(export_calls(), (std::vector<std::vector<bool>>{
                                  {false, true, false, true, false, false, true}}));
    // A finished export leaves the button usable for another one.
    EXPECT_TRUE(export_sensitive());
}

TEST_F(SystemCheckPage, ExportSendsTheEntriesInTheirOrder)
{
    set_sysinfo_files(kAllFiles);
    open_export_dialog();
    // Entry 3 is checkbutton1, entry 5 checkbutton6.
    gtk_button_clicked(GTK_BUTTON(dialog_child("checkbutton1")));
    gtk_button_clicked(GTK_BUTTON(dialog_child("checkbutton6")));
    gtk_button_clicked(GTK_BUTTON(dialog_child("button1")));
    EXPECT_TRUE(wait_until([] { return status_text() == kExported; })) << status_text();
    // All seven entries start checked and the clicks clear 3 and 5. A list ordered by the numbers
    // in the ids would have its false values at 0 and 5 instead.
    EXPECT_EQ(export_calls(), (std::vector<std::vector<bool>>{
                                  {true, true, true, false, true, false, true}}));
}

TEST_F(SystemCheckPage, UncheckingEverythingDisablesTheExport)
{
    // These two files check checkbutton3 and checkbutton5. The first click leaves one entry, so
    // the export stays possible; the second leaves none, and checking one again brings it back and
    // clears the message.
    set_sysinfo_files({"dmesg", "kernel"});
    open_export_dialog();
    gtk_button_clicked(GTK_BUTTON(dialog_child("checkbutton3")));
    EXPECT_TRUE(export_sensitive());
    EXPECT_EQ(status_text(), "");
    gtk_button_clicked(GTK_BUTTON(dialog_child("checkbutton5")));
    EXPECT_FALSE(export_sensitive());
    EXPECT_EQ(status_text(), kNothingChosen);
    gtk_button_clicked(GTK_BUTTON(dialog_child("checkbutton5")));
    EXPECT_TRUE(export_sensitive());
    EXPECT_EQ(status_text(), "");
}

TEST_F(SystemCheckPage, CommunityEditionHidesAndNeverSendsTheFirstEntry)
{
    set_lsb_release("DISTRIB_ID=Tarvo\nDISTRIB_EDITION = community\n");
    // The first entry's file exists too, so its false status can come only from the edition.
    set_sysinfo_files(kAllFiles);
    open_export_dialog();
    EXPECT_FALSE(gtk_widget_get_visible(dialog_child("checkbutton4")));
    gtk_button_clicked(GTK_BUTTON(dialog_child("button1")));
    EXPECT_TRUE(wait_until([] { return status_text() == kExported; })) << status_text();
    // A click on another entry recomputes the statuses: still false.
    gtk_button_clicked(GTK_BUTTON(dialog_child("checkbutton2")));
    gtk_button_clicked(GTK_BUTTON(dialog_child("button1")));
    // The label may still show the first export's success, so the second export is awaited by the
    // number of calls.
    EXPECT_TRUE(wait_until([] { return export_calls().size() == 2; }));
    EXPECT_EQ(export_calls(), (std::vector<std::vector<bool>>{
                                  {false, true, true, true, true, true, true},
                                  {false, false, true, true, true, true, true}}));
}

TEST_F(SystemCheckPage, CommunityEditionWithOnlyTheFirstFileHasNothingToExport)
{
    set_lsb_release("DISTRIB_EDITION=community\n");
    set_sysinfo_files({"tainfo"});
    open_export_dialog();
    // The hidden entry's file exists but does not count, so the dialog behaves as if nothing had
    // been collected.
    EXPECT_FALSE(export_sensitive());
    EXPECT_EQ(status_text(), kDiagnoseFirst);
    // Another entry's click leaves the hidden one out of the count.
    gtk_button_clicked(GTK_BUTTON(dialog_child("checkbutton7")));
    gtk_button_clicked(GTK_BUTTON(dialog_child("checkbutton7")));
    EXPECT_FALSE(export_sensitive());
    EXPECT_EQ(status_text(), kNothingChosen);
}

TEST_F(SystemCheckPage, ASecondPressRaisesTheOpenDialog)
{
    open_export_dialog();
    GtkWidget* first = tcc::syscheck::export_dialog_window();
    gtk_button_clicked(GTK_BUTTON(widget("export_diagnose_button")));
    // The same pointer shows that the dialog was reused and no second one was built.
    EXPECT_EQ(tcc::syscheck::export_dialog_window(), first);
    gtk_button_clicked(GTK_BUTTON(dialog_child("close_button")));
    EXPECT_EQ(tcc::syscheck::export_dialog_window(), nullptr);
    // Opening once more shows that closing left no stale window behind; this dialog stays open for
    // TearDown().
    open_export_dialog();
}

TEST_F(SystemCheckPage, MissingDialogFileIsLogged)
{
    // The page was built in SetUp(), so hiding the folder now affects just the loading of the
    // dialog.
    ASSERT_TRUE(hide_folder(UIDIR));
    gtk_button_clicked(GTK_BUTTON(widget("export_diagnose_button")));
    // The folder returns right after the click, before the checks and before the next test starts
    // a shell.
    unhide_folder(UIDIR);
    EXPECT_EQ(tcc::syscheck::export_dialog_window(), nullptr);
    EXPECT_TRUE(logged("Could not load user interface file: "));
    EXPECT_TRUE(buttons_sensitive());
}

// One scripted outcome of an export and the status text it must lead to. An empty error means that
// the mock answers with reply.
struct ExportReply {
    const char* name;
    const char* reply;  // the service's answer
    const char* error;  // or its error
    const char* shown;
};

// SystemCheckPage is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ExportReplies : public SystemCheckPage, public testing::WithParamInterface<ExportReply> {};

TEST_P(ExportReplies, ShowTheirText)
{
    const auto& c = GetParam();
    sysinfo_steer("SetExportReply", g_variant_new("(s)", c.reply));
    sysinfo_steer("SetExportError", g_variant_new("(s)", c.error));
    set_sysinfo_files({"boot"});
    open_export_dialog();
    gtk_button_clicked(GTK_BUTTON(dialog_child("button1")));
    // Waiting for the call first tells a request that never left from an answer shown wrongly.
    EXPECT_TRUE(wait_until([] { return export_calls().size() == 1; }));
    EXPECT_TRUE(wait_until([&] { return status_text() == c.shown; })) << status_text();
}

// Success depends on the exact reply: "other_text" differs from it by a final full stop alone and
// must count as a failure.
INSTANTIATE_TEST_SUITE_P(
    Replies, ExportReplies,
    testing::Values(ExportReply{"success", "Info has Been Export At Desktop", "", kExported},
                    ExportReply{"other_text", "Info has Been Export At Desktop.", "",
                                kExportFailed},
                    ExportReply{"empty_text", "", "", kExportFailed},
                    ExportReply{"error", "", "disk full", kExportFailed}),
    [](const testing::TestParamInfo<ExportReply>& info) { return std::string(info.param.name); });

// With a system bus on which nobody owns the service's name (the session
// bus stands in for it) and with no system bus at all.
class WithoutService : public ShellFixture {
protected:
    // Leaves out the mock's reset, as the mock cannot be reached on this bus; the test itself sets
    // up and removes the sysinfo files.
    void SetUp() override
    {
        start_shell({add_tarvo_system_info_app, destory_tarvo_system_info_app, "data_system"});
    }
};

TEST_F(WithoutService, DiagnosisAndExportFail)
{
    // An unset variable compares as different from "none", since g_strcmp0() accepts null.
    bool has_bus = g_strcmp0(g_getenv("TARVO_SYSCHECK_BUS"), "none") != 0;
    // A proxy can exist although nobody owns the name, so with a bus its creation is awaited.
    // Without a bus no proxy will come, and the logged connection error marks the end of the
    // attempt.
    if (has_bus)
        ASSERT_TRUE(wait_until([] { return tcc::syscheck::service_proxy() != nullptr; }));
    else
        ASSERT_TRUE(wait_until([] { return logged("获取dbus连接出错"); }));
    gtk_button_clicked(GTK_BUTTON(widget("diagnose_button")));
    EXPECT_TRUE(wait_until([] { return page_text() == kFailure; }, 3)) << page_text();
    EXPECT_EQ(diagnose_label(), "Start Diagnose");
    EXPECT_TRUE(buttons_sensitive());

    // One file is enough to make the export button usable; the dialog must open without the
    // service and report the failure only after the click.
    set_sysinfo_files({"boot"});
    gtk_button_clicked(GTK_BUTTON(widget("export_diagnose_button")));
    ASSERT_NE(tcc::syscheck::export_dialog_window(), nullptr);
    gtk_button_clicked(GTK_BUTTON(dialog_child("button1")));
    EXPECT_TRUE(wait_until([] { return status_text() == kExportFailed; }, 3))
        << status_text();
    set_sysinfo_files({});
}

}  // namespace

// The order matters. The mount namespace is changed for the calling thread and inherited by
// threads started later, so this comes before gtk_init(). The environment is also set before then,
// because the shared bus connection keeps the address it was opened with.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    std::string message;
    if (!enter_private_paths(message)) {
        g_printerr("%s\n", message.c_str());
        return 1;
    }
    g_setenv("TARVO_SYSTEM_CHECK_TIMEOUT_MS", kTimeoutMs, TRUE);
    // TARVO_SYSCHECK_BUS: "session" puts the page on a bus where nobody owns
    // the service's name, "none" on no bus at all; each runs only the tests
    // without the service.
    const char* variant = g_getenv("TARVO_SYSCHECK_BUS");
    std::string filter = GTEST_FLAG_GET(filter);
    if (g_strcmp0(variant, "session") == 0 || g_strcmp0(variant, "none") == 0) {
        const char* address = g_strcmp0(variant, "session") == 0
                                  ? g_getenv("DBUS_SESSION_BUS_ADDRESS")
                                  : "unix:path=/nonexistent/system_bus_socket";
        g_setenv("DBUS_SYSTEM_BUS_ADDRESS", address, TRUE);
        // Replaces any filter given on the command line.
        GTEST_FLAG_SET(filter, "WithoutService.*");
    } else {
        // In a filter the first "-" starts the excluded patterns and ":" separates them. "*"
        // becomes "*-WithoutService.*", and "A.*-A.b" becomes "A.*-A.b:WithoutService.*".
        bool has_negative = filter.find('-') != std::string::npos;
        GTEST_FLAG_SET(filter, filter + (has_negative ? ":" : "-") + "WithoutService.*");
    }
    gtk_init(&argc, &argv);
    install_log_capture();
    return RUN_ALL_TESTS();
}
