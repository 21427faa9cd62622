#include "cli/commands.h"

namespace parvox::cli {

namespace {
const Command kCommands[] = {
    {"verify", "FILE", "check a transfer file's validation digest and print its record count",
     RunVerify},
    {"dump", "FILE", "print a transfer file's records as JSON lines", RunDump},
};
}  // namespace

std::span<const Command> Commands() { return kCommands; }

}  // namespace parvox::cli
