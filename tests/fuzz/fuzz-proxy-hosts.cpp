// The ignored-hosts list: adding, listing and removing hosts.
#include <glib.h>

#include <string>

#include "fuzz-input.h"
#include "panels/network/proxy-hosts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto texts = tcc::fuzz::pieces(data, size, 16);
    std::vector<const char*> strv;
    // The pointers borrow from texts, which must stay unchanged for as long as strv is in use.
    for (const auto& t : texts)
        strv.push_back(t.c_str());
    // The null ends the array, as a GStrv reader expects.
    strv.push_back(nullptr);
    GSList* hosts = tcc::proxy::hosts_from_strv(strv.data());
    tcc::proxy::append_host(&hosts, texts[0].c_str());
    g_auto(GStrv) listed = tcc::proxy::hosts_to_strv(hosts);
    for (const auto& t : texts)
        tcc::proxy::remove_first_host(&hosts, t.c_str());
    // The first text went in twice, once from the array and once through append_host, and one
    // removal was made per text, so one host must be left over. An empty first text is left out of
    // this check.
    if (!texts[0].empty() && g_slist_length(hosts) != 1)
        __builtin_trap();
    tcc::proxy::free_hosts(&hosts);
    return 0;
}
