#include "as-user.h"

#include <glib.h>
#include <unistd.h>

#include <cstdlib>

namespace tcc::test {

namespace {

bool give_tree(const std::string& tree, const char* owner)
{
    g_autofree char* quoted = g_shell_quote(tree.c_str());
    g_autofree char* command = g_strdup_printf("chown -R %s %s", owner, quoted);
    return system(command) == 0;
}

}  // namespace

AsOrdinaryUser::AsOrdinaryUser(const std::string& tree) : tree_(tree)
{
    if (geteuid() != 0)
        return;
    g_autofree char* owner = g_strdup_printf("%u:%u", kOrdinaryUid, kOrdinaryGid);
    ok_ = give_tree(tree_, owner) && setresgid(-1, kOrdinaryGid, 0) == 0 &&
          setresuid(-1, kOrdinaryUid, 0) == 0;
    dropped_ = true;
}

AsOrdinaryUser::~AsOrdinaryUser()
{
    if (!dropped_)
        return;
    if (setresuid(-1, 0, 0) != 0 || setresgid(-1, 0, 0) != 0)
        abort();  // a test that cannot become root again must not go on
    give_tree(tree_, "0:0");
}

}  // namespace tcc::test
