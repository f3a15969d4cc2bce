// password-verifier USER PASSWORD
//
// Tells whether PASSWORD is the current password of USER by hashing it with
// crypt(3) against the user's entry in the shadow password file. Prints
// "Success" (no line end) when it is, nothing otherwise; the exit status is
// always 0.
//
// The program is installed set-user-id root so that it can read the shadow
// file. A caller that is not root gets answers only for its own account, and
// every wrong answer costs it a pause, so that the program cannot be used to
// try passwords of other accounts or to try many passwords quickly.

#include <crypt.h>
#include <pwd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr const char *shadow_path = "/etc/shadow";
constexpr int line_size = 256;
constexpr time_t wrong_answer_delay_s = 2;

// Lengths are not secret (the hash method fixes them); the bytes are
// compared without stopping at the first difference.
bool same_hash(const char *computed, const char *stored)
{
    const std::size_t length = std::strlen(stored);
    if (std::strlen(computed) != length)
        return false;
    volatile unsigned char difference = 0;
    for (std::size_t i = 0; i < length; ++i)
        difference = difference | static_cast<unsigned char>(computed[i] ^ stored[i]);
    return difference == 0;
}

// Empty fields and locked or disabled entries ("!..." and "*...") never
// match, whatever crypt makes of them.
bool is_usable_hash(const char *stored)
{
    return stored[0] != '\0' && stored[0] != '!' && stored[0] != '*';
}

bool password_matches(const char *password, const char *stored)
{
    // crypt_data is large; keep it off the stack and wipe it after use.
    auto data = std::make_unique<crypt_data>();
    const char *hashed = crypt_rn(password, stored, data.get(), sizeof *data);
    const bool matches = hashed != nullptr && same_hash(hashed, stored);
    explicit_bzero(data.get(), sizeof *data);
    return matches;
}

struct FileCloser {
    void operator()(FILE *file) const { std::fclose(file); }
};

// The shadow file is read in pieces of at most line_size - 1 bytes; a longer
// line is read in several pieces, each taken as a line of its own. The first
// entry of USER decides.
bool checkpwd(const char *user, const char *password)
{
    std::unique_ptr<FILE, FileCloser> shadow(std::fopen(shadow_path, "re"));
    if (!shadow) {
        std::perror("/etc/shadow fail to read\n");
        return false;
    }

    char line[line_size];
    bool matches = false;
    while (std::fgets(line, sizeof line, shadow.get())) {
        // Fields are read afresh for every line: an empty field stays empty.
        char name[line_size] = "";
        char stored[line_size] = "";
        std::sscanf(line, "%255[^:]:%255[^:]", name, stored);
        if (std::strcmp(name, user) != 0)
            continue;
        matches = is_usable_hash(stored) && password_matches(password, stored);
        explicit_bzero(stored, sizeof stored);
        break;
    }
    explicit_bzero(line, sizeof line);
    return matches;
}

// The account a caller that is not root may ask about: its own.
bool may_ask_about(const char *user)
{
    const uid_t caller = getuid();
    if (caller == 0)
        return true;
    const struct passwd *entry = getpwuid(caller);
    return entry != nullptr && std::strcmp(entry->pw_name, user) == 0;
}

void wait_after_wrong_answer()
{
    struct timespec until {};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += wrong_answer_delay_s;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 0;

    const char *user = argv[1];
    char *password = argv[2];

    if (!may_ask_about(user)) {
        explicit_bzero(password, std::strlen(password));
        return 0;
    }

    const bool matches = checkpwd(user, password);
    explicit_bzero(password, std::strlen(password));

    if (matches) {
        std::fputs("Success", stdout);
        return 0;
    }
    wait_after_wrong_answer();
    return 0;
}
