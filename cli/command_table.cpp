#include "cli/commands.h"

namespace parvox::cli {

namespace {
const Command kCommands[] = {
    {"verify", "FILE", "check a transfer file's validation digest and print its record count",
     RunVerify},
    {"dump", "FILE", "print a transfer file's records as JSON lines", RunDump},
    {"import", "FILE...", "import transfer files (*.pvx, *.bak) into the PC database", RunImport},
    {"export", "FILE", "export the PC database as a transfer file, or as text for *.txt",
     RunExport},
    {"delete-all", "[--yes]", "delete every message of the PC database", RunDeleteAll},
    {"tree", "", "print the folders with their counts and the contacts", RunTree},
    {"page", "(--folder KEY | --contact ADDRESS) [--page N]",
     "print one page (50 messages) of a folder or a contact", RunPage},
    {"delete-contact", "ADDRESS [--yes]", "delete a contact's received and sent messages",
     RunDeleteContact},
    {"delete", "MSGID... [--yes]", "delete messages by id", RunDelete},
    {"edit", "MSGID TEXT", "replace the text of a message", RunEdit},
    {"phone", "[--store PATH] COMMAND ...",
     "the emulated phone: seed, backup FILE, restore FILE, list, dump", RunPhone},
};
}  // namespace

std::span<const Command> Commands() { return kCommands; }

}  // namespace parvox::cli
