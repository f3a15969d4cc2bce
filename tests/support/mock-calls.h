#pragma once

// The calls the session's python-dbusmock stand-ins record, read back
// through their org.freedesktop.DBus.Mock interface (GetCalls,
// GetMethodCalls, ClearCalls), and the few Mock methods tests use to steer
// them.  tests/harness/README.md lists the stand-ins.
#include <gio/gio.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tcc::test {

struct MockCall {
    guint64 time = 0;
    std::string method;
    // Each argument in GVariant text form (strings quoted: 'Asia/Shanghai').
    std::vector<std::string> args;
    // Each argument with strings and object paths bare, the rest as in args.
    std::vector<std::string> texts;

    // The arguments in text form, joined by ",".
    std::string joined() const;
};

class MockObject {
public:
    MockObject(GBusType bus, std::string name, std::string path);

    // Every recorded call, oldest first; empty (and a test failure) when the
    // stand-in does not answer.
    std::vector<MockCall> calls() const;
    std::vector<MockCall> calls(const std::string& method) const;
    std::size_t count(const std::string& method) const { return calls(method).size(); }
    // The `texts` of each call of `method`.
    std::vector<std::vector<std::string>> texts(const std::string& method) const;
    void clear_calls() const;

    // Runs the main loop until `method` was called at least `n` times (the
    // test fails on time-out).
    bool wait_for_calls(const std::string& method, std::size_t n = 1, double seconds = 10) const;

    // Calls a method of the Mock interface (AddMethod, UpdateProperties,
    // SetUnits, ...); the reply, or nullptr (and a test failure).
    GVariant* mock_call(const char* method, GVariant* args, const char* reply_type = nullptr) const;
    // Mock.UpdateProperties on `iface` (sends PropertiesChanged).
    void update_properties(const char* iface, GVariant* properties) const;

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }

private:
    GBusType bus_;
    std::string name_;
    std::string path_;
};

// The stand-ins of the session.
MockObject timedate_mock();
MockObject systemd_mock();
MockObject accounts_mock();
MockObject accounts_user_mock(int uid = -1);  // this process's user by default
MockObject user_guide_mock();
MockObject sysinfo_mock();
MockObject devapi_mock();

std::string accounts_user_path(int uid = -1);

}  // namespace tcc::test
