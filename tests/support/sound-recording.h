#pragma once

// What a PulseAudio sink plays: its monitor recorded with parec.
#include <memory>
#include <string>
#include <utility>

#include "commands.h"

namespace tcc::test {

// Records a monitor source (16-bit stereo, 44.1 kHz) into a file of its own
// until stop().
class MonitorRecording {
public:
    explicit MonitorRecording(const std::string& monitor);
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    void stop() { process_->stop(); }
    // The peak of the left and of the right channel of what was recorded.
    std::pair<int, int> channel_peaks() const;

private:
    std::string dir_, file_;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace tcc::test
