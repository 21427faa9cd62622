/*
 * Runs the command line on the process's standard streams and returns its status as the exit code.
 */
#include "cli/cli.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const int status = parvox::cli::Run(args, std::cout, std::cerr, std::cin,
                                        ::isatty(STDERR_FILENO) == 1);
    std::cout.flush();
    return status;
}
