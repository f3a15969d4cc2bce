// password-verifier USER PASSWORD
// password-verifier USER -          (the password on standard input)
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
//
// A password given as an argument is readable by every local user in
// /proc/PID/cmdline until the program wipes it, which is the first thing it
// does; callers that can should give "-" and write the password to standard
// input (up to the first line end), where nobody else can see it.
//
// Killing the program during its pause, or running many at once, must not
// buy more guesses: failures are counted per account in a state file of
// root's under /run, and after a few of them every check of that account is
// answered as wrong for a while.

#include <crypt.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char *shadow_path = "/etc/shadow";
constexpr int line_size = 256;
constexpr time_t wrong_answer_delay_s = 2;

// Longer passwords are answered as wrong.
constexpr std::size_t max_password = 4096;

// After max_failures failed checks of an account, every check of it is
// answered as wrong until lock_s seconds have passed since the last one.
constexpr const char *state_dir = "/run/tarvo-password-verifier";
constexpr const char *state_name = "failures";
constexpr const char *state_new_name = "failures.new";
constexpr int max_failures = 5;
constexpr long lock_s = 300;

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

// The failure counts: one line "COUNT SECONDS USER" per account, SECONDS the
// boot-time clock at its last failure. The folder is root's; its lock is
// held for every read and change, and the file is replaced in one step.
struct Failures {
    long count;
    long last;
    std::string user;
};

long now_s()
{
    struct timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec;
}

class FailureLog {
public:
    ~FailureLog()
    {
        if (dir_ >= 0)
            close(dir_);
    }

    // Opens and locks the folder, making it when it is missing; false when
    // it is not a folder that only root can change.
    bool open_locked()
    {
        if (mkdir(state_dir, 0700) != 0 && errno != EEXIST)
            return false;
        dir_ = open(state_dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir_ < 0)
            return false;
        struct stat info {};
        if (fstat(dir_, &info) != 0 || info.st_uid != geteuid() || (info.st_mode & 022) != 0)
            return false;
        while (flock(dir_, LOCK_EX) != 0)
            if (errno != EINTR)
                return false;
        return true;
    }

    std::vector<Failures> read() const
    {
        std::vector<Failures> records;
        const int fd = openat(dir_, state_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return records;
        std::unique_ptr<FILE, int (*)(FILE *)> file(fdopen(fd, "r"), &std::fclose);
        if (!file) {
            close(fd);
            return records;
        }
        const long now = now_s();
        char line[line_size * 2];
        while (std::fgets(line, sizeof line, file.get())) {
            long count = 0, last = 0;
            int used = 0;
            if (std::sscanf(line, "%ld %ld %n", &count, &last, &used) != 2 || used <= 0)
                continue;
            std::string user(line + used);
            if (!user.empty() && user.back() == '\n')
                user.pop_back();
            // Counts are forgotten once their lock is over.
            if (user.empty() || count <= 0 || last > now || now - last >= lock_s)
                continue;
            records.push_back({count, last, user});
        }
        return records;
    }

    bool write(const std::vector<Failures> &records) const
    {
        std::string text;
        for (const Failures &r : records)
            text += std::to_string(r.count) + ' ' + std::to_string(r.last) + ' ' + r.user + '\n';
        unlinkat(dir_, state_new_name, 0);
        const int fd = openat(dir_, state_new_name,
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ok = close(fd) == 0 && ok;
        return ok && renameat(dir_, state_new_name, dir_, state_name) == 0;
    }

private:
    int dir_ = -1;
};

// Counts a check of USER as failed before it is made, so that checks cut
// short and checks running side by side count as well. False when the
// account is locked, or the count cannot be kept: then nothing is checked.
bool reserve_check(const char *user)
{
    FailureLog log;
    if (!log.open_locked()) {
        std::perror("password-verifier: cannot keep failure counts in /run");
        return false;
    }
    std::vector<Failures> records = log.read();
    Failures *mine = nullptr;
    for (Failures &r : records)
        if (r.user == user)
            mine = &r;
    if (mine && mine->count >= max_failures)
        return false;
    if (!mine) {
        records.push_back({0, 0, user});
        mine = &records.back();
    }
    mine->count++;
    mine->last = now_s();
    return log.write(records);
}

// A right password clears the account's count.
void clear_failures(const char *user)
{
    FailureLog log;
    if (!log.open_locked())
        return;
    std::vector<Failures> records = log.read();
    std::vector<Failures> others;
    for (Failures &r : records)
        if (r.user != user)
            others.push_back(std::move(r));
    log.write(others);
}

// Reads the password from standard input: everything up to the first line
// end or the end of the input. False for a password with a NUL byte or
// longer than max_password.
bool read_password(int fd, char *password)
{
    std::size_t used = 0;
    for (;;) {
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            break;
        if (c == '\0' || used == max_password) {
            explicit_bzero(password, used);
            return false;
        }
        password[used++] = c;
    }
    password[used] = '\0';
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // First of all: the password leaves the command line, which every local
    // user can read.
    static char password[max_password + 1];
    bool usable = false;
    bool from_input = false;
    for (int i = 2; i < argc; ++i) {
        const std::size_t length = std::strlen(argv[i]);
        if (i == 2 && std::strcmp(argv[i], "-") == 0) {
            from_input = true;
        } else if (i == 2 && length <= max_password) {
            std::memcpy(password, argv[i], length + 1);
            usable = true;
        }
        explicit_bzero(argv[i], length);
    }

    if (argc != 3) {
        explicit_bzero(password, sizeof password);
        return 0;
    }

    const char *user = argv[1];
    if (!may_ask_about(user)) {
        explicit_bzero(password, sizeof password);
        return 0;
    }
    if (from_input)
        usable = read_password(STDIN_FILENO, password);

    bool matches = false;
    if (usable && std::strchr(user, '\n') == nullptr && reserve_check(user)) {
        matches = checkpwd(user, password);
        if (matches)
            clear_failures(user);
    }
    explicit_bzero(password, sizeof password);

    if (matches) {
        std::fputs("Success", stdout);
        return 0;
    }
    wait_after_wrong_answer();
    return 0;
}
