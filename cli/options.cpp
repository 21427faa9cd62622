/*
 * Parses arguments against option declarations and renders the same declarations as synopsis and
 * help text. ParseArgs fills a ParsedArgs, which the commands then query by option name. The text
 * functions build on one another, from a single option's head up to CommandHelp, which joins usage
 * line, summary and option list. No state is kept between calls.
 */
#include "cli/options.h"

#include <algorithm>

namespace parvox::cli {
namespace {

// Names must match in full, so "--fold" does not find "--folder". Null means that the option is
// not declared.
const OptionDecl* Find(std::span<const OptionDecl> decls, std::string_view name) {
    for (const OptionDecl& s : decls)
        if (name == s.name) return &s;
    return nullptr;
}

bool IsHelp(const std::string& a) { return a == "-h" || a == "--help"; }

// "--x" and longer; a lone "-" or "-5" stays an operand, as does a text starting with one dash.
bool LooksLikeOption(const std::string& a) { return a.size() > 2 && a.rfind("--", 0) == 0; }

std::string DeclHead(const OptionDecl& s) {
    return s.value ? std::string(s.name) + " " + s.value : std::string(s.name);
}

}  // namespace

std::vector<std::string> Choices(const OptionDecl& decl) {
    std::vector<std::string> values;
    if (!decl.choices) return values;
    std::string_view rest = decl.choices;
    while (true) {
        const size_t bar = rest.find('|');
        // Without a further bar the substring runs to the end, so the last value is stored before
        // the loop stops. "transfer|xml" gives two values, and an empty but non-null text gives
        // one empty value.
        values.emplace_back(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    return values;
}

std::string ChoicesText(const OptionDecl& decl) {
    std::string text;
    for (const std::string& v : Choices(decl)) {
        if (!text.empty()) text += ", ";
        text += v.find(' ') == std::string::npos ? v : "\"" + v + "\"";
    }
    return text;
}

// The pointer leads into the options map, so it must not outlive this object.
const std::string* ParsedArgs::Value(std::string_view name) const {
    const auto it = options.find(name);
    return it == options.end() ? nullptr : &it->second;
}

// `out` should start empty, since an option already in it counts as given twice. After an error it
// may be partly filled and should not be used.
std::optional<std::string> ParseArgs(std::span<const OptionDecl> decls,
                                     const std::vector<std::string>& args, OperandMode mode,
                                     ParsedArgs& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            out.operands.insert(out.operands.end(), args.begin() + static_cast<long>(i) + 1,
                                args.end());
            break;
        }
        // This has to come before the operand test, because "-h" has a single dash and would
        // otherwise be taken as an operand.
        if (IsHelp(a)) {
            out.help = true;
            continue;
        }
        if (!LooksLikeOption(a)) {
            if (mode == OperandMode::StopAtFirst) {
                // The operand at i is included. Nothing can have been collected before it, as the
                // first operand ends the loop in this mode.
                out.operands.assign(args.begin() + static_cast<long>(i), args.end());
                break;
            }
            out.operands.push_back(a);
            continue;
        }
        // Only the first equals sign splits: "--owner=a=b" gives the value "a=b". Without one,
        // substr keeps the whole argument as the name.
        const size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        const OptionDecl* decl = Find(decls, name);
        if (!decl) return "unknown option '" + name + "'";
        if (out.Has(name)) return name + " given twice";
        std::string value;
        if (!decl->value) {
            if (eq != std::string::npos) return name + " takes no value";
        } else if (eq != std::string::npos) {
            value = a.substr(eq + 1);
        } else {
            if (i + 1 >= args.size()) return name + " needs a " + decl->value;
            // The next argument is taken whatever it looks like, so in "--folder --help" the text
            // "--help" becomes the folder's value. Advancing i keeps it from being parsed again.
            value = args[++i];
        }
        out.options.emplace(name, std::move(value));
    }
    return std::nullopt;
}

std::string OptionsSynopsis(std::span<const OptionDecl> decls) {
    std::string text;
    for (const OptionDecl& s : decls) {
        if (!text.empty()) text += ' ';
        text += "[" + DeclHead(s) + "]";
    }
    return text;
}

std::string OptionsHelp(std::span<const OptionDecl> decls) {
    // The width starts from the help line's own head and grows to the longest one, so the unsigned
    // subtraction below cannot wrap. For page the longest head is "--contact ADDRESS" with 17
    // characters, so help texts start after 21: two spaces, the padded head and a gap of two.
    size_t width = std::string("-h, --help").size();
    for (const OptionDecl& s : decls) width = std::max(width, DeclHead(s).size());
    std::string text;
    const std::string indent(width + 4, ' ');
    auto line = [&](const std::string& head, const std::string& help) {
        text += "  " + head + std::string(width - head.size() + 2, ' ');
        for (char c : help) text += c == '\n' ? "\n" + indent : std::string(1, c);
        text += "\n";
    };
    for (const OptionDecl& s : decls) {
        line(DeclHead(s), s.help);
        // The empty head pads the values over to the help column.
        if (s.choices) line("", "values: " + ChoicesText(s));
    }
    line("-h, --help", "show this help");
    return text;
}

std::string CommandSynopsis(std::span<const OptionDecl> decls, std::string_view operands) {
    std::string text = OptionsSynopsis(decls);
    if (!text.empty() && !operands.empty()) text += ' ';
    return text + std::string(operands);
}

std::string CommandHelp(std::string_view usagePrefix, std::span<const OptionDecl> decls,
                        std::string_view operands, std::string_view summary) {
    std::string text = "Usage: " + std::string(usagePrefix);
    const std::string synopsis = CommandSynopsis(decls, operands);
    // A command with neither options nor operands, such as tree, gets no trailing space in its
    // usage line.
    if (!synopsis.empty()) text += " " + synopsis;
    text += "\n\n" + std::string(summary) + "\n\nOptions:\n" + OptionsHelp(decls);
    return text;
}

}  // namespace parvox::cli
