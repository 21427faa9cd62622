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
};

// Runs one invocation; args exclude the program name.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        std::istream& in);

// Prints "parvox: MESSAGE" and a hint to standard error; returns kExitUsage.
int UsageError(Context& ctx, const std::string& message);

}  // namespace parvox::cli
