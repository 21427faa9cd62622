#include "platform/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace parvox {

ReplaceFile::ReplaceFile(std::string target) : target_(std::move(target)) {
    std::string pattern = target_ + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        const int error = errno;
        throw FileException(FileErrorText("create", target_, error), target_, error);
    }
    // mkstemp makes the file private; give it the permissions a newly created file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    temp_ = name.data();
    file_ = File::FromDescriptor(fd, target_);
}

ReplaceFile::~ReplaceFile() {
    if (!committed_) {
        try {
            file_.Close();
        } catch (...) {
        }
        ::unlink(temp_.c_str());
    }
}

void ReplaceFile::Commit() {
    file_.Sync();
    file_.Close();
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        throw FileException(FileErrorText("write", target_, error), target_, error);
    }
    committed_ = true;
}

}  // namespace parvox
