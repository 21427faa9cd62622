// The consistency check on a given database, such as one made by `parvox phone seed --messages
// 1000000`, `parvox phone backup` and `parvox import`:
//
//   parvox_check_bench DB [full]
//
// The cheap check (drift.h) right after the file opens, each time in a child process of its own
// so that the connection's cache starts empty (median of three), and again on the open
// connection (median of five). With `full`, the full comparison (side_check.h) once, rolled
// back, so the file stays as it was: after each of its parts the progress it tells against the
// wall-clock and processor time spent so far, which is what its weights are set from.
#include "manager/database/document.h"
#include "manager/database/drift.h"
#include "manager/database/side_check.h"
#include "platform/codepage.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace parvox;
using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double ProcessorSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Runs work in a child process; its result crosses as a number of microseconds on a pipe.
double InChild(const std::function<double()>& work) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const double s = work();
        const long long us = static_cast<long long>(s * 1e6);
        (void)!write(fds[1], &us, sizeof us);
        _exit(0);
    }
    close(fds[1]);
    long long us = -1;
    (void)!read(fds[0], &us, sizeof us);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return static_cast<double>(us) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: parvox_check_bench DB [full]\n");
        return 2;
    }
    SetCodePage("UTF-8");
    const std::string path = argv[1];
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) > 0)
        std::printf("load average at the start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

    std::vector<double> atOpen;
    for (int i = 0; i < 3; ++i)
        atOpen.push_back(InChild([&] {
            CZorbelDoc doc(path, false);
            std::optional<Drift> drift;
            const double s = Seconds([&] { drift = FindDrift(doc.Db()); });
            return drift ? s : -1.0;
        }));
    CZorbelDoc doc(path, false);
    if (doc.OpenOutcome()) {
        std::fprintf(stderr, "%s\n", doc.OpenOutcome()->text.c_str());
        return 1;
    }
    std::vector<double> again;
    std::optional<Drift> drift;
    for (int i = 0; i < 5; ++i) again.push_back(Seconds([&] { drift = FindDrift(doc.Db()); }));
    std::printf("cheap check: %.1f ms when the file opens, %.1f ms again; %s\n",
                Median(atOpen) * 1e3, Median(again) * 1e3,
                !drift ? "could not be read" : drift->Any() ? "drift found" : "no drift");

    if (argc > 2 && std::string(argv[2]) == "full") {
        uint64_t told = 0, whole = 1;
        SideTableCheck check(doc.Db(), false, [&](uint64_t done, uint64_t total) {
            told = done;
            whole = total;
        });
        const auto start = Clock::now();
        const double cpuStart = ProcessorSeconds();
        int part = 0;
        for (bool more = true; more; ++part) {
            more = check.Step();
            std::printf("  part %2d: progress %5.1f%%, %7.1f s, processor %6.1f s\n", part,
                        100.0 * static_cast<double>(told) / static_cast<double>(whole),
                        std::chrono::duration<double>(Clock::now() - start).count(),
                        ProcessorSeconds() - cpuStart);
        }
        const SideCheckResult& r = check.Result();
        std::printf("full comparison: %.1f s, processor %.1f s; %s\n",
                    std::chrono::duration<double>(Clock::now() - start).count(),
                    ProcessorSeconds() - cpuStart,
                    r.failure ? r.failure->text.c_str()
                    : r.differences.empty() ? "nothing differed"
                                            : "differences found");
    }
    if (getloadavg(load, 3) > 0)
        std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
