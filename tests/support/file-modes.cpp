#include "file-modes.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tcc::test {

namespace {

constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool get_caps(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool set_caps(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

FileModesHold::FileModesHold()
{
    __user_cap_data_struct data[2] = {};
    if (!get_caps(data))
        return;
    if (!(data[0].effective & kOverrides)) {
        holding_ = true;
        return;
    }
    data[0].effective &= ~kOverrides;
    dropped_ = set_caps(data);
    holding_ = dropped_;
}

FileModesHold::~FileModesHold()
{
    if (!dropped_)
        return;
    __user_cap_data_struct data[2] = {};
    if (get_caps(data)) {
        data[0].effective |= data[0].permitted & kOverrides;
        set_caps(data);
    }
}

}  // namespace tcc::test
