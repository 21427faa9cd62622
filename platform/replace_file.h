// Writing a file so that a failure never destroys the previous one: the bytes go to a temporary
// file beside the target, which replaces the target only on Commit(). Until then, or when the
// object is destroyed without Commit(), the target is untouched and the temporary file removed.
#pragma once

#include "platform/file.h"

#include <string>

namespace parvox {

class ReplaceFile {
public:
    // Creates the temporary file; a failure throws the FileException of creating the target.
    explicit ReplaceFile(std::string target);
    ~ReplaceFile();
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;

    File& Output() { return file_; }
    const std::string& Target() const { return target_; }
    const std::string& TemporaryPath() const { return temp_; }

    // Syncs the bytes to storage, closes and renames the temporary file over the target.
    void Commit();

private:
    std::string target_;
    std::string temp_;
    File file_;
    bool committed_ = false;
};

}  // namespace parvox
