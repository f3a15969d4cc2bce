// The middle-button tool's output, device names and speed values.
#include <cmath>
#include <cstring>
#include <string>

#include "panels/mouse/mouse-logic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    tcc::mouse::parse_midbtn_speed(text);
    tcc::mouse::is_speed_target(text);
    // Shorter input cannot fill a double. The bytes are copied because the data need not be
    // aligned for one.
    if (size >= sizeof(double)) {
        double acceleration;
        std::memcpy(&acceleration, data, sizeof acceleration);
        if (std::isfinite(acceleration)) {
            double speed = tcc::mouse::libinput_speed(acceleration);
            // Written as a negated range so that NaN traps too: both comparisons are false for it.
            if (!(speed >= -1.0 && speed <= 1.0))
                __builtin_trap();
        }
    }
    return 0;
}
