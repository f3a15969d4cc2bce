/* Linked into the helper programs in sanitizer builds only.
 *
 * The helpers run with user ids that differ from their caller's (set-user-id,
 * or started through setpriv by the tests).  The kernel then marks the
 * process as a secure exec, so the sanitizer runtime ignores ASAN_OPTIONS,
 * and LeakSanitizer, which cannot inspect such a process, aborts at exit.
 * Leaks are therefore checked only when the real and effective user ids
 * agree. */
#include <unistd.h>

const char* __asan_default_options(void);

const char* __asan_default_options(void)
{
    return getuid() == geteuid() ? "" : "detect_leaks=0";
}
