// Writes the manual page and the bash completion of `parvox` into a folder at build time:
//   parvox_write_docs FOLDER   ->  FOLDER/parvox.1, FOLDER/parvox.bash
#include "cli/command_docs.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool Write(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: parvox_write_docs FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = Write(dir + "/parvox.1", parvox::cli::ManualPage()) &&
                    Write(dir + "/parvox.bash", parvox::cli::BashCompletion());
    if (!ok) std::fprintf(stderr, "parvox_write_docs: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
