/*
 * Builds, as one string, the bash script that completes parvox command lines, from the same option
 * declarations that argument parsing uses. BashCompletion collects the command names, has
 * ValueArms and CommandArm turn each command's declarations into case arms, and splices those into
 * a fixed script. Both helpers are given the same key for a command, and it must equal the key the
 * script works out from the typed words, or the arms never match.
 */
#include "cli/command_docs.h"

#include "cli/commands.h"

#include <set>
#include <string_view>

namespace parvox::cli {
namespace {

// Searches for the capital words anywhere in the text, so "PATH" and "FILE..." count and "NAME"
// does not.
bool NamesFile(std::string_view valueName) {
    return valueName.find("FILE") != std::string_view::npos ||
           valueName.find("PATH") != std::string_view::npos;
}

std::string OptionNames(std::span<const OptionDecl> decls) {
    // --help is not among the declarations, so it is put in by hand.
    std::string names = "--help";
    for (const OptionDecl& d : decls) names += std::string(" ") + d.name;
    return names;
}

// The case arms that complete an option's value: its choices, file names, or nothing (a
// number, a name) so that no option is offered in a value's place.
std::string ValueArms(std::string_view key, std::span<const OptionDecl> decls) {
    std::string arms;
    for (const OptionDecl& d : decls) {
        // A flag has no value to complete, and the null must not reach the string_view parameter
        // of NamesFile.
        if (!d.value) continue;
        // The pattern is the command key, a bar and the previous word. The global --db, with an
        // empty key and the value PATH, gives "|--db") _parvox_files; return ;;
        arms += "    \"" + std::string(key) + "|" + d.name + "\") ";
        // The choices land inside single quotes in the script, so a choice cannot itself hold a
        // single quote.
        if (d.choices) arms += "_parvox_choices '" + std::string(d.choices) + "'";
        else if (NamesFile(d.value)) arms += "_parvox_files";
        else arms += "COMPREPLY=()";
        arms += "; return ;;\n";
    }
    return arms;
}

// The arm that completes a command's own words: its options after a dash, else its operands
// (file names where they name files).
std::string CommandArm(std::string_view key, const Command& c, const std::string& operandWords) {
    std::string arm = "    \"" + std::string(key) + "\")\n      if [[ $cur == -* ]]; then " +
                      "_parvox_words '" + OptionNames(c.options) + "'; ";
    // Given words win over file names. With neither, the arm has no else branch and offers nothing
    // for an operand.
    if (!operandWords.empty()) arm += "else _parvox_words '" + operandWords + "'; ";
    else if (NamesFile(c.operands)) arm += "else _parvox_files; ";
    arm += "fi ;;\n";
    return arm;
}

}  // namespace

std::string BashCompletion() {
    std::string commandNames;
    for (const Command& c : Commands())
        commandNames += (commandNames.empty() ? "" : " ") + std::string(c.name);
    std::string phoneNames;
    for (const Command* c : PhoneCommands())
        phoneNames += (phoneNames.empty() ? "" : " ") + std::string(c->name);

    // Global options use the empty key, which is what the script has while no command has been
    // typed.
    std::string valueArms = ValueArms("", GlobalOptions());
    std::string commandArms;
    for (const Command& c : Commands()) {
        valueArms += ValueArms(c.name, c.options);
        const std::string_view name = c.name;
        // The operands of phone and help are themselves command names, so these two get word
        // lists.
        commandArms +=
            CommandArm(c.name, c, name == "phone" ? phoneNames : name == "help" ? commandNames : "");
    }
    // The key "phone NAME" has the form that the script gives key once it has seen a subcommand.
    for (const Command* c : PhoneCommands()) {
        const std::string key = "phone " + std::string(c->name);
        valueArms += ValueArms(key, c->options);
        commandArms += CommandArm(key, *c, "");
    }

    // Options that take a value, so that the walk over the words skips their values.
    std::set<std::string> valued;
    // The set merges equal names across commands, so the walk skips the word after a name if any
    // command gives it a value, even where another command declares it as a flag.
    auto addValued = [&](std::span<const OptionDecl> decls) {
        for (const OptionDecl& d : decls)
            if (d.value) valued.insert(d.name);
    };
    addValued(GlobalOptions());
    for (const Command& c : Commands()) addValued(c.options);
    for (const Command* c : PhoneCommands()) addValued(c->options);
    std::string takesValue;
    // The two global options with values alone give --codepage|--db, so the case pattern made from
    // this is never empty.
    for (const std::string& name : valued) takesValue += (takesValue.empty() ? "" : "|") + name;

    // The walk finds the command before the cursor: in "parvox --db x phone " it skips --db and x,
    // sets cmd to phone, and the phone arm offers the subcommands. The value arms come first and
    // return, so a word after a valued option is never completed as an operand. The helper
    // functions see cur because bash locals are visible to the functions called.
    return "# bash completion for parvox, made from its option declarations.\n"
           "_parvox_words() { COMPREPLY=($(compgen -W \"$1\" -- \"$cur\")); }\n"
           "# A fixed set of values separated by '|', which may hold spaces: matched whatever\n"
           "# the letter case and offered quoted for the shell.\n"
           "_parvox_choices() {\n"
           "  local IFS='|' w c=${cur//\\\\/}\n"
           "  c=${c#[\\\"\\']}\n"
           "  COMPREPLY=()\n"
           "  for w in $1; do\n"
           "    [[ ${w,,} == \"${c,,}\"* ]] && COMPREPLY+=(\"$(printf '%q' \"$w\")\")\n"
           "  done\n"
           "}\n"
           "_parvox_files() {\n"
           "  local IFS=$'\\n'\n"
           "  COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "  compopt -o filenames 2>/dev/null\n"
           "}\n"
           "_parvox() {\n"
           "  local cur=${COMP_WORDS[COMP_CWORD]} prev= cmd= sub= word i\n"
           "  (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "  for (( i = 1; i < COMP_CWORD; i++ )); do\n"
           "    word=${COMP_WORDS[i]}\n"
           "    case $word in\n"
           "      " + takesValue + ") (( i++ )); continue ;;\n"
           "      --) break ;;\n"
           "      -*) continue ;;\n"
           "    esac\n"
           "    if [[ -z $cmd ]]; then cmd=$word\n"
           "    elif [[ $cmd == phone && -z $sub ]]; then sub=$word\n"
           "    fi\n"
           "  done\n"
           "  local key=$cmd\n"
           "  [[ -n $sub ]] && key=\"phone $sub\"\n"
           "  case \"$key|$prev\" in\n" + valueArms +
           "  esac\n"
           "  case \"$key\" in\n"
           "    \"\")\n"
           "      if [[ $cur == -* ]]; then _parvox_words '" + OptionNames(GlobalOptions()) +
           "'; else _parvox_words '" + commandNames + "'; fi ;;\n" + commandArms +
           "    *) COMPREPLY=() ;;\n"
           "  esac\n"
           "}\n"
           "complete -F _parvox parvox\n";
}

}  // namespace parvox::cli
