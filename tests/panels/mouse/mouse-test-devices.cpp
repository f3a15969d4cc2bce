#include "mouse-test-devices.h"

#include "panels/mouse/mouse-devices.h"

namespace tcc::mouse {

namespace {

std::optional<InputDeviceList> g_devices;

}  // namespace

void set_input_devices_for_tests(std::optional<InputDeviceList> devices)
{
    g_devices = std::move(devices);
}

// The page's hook, which the program leaves undefined.
std::optional<InputDeviceList> replaced_input_devices()
{
    return g_devices;
}

}  // namespace tcc::mouse
