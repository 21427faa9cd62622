// Runs `parvox` in-process and captures its streams and exit status.
#pragma once

#include "cli/cli.h"

#include <sstream>
#include <string>
#include <vector>

namespace parvox::test {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline CliResult RunCli(const std::vector<std::string>& args, const std::string& input = "") {
    std::ostringstream out, err;
    std::istringstream in(input);
    CliResult r;
    r.status = cli::Run(args, out, err, in);
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace parvox::test
