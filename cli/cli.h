// The `parvox` command-line tool: `parvox [GLOBAL OPTIONS] COMMAND [ARGS...]`.
// Exit status: 0 success, 1 failure, 2 usage error. Success lines go to `out`, failures to `err`.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace parvox::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Context {
    std::ostream& out;
    std::ostream& err;
    std::istream& in;
    std::string dbPath;  // --db; empty means the default location
    // `err` is a terminal: long commands draw a progress bar on it.
    bool errIsTerminal = false;
};

// Runs one invocation; args exclude the program name. With errIsTerminal set, import, export,
// backup and restore draw a progress bar on `err` while they run.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        std::istream& in, bool errIsTerminal = false);

// Prints "parvox: MESSAGE" and a hint to standard error; returns kExitUsage.
int UsageError(Context& ctx, const std::string& message);

}  // namespace parvox::cli
