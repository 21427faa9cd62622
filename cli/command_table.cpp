/*
 * Holds the static table that ties each sub-command to its synopsis, options and handler, and
 * parses a command's arguments against its row. The rows keep spans over the option arrays above
 * them, and those arrays keep plain pointers to their texts, so all of it has to live as long as
 * the program. The manual page is built from the same rows through Commands(), so a changed option
 * shows in the parser, the help and the manual together.
 */
#include "cli/commands.h"

#include "manager/database/tree.h"

#include <ostream>
#include <string_view>

namespace parvox::cli {

namespace {

// Shared by delete-all, delete-contact and delete, so a new wording shows in the help of all
// three. The null value name is what makes it a flag.
const OptionDecl kYes[] = {{"--yes", nullptr, "do not ask before deleting"}};

// The folders by the names `tree` prints, then by the keys that differ from them.
std::string FolderChoices() {
    // Labels come first, joined by bars. The test for an empty string keeps a bar from leading the
    // list, which Choices would split into an empty first value.
    std::string choices;
    for (const FolderEntry& f : kFolders) choices += (choices.empty() ? "" : "|") + std::string(f.label);
    // The string_view makes this compare characters instead of pointers. The comparison is exact,
    // so a key that differs from its label only in letter case is listed as well.
    for (const FolderEntry& f : kFolders)
        if (std::string_view(f.key) != f.label) choices += "|" + std::string(f.key);
    return choices;
}

// The option arrays below store this string's c_str(). Objects in one source file are initialized
// in the order of their definitions, so it must stay above them, and it must stay const so that
// the pointer remains valid.
const std::string kFolderChoices = FolderChoices();

const OptionDecl kPageOptions[] = {
    {"--folder", "FOLDER", "a folder, by the name tree prints or by its key, in any letter case",
     kFolderChoices.c_str()},
    {"--contact", "ADDRESS", "a contact's address (give --folder or --contact, not both)"},
    {"--page", "N", "the page to show (default 1; beyond the last shows the last)"},
};

// The choices serve the help texts only: ParseArgs does not compare a value with them. RunSearch
// looks the folder up itself and reports an unknown one.
const OptionDecl kSearchOptions[] = {
    {"--folder", "FOLDER",
     "only this folder and its subfolders, by the name tree prints or by its key",
     kFolderChoices.c_str()},
    {"--contact", "ADDRESS", "only messages from or to this address"},
    {"--from", "DATE", "only messages delivered on this day (YYYY-MM-DD) or later"},
    {"--to", "DATE", "only messages delivered on this day (YYYY-MM-DD) or earlier"},
    {"--page", "N", "the page to show (default 1; beyond the last shows the last)"},
};

// Line breaks in a help text are placed by hand: OptionsHelp indents the line after each one,
// while the manual turns them into spaces. The texts end without a period because the manual adds
// one before the list of values.
const OptionDecl kImportOptions[] = {
    {"--format", "FORM",
     "the files' form: a transfer file, or xml (Android SMS backup);\n"
     "default: xml for *.xml (any letter case), else transfer",
     "transfer|xml"},
    {"--owner", "NUMBER", "the sender of the phone's own messages in an XML file"},
};

// Prefixes such as "pdf:" are words for the reader only. The parser accepts these options in any
// combination, so whether one fits the chosen format is not decided here.
const OptionDecl kExportOptions[] = {
    {"--format", "FORM",
     "the file's form: a transfer file, a text listing, xml (Android SMS backup),\n"
     "csv, or a document for people: pdf or html (a web page); default: xml for\n"
     "*.xml, csv for *.csv, pdf for *.pdf, html for *.html and *.htm (any letter\n"
     "case), text for *.txt, else transfer",
     "transfer|text|xml|csv|pdf|html"},
    {"--include-deleted", nullptr, "xml: write Deleted Items too, as received or sent"},
    {"--folder", "FOLDER",
     "pdf, html: the messages of this folder and its subfolders, by the name\n"
     "tree prints or by its key (default: every message)",
     kFolderChoices.c_str()},
    {"--contact", "ADDRESS", "pdf, html: the conversation with this address"},
    {"--search", "WORDS", "pdf, html: the messages these words find, as search finds them"},
    {"--from", "DATE", "pdf, html: only messages delivered on this day (YYYY-MM-DD) or later"},
    {"--to", "DATE", "pdf, html: only messages delivered on this day (YYYY-MM-DD) or earlier"},
    {"--paper", "SIZE", "pdf: the paper (default: Letter where the locale measures in US\n"
     "units, else A4)", "a4|letter"},
};

const OptionDecl kAttachmentsOptions[] = {
    {"--save", "DIR",
     "write them into this existing folder under their names, made safe\n"
     "(no separators, no leading dot or dash); an existing file is never\n"
     "overwritten: NAME (2).EXT and so on instead"},
};

const OptionDecl kCheckOptions[] = {
    {"--repair", nullptr,
     "keep the fresh build when something differed, and delete MMS rows\n"
     "left without their message or part"},
};

const OptionDecl kPhoneOptions[] = {
    {"--store", "PATH",
     "the phone store file (default: $PARVOX_STORE, else phone.smsstore\n"
     "in $XDG_DATA_HOME/parvox/, by default ~/.local/share/parvox/)"},
};

// The manual lists the commands in this order. Only phone sets the last two fields: with
// StopAtFirst, "phone --store p backup f" parses to the option --store and the operands "backup"
// and "f", and later options stay unparsed for the sub-command. The other rows keep the defaults,
// so their options may also follow operands.
const Command kCommands[] = {
    {"verify", "FILE", "check a transfer file's validation digest and print its record count",
     {}, RunVerify},
    {"dump", "FILE", "print a transfer file's records as JSON lines", {},
     RunDump},
    {"import", "FILE...",
     "import transfer files (*.pvx, *.bak) or Android SMS backup XML files into the PC database",
     kImportOptions, RunImport},
    {"export", "FILE",
     "export the PC database as a transfer file, text, Android SMS backup XML or CSV, or "
     "messages as a PDF or web page",
     kExportOptions, RunExport},
    {"delete-all", "", "delete every message of the PC database", kYes, RunDeleteAll},
    {"tree", "", "print the folders with their counts and the contacts", {},
     RunTree},
    {"page", "", "print one page (50 messages) of a folder or a contact", kPageOptions, RunPage},
    {"search", "WORDS...",
     "find messages by words of their text, attachments' names, names or numbers, newest "
     "first, 50 a page",
     kSearchOptions, RunSearch},
    {"delete-contact", "ADDRESS",
     "delete a contact's received and sent messages, with those it sent in Deleted Items", kYes,
     RunDeleteContact},
    {"delete", "MSGID...", "delete messages by id", kYes, RunDelete},
    {"edit", "MSGID TEXT", "replace the text of a message", {}, RunEdit},
    {"attachments", "MSGID", "list an MMS's attachments (name, type, bytes), or save them",
     kAttachmentsOptions, RunAttachments},
    {"check", "",
     "compare the folder counts, conversations and search index with a fresh build from the "
     "messages, the MMS tables with the messages, and say what differed",
     kCheckOptions, RunCheck},
    {"phone", "COMMAND ...", "the emulated phone: seed, backup FILE, restore FILE, list, dump",
     kPhoneOptions, RunPhone, OperandMode::StopAtFirst, PhoneCommandsHelp},
    {"help", "[COMMAND]", "show this help, or a command's as COMMAND --help does", {}, RunHelp},
};

}  // namespace

std::span<const Command> Commands() { return kCommands; }

// A returned status means the command must not run. Only an empty result leaves `parsed` ready for
// use.
std::optional<int> ParseCommandArgs(Context& ctx, const std::string& where, const Command& command,
                                    const std::vector<std::string>& args, ParsedArgs& parsed) {
    // Errors come before help: "tree --help --bogus" is a usage error, because the parser reads on
    // after --help and then meets the unknown option.
    if (auto error = ParseArgs(command.options, args, command.mode, parsed))
        return UsageError(ctx, where + ": " + *error);
    if (parsed.help) {
        ctx.out << CommandHelp("parvox " + where, command.options, command.operands,
                               command.summary);
        if (command.moreHelp) ctx.out << "\n" << command.moreHelp();
        return kExitOk;
    }
    return std::nullopt;
}

}  // namespace parvox::cli
