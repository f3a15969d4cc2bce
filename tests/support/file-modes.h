#pragma once

// File modes for a test run as root (CI runs as root): while a FileModesHold
// lives, the calling thread loses root's power to read, write and search
// past file modes (CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH leave its
// effective set; the permitted set keeps them, so they come back when it
// goes).  It stays root otherwise, so that the files and folders it made are
// still its own.  For other users it does nothing: modes hold for them.
namespace tcc::test {

class FileModesHold {
public:
    FileModesHold();
    ~FileModesHold();
    FileModesHold(const FileModesHold&) = delete;
    FileModesHold& operator=(const FileModesHold&) = delete;

    // Whether file modes now stop this thread (false when the capabilities
    // could not be changed).
    bool holding() const { return holding_; }

private:
    bool dropped_ = false;
    bool holding_ = false;
};

}  // namespace tcc::test
