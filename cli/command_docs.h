// The manual page and the shell completion of `parvox`, made from the same option
// declarations and command table that the parser reads and `--help` prints, so the three
// cannot drift apart. Pure functions; the build writes their texts into installed files.
#pragma once

#include <string>

namespace parvox::cli {

// parvox(1) in roff (man(7) macros): every command and phone command with its options.
std::string ManualPage();

// A bash completion script defining `_parvox` for `complete -F`: commands, phone commands,
// options, the values of options that take a fixed set (folder keys, formats) and file names
// for options and operands that name files.
std::string BashCompletion();

}  // namespace parvox::cli
