/*
 * Turns the argument list into a MobileOptions, starting from the struct's defaults and stopping
 * at the first error. Each value option may be written as "--name=value" or "--name value"; both
 * forms are reduced to a name and a value before they are checked and stored. A repeated option
 * overwrites the earlier one.
 */
#include "mobile/ui/mobile_options.h"

#include <charconv>
#include <string_view>

namespace parvox::mobile {

namespace {

// A whole number in [lo, hi], digits only.
bool ParseNumber(std::string_view text, int lo, int hi, int& out) {
    if (text.empty()) return false;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing characters, as in "96dpi", and out is written only on success.
    if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
        return false;
    out = value;
    return true;
}

bool ParseScreen(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const std::string_view all(text);
    // Splits at the first x, so "240x320x2" fails on its second part, "320x2". The width may
    // already be stored when the height is refused; the caller then discards the whole result.
    return ParseNumber(all.substr(0, x), 100, 4000, width) &&
           ParseNumber(all.substr(x + 1), 100, 4000, height);
}

}  // namespace

std::optional<MobileOptions> ParseMobileOptions(const std::vector<std::string>& args,
                                                std::string& error) {
    MobileOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        if (name == "-h" || name == "--help") {
            options.help = true;
            continue;
        }
        if (name == "--version") {
            options.version = true;
            continue;
        }
        // Cuts at the first '=' only, so a path may contain more of them: "--store=a=b" gives the
        // value "a=b".
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        if (name != "--store" && name != "--codepage" && name != "--screen" && name != "--dpi") {
            error = "unknown option '" + args[i] + "'";
            return std::nullopt;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return std::nullopt;
            }
            // Takes the next argument whatever it looks like and moves i past it, so that it is
            // not parsed as an option itself.
            value = args[++i];
        }
        // Refused here because an empty path or code page in the result means that the option was
        // not given.
        if (value.empty()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        if (name == "--store") {
            options.storePath = value;
        } else if (name == "--codepage") {
            options.codepage = value;
        } else if (name == "--screen") {
            if (!ParseScreen(value, options.screenWidth, options.screenHeight)) {
                error = "--screen needs WxH, each from 100 to 4000 pixels";
                return std::nullopt;
            }
        } else if (!ParseNumber(value, 48, 960, options.dpi)) {
            error = "--dpi needs a number from 48 to 960";
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace parvox::mobile
