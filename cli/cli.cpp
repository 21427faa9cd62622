#include "cli/cli.h"

#include "cli/commands.h"
#include "platform/codepage.h"

#include <iomanip>
#include <iostream>

namespace parvox::cli {
namespace {

void PrintHelp(std::ostream& out) {
    out << "Usage: parvox [--codepage NAME] [--db PATH] COMMAND [ARGS...]\n\n"
           "Moves a phone's text messages between transfer files, the PC message database\n"
           "and an emulated phone message store.\n\n"
           "Global options:\n"
           "  --codepage NAME  code page of the texts in files and the database\n"
           "                   (default: $PARVOX_CODEPAGE, else the locale's, else UTF-8)\n"
           "  --db PATH        the PC message database (default: db.smsdb beside the program)\n"
           "  -h, --help       show this help\n\n"
           "Commands:\n";
    for (const Command& c : Commands()) {
        const std::string head = std::string(c.name) + " " + c.synopsis;
        out << "  " << std::left << std::setw(34) << head << " " << c.summary << "\n";
    }
    out << "\nExit status: 0 success, 1 failure, 2 usage error.\n";
}

}  // namespace

int UsageError(Context& ctx, const std::string& message) {
    ctx.err << "parvox: " << message << "\nTry 'parvox --help'.\n";
    return kExitUsage;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        std::istream& in) {
    Context ctx{out, err, in, {}};
    size_t i = 0;
    std::string codepage;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            PrintHelp(out);
            return kExitOk;
        }
        if (a.rfind("--", 0) != 0) break;
        auto value = [&](const std::string& name, std::string& target) -> bool {
            if (a == name) {
                if (i + 1 >= args.size()) return false;
                target = args[++i];
                return true;
            }
            target = a.substr(name.size() + 1);
            return true;
        };
        if (a == "--codepage" || a.rfind("--codepage=", 0) == 0) {
            if (!value("--codepage", codepage))
                return UsageError(ctx, "--codepage needs a NAME");
        } else if (a == "--db" || a.rfind("--db=", 0) == 0) {
            if (!value("--db", ctx.dbPath) || ctx.dbPath.empty())
                return UsageError(ctx, "--db needs a PATH");
        } else {
            return UsageError(ctx, "unknown option '" + a + "'");
        }
    }
    if (i >= args.size()) return UsageError(ctx, "no command given");
    if (!codepage.empty() && !SetCodePage(codepage))
        return UsageError(ctx, "unknown code page '" + codepage + "'");

    const std::string& name = args[i];
    for (const Command& c : Commands()) {
        if (name == c.name) {
            const std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1,
                                                args.end());
            return c.run(ctx, rest);
        }
    }
    return UsageError(ctx, "unknown command '" + name + "'");
}

}  // namespace parvox::cli
