/*
 * Builds the roff manual page as one string, with fixed sections as literals and the option and
 * command entries made from the declarations. Declared text goes through Roff before it is joined
 * to macros, while the literals carry their escapes already. The environment, files and exit
 * status sections are written by hand, so they have to be kept in step with the behaviour they
 * describe.
 */
#include "cli/command_docs.h"

#include "cli/commands.h"
#include "parvox_version.h"

#include <string_view>

namespace parvox::cli {
namespace {

// Text for roff: backslashes escaped, hyphens as \- (so they stay ASCII minus signs and can be
// searched for), line breaks of the help texts joined, and a line that would start with a
// control character guarded.
std::string Roff(std::string_view text) {
    std::string out;
    // Each input character is handled once, so the backslashes added here are not escaped again:
    // a\-b becomes a\e\-b.
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else if (c == '\n') out += ' ';
        else out += c;
    }
    // Looking at the first character is enough, since the line breaks have become spaces and the
    // result is a single line. A text such as ".bak files" gets the zero-width \& in front and is
    // no longer read as a macro.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

void Options(std::string& page, std::span<const OptionDecl> decls) {
    for (const OptionDecl& d : decls) {
        // .TP takes the next line as the entry's tag and what follows as its indented body, so the
        // line breaks here are part of the syntax. The flag --yes gives ".TP", ".B \-\-yes" and
        // then its help.
        page += ".TP\n.B " + Roff(d.name);
        if (d.value) page += " \\fI" + Roff(d.value) + "\\fR";
        page += "\n" + Roff(d.help);
        // The period closes the help text, and .br puts the values on a line of their own within
        // the same entry.
        if (d.choices) page += ".\n.br\nValues: " + Roff(ChoicesText(d)) + ".";
        page += "\n";
    }
}

void CommandEntry(std::string& page, std::string_view prefix, const Command& c) {
    // The quotes make the whole heading one macro argument. Roff leaves double quotes alone, so
    // names, option declarations and operands must not contain any.
    page += ".SS \"" + Roff(std::string(prefix) + c.name + " " +
                             CommandSynopsis(c.options, c.operands)) +
            "\"\n" + Roff(c.summary) + ".\n";
    // .RS and .RE indent the options below their command and must be written as a pair. A command
    // without options gets neither.
    if (!c.options.empty()) {
        page += ".RS\n";
        Options(page, c.options);
        page += ".RE\n";
    }
}

}  // namespace

std::string ManualPage() {
    std::string page = ".TH PARVOX 1 \"\" \"Parvox " + Roff(kParvoxVersion) +
                       "\" \"User Commands\"\n"
                       ".SH NAME\nparvox \\- move a phone's text messages between transfer "
                       "files, the PC message database and an emulated phone\n"
                       ".SH SYNOPSIS\n.B parvox\n" +
                       Roff(OptionsSynopsis(GlobalOptions())) +
                       " \\fICOMMAND\\fR [\\fIARGS\\fR...]\n"
                       ".SH DESCRIPTION\n" +
                       Roff(kParvoxDescription) +
                       "\n.PP\nOptions take their value as \\fB\\-\\-name\\fR \\fIVALUE\\fR or "
                       "\\fB\\-\\-name=\\fR\\fIVALUE\\fR; \\fB\\-\\-\\fR ends the options. "
                       "\\fBparvox\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR shows a command's "
                       "options.\n"
                       ".SH GLOBAL OPTIONS\n";
    Options(page, GlobalOptions());
    page += ".SH COMMANDS\n";
    for (const Command& c : Commands()) CommandEntry(page, "", c);
    page += ".SH PHONE COMMANDS\nThese follow \\fBparvox phone\\fR [\\fB\\-\\-store\\fR "
            "\\fIPATH\\fR] and work on an emulated phone message store kept in a file; a "
            "missing file becomes an empty phone with the five standard folders.\n";
    // The prefix makes the headings read as the user types them, for example "phone backup".
    for (const Command* c : PhoneCommands()) CommandEntry(page, "phone ", *c);
    // This text does not pass through Roff, so hyphens of option names and font changes need their
    // backslashes written out.
    page +=
        ".SH EXIT STATUS\n0 success, 1 failure, 2 usage error. Success lines go to standard "
        "output, failure texts to standard error.\n"
        ".SH ENVIRONMENT\n.TP\n.B PARVOX_CODEPAGE\nThe code page of the texts in files and the "
        "database when \\fB\\-\\-codepage\\fR is not given.\n"
        ".TP\n.B PARVOX_DB\nThe PC message database when \\fB\\-\\-db\\fR is not given.\n"
        ".TP\n.B PARVOX_STORE\nThe phone store file when \\fB\\-\\-store\\fR is not given.\n"
        ".TP\n.B XDG_DATA_HOME\nThe user's data folder: \\fBdb.smsdb\\fR and "
        "\\fBphone.smsstore\\fR live in its \\fBparvox\\fR folder, made when first needed "
        "(default \\fI~/.local/share/parvox/\\fR). ParvoxManager and ParvoxMobile use the "
        "same files.\n"
        ".SH FILES\n.TP\n.I ~/.local/share/parvox/db.smsdb\nThe PC message database.\n"
        ".TP\n.I ~/.local/share/parvox/phone.smsstore\nThe emulated phone's message store.\n"
        ".SH SEE ALSO\n.BR ParvoxManager (1),\n.BR ParvoxMobile (1)\n";
    return page;
}

}  // namespace parvox::cli
