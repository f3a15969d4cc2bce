#include "shell-startup.h"

#include <glib/gi18n.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>

#include "command-line.h"
#include "config.h"
#include "panel-calls.h"
#include "shell-window.h"

namespace tcc {

namespace {

// Runs the edition's package query in the background; result() waits for it
// and tells whether it printed anything, as getRunCmdOutput() would.
class EditionProbe {
public:
    EditionProbe()
    {
        const char* argv[] = {"/bin/sh", "-c", "dpkg -l | grep tarvo-user-guide | grep 'qeb'", nullptr};
        g_autoptr(GError) error = nullptr;
        if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                      G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_, nullptr,
                                      &out_, nullptr, &error))
            g_debug("Could not run the edition query: %s", error->message);
    }
    EditionProbe(const EditionProbe&) = delete;
    EditionProbe& operator=(const EditionProbe&) = delete;
    ~EditionProbe() { finish(); }

    int result()
    {
        if (out_ < 0)
            return answer_;
        char buffer[128];
        ssize_t n;
        do
            n = read(out_, buffer, sizeof buffer);
        while (n < 0 && errno == EINTR);
        answer_ = n > 0 ? 1 : 0;
        finish();
        return answer_;
    }

private:
    void finish()
    {
        if (out_ >= 0) {
            close(out_);
            out_ = -1;
        }
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
            g_spawn_close_pid(pid_);
            pid_ = 0;
        }
    }

    GPid pid_ = 0;
    int out_ = -1;
    int answer_ = 0;
};

}  // namespace

bool shell_setup(int* argc, char*** argv, int* status)
{
    setlocale(LC_ALL, "");
    bindtextdomain(GETTEXT_PACKAGE, LOCALEDIR);
    bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
    textdomain(GETTEXT_PACKAGE);

    tarvo_init(argc, argv);

    // A later start hands its request to the running instance before any
    // panel is set up, so it leaves no trace and ends quickly.
    if (!unique_register()) {
        *status = 0;
        return false;
    }

    // The edition flag: set when the guide package of the edition with the
    // system check is installed.  The package query runs while the window
    // and the panels are built; its answer is needed from the navigation on.
    EditionProbe edition_probe;

    init_mainwindow();
    dispalyIsOk = run_panel_setup(builder);

    if (builder) {
        GObject* object = gtk_builder_get_object(builder, _("window1"));
        window = object && GTK_IS_WINDOW(object) ? GTK_WIDGET(object) : nullptr;
    }
    if (!window) {
        g_warning("Could not find widget %s", "window1");
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    }
    gtk_widget_set_name(window, _("tarvocc"));
    g_signal_connect(window, "key_press_event", G_CALLBACK(dealKeyPress), nullptr);

    isPMQ = edition_probe.result();
    init_signals();

    g_signal_connect(window, "delete_event", G_CALLBACK(on_all_quit), builder);
    *status = 0;
    return true;
}

int shell_main(int argc, char** argv)
{
    int status = 0;
    if (!shell_setup(&argc, &argv, &status))
        return status;
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

}  // namespace tcc
