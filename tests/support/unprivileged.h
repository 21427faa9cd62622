// Runs a check where file permissions bind: as root, in a child process that has become the
// unprivileged user "nobody"; otherwise in this process. The check's result crosses as the
// child's exit status, so it returns a bool rather than asserting.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace parvox::test {

inline bool AsUnprivileged(const std::function<bool()>& check) {
    if (::geteuid() != 0) return check();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace parvox::test
