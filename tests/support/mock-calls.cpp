/*
 * Queries and steers D-Bus mock objects through their control interface: it reads back the calls
 * they received, clears that record and updates their properties. Requests share one blocking
 * helper, which reports a bus error as a test failure and returns null, so the readers then give
 * an empty list. Recorded arguments are turned into strings by one decoder. The functions at the
 * end only pair a bus with a name and path; the bus is contacted when a method is used.
 */
#include "mock-calls.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "wait.h"

namespace tcc::test {

namespace {

constexpr const char* kMockIface = "org.freedesktop.DBus.Mock";

// args is an array of boxed variants, so each child is unwrapped once. The string Foo becomes
// 'Foo' with quotes in args but plain Foo in texts; the number 5 is 5 in both, since printing
// leaves out type annotations.
MockCall read_call(guint64 time, std::string method, GVariant* args)
{
    MockCall call;
    call.time = time;
    call.method = std::move(method);
    for (gsize i = 0; i < g_variant_n_children(args); i++) {
        g_autoptr(GVariant) boxed = g_variant_get_child_value(args, i);
        g_autoptr(GVariant) value = g_variant_get_variant(boxed);
        g_autofree char* printed = g_variant_print(value, FALSE);
        call.args.emplace_back(printed);
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
            g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH))
            call.texts.emplace_back(g_variant_get_string(value, nullptr));
        else
            call.texts.emplace_back(printed);
    }
    return call;
}

}  // namespace

// Uses the printed forms, so a string a and the number 5 give 'a',5; commas inside an argument are
// not escaped.
std::string MockCall::joined() const
{
    std::string s;
    for (const std::string& a : args)
        s += (s.empty() ? "" : ",") + a;
    return s;
}

MockObject::MockObject(GBusType bus, std::string name, std::string path)
    : bus_(bus), name_(std::move(name)), path_(std::move(path))
{
}

// The caller owns the reply and must unref it. A reply that doesn't fit reply_type counts as an
// error; a null reply_type accepts any. The call gives up after 5000 ms.
GVariant* MockObject::mock_call(const char* method, GVariant* args, const char* reply_type) const
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(bus_, nullptr, &error);
    if (!bus) {
        // The bus call would consume floating arguments; without a connection they must be sunk
        // and released here.
        if (args)
            g_variant_unref(g_variant_ref_sink(args));
        ADD_FAILURE() << "no bus for " << name_ << ": " << error->message;
        return nullptr;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, name_.c_str(), path_.c_str(), kMockIface, method, args,
        reply_type ? G_VARIANT_TYPE(reply_type) : nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        &error);
    if (!reply)
        ADD_FAILURE() << name_ << " " << path_ << " Mock." << method << ": " << error->message;
    return reply;
}

std::vector<MockCall> MockObject::calls() const
{
    std::vector<MockCall> result;
    g_autoptr(GVariant) reply = mock_call("GetCalls", nullptr, "(a(tsav))");
    if (!reply)
        return result;
    g_autoptr(GVariant) rows = g_variant_get_child_value(reply, 0);
    for (gsize i = 0; i < g_variant_n_children(rows); i++) {
        g_autoptr(GVariant) row = g_variant_get_child_value(rows, i);
        guint64 time = 0;
        const char* method = nullptr;
        g_autoptr(GVariant) args = nullptr;
        // &s borrows the name from row, so it is valid only while row lives; @av yields a
        // reference that args releases.
        g_variant_get(row, "(t&s@av)", &time, &method, &args);
        result.push_back(read_call(time, method, args));
    }
    return result;
}

std::vector<MockCall> MockObject::calls(const std::string& method) const
{
    std::vector<MockCall> result;
    // These rows hold only time and arguments, so the method name is filled in from the parameter.
    g_autoptr(GVariant) reply =
        mock_call("GetMethodCalls", g_variant_new("(s)", method.c_str()), "(a(tav))");
    if (!reply)
        return result;
    g_autoptr(GVariant) rows = g_variant_get_child_value(reply, 0);
    for (gsize i = 0; i < g_variant_n_children(rows); i++) {
        g_autoptr(GVariant) row = g_variant_get_child_value(rows, i);
        guint64 time = 0;
        g_autoptr(GVariant) args = nullptr;
        g_variant_get(row, "(t@av)", &time, &args);
        result.push_back(read_call(time, method, args));
    }
    return result;
}

std::vector<std::vector<std::string>> MockObject::texts(const std::string& method) const
{
    std::vector<std::vector<std::string>> result;
    for (MockCall& call : calls(method))
        result.push_back(std::move(call.texts));
    return result;
}

void MockObject::clear_calls() const
{
    g_autoptr(GVariant) reply = mock_call("ClearCalls", nullptr);
}

// More than n calls also satisfy the wait, and calls recorded before it began count too; use
// clear_calls() first to wait for new ones.
bool MockObject::wait_for_calls(const std::string& method, std::size_t n, double seconds) const
{
    return wait_until([&] { return count(method) >= n; }, seconds,
                      std::to_string(n) + " " + method + " call(s) on " + name_);
}

void MockObject::update_properties(const char* iface, GVariant* properties) const
{
    // The @ format takes properties as a ready a{sv} value and consumes its reference if floating.
    g_autoptr(GVariant) reply =
        mock_call("UpdateProperties", g_variant_new("(s@a{sv})", iface, properties));
}

// A negative uid selects the user running the process; 1000 gives a path ending in User1000.
std::string accounts_user_path(int uid)
{
    return "/org/freedesktop/Accounts/User" + std::to_string(uid < 0 ? int(getuid()) : uid);
}

MockObject timedate_mock()
{
    return {G_BUS_TYPE_SYSTEM, "org.freedesktop.timedate1", "/org/freedesktop/timedate1"};
}

MockObject systemd_mock()
{
    return {G_BUS_TYPE_SYSTEM, "org.freedesktop.systemd1", "/org/freedesktop/systemd1"};
}

MockObject accounts_mock()
{
    return {G_BUS_TYPE_SYSTEM, "org.freedesktop.Accounts", "/org/freedesktop/Accounts"};
}

MockObject accounts_user_mock(int uid)
{
    return {G_BUS_TYPE_SYSTEM, "org.freedesktop.Accounts", accounts_user_path(uid)};
}

MockObject user_guide_mock()
{
    return {G_BUS_TYPE_SESSION, "com.tarvoUserGuide.hotel_" + std::to_string(getuid()), "/"};
}

MockObject sysinfo_mock()
{
    return {G_BUS_TYPE_SYSTEM, "com.tarvo.system.info", "/CustdomObject"};
}

MockObject devapi_mock()
{
    return {G_BUS_TYPE_SYSTEM, "cn.tarvoos.TarvoDevAPI", "/"};
}

}  // namespace tcc::test
