// The pieces of the one-paragraph summaries the XML import and the XML and CSV exports give:
// counted nouns and the notes that follow the first sentence, each with its leading space.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace parvox {

// "1 message", "2 messages".
std::string Plural(uint64_t n, const char* one, const char* many);

// "Import Succeeded. N messages added, M already stored.": how an import that succeeded
// begins its summary, whatever the file's form.
std::string ImportSucceededSummary(uint64_t added, uint64_t stored);

// " Among them N mms with M attachments.": what of the messages added were MMS; nothing for
// none.
std::string MmsAddedNote(uint64_t mms, uint64_t attachments);

// " N <one|many> <rest>", or nothing for none: CountNote(2, "character", "characters",
// "became U+FFFD.") is " 2 characters became U+FFFD.".
std::string CountNote(uint64_t n, const char* one, const char* many, std::string_view rest);

// " <label>: a, b.", or nothing for no items.
std::string ListNote(std::string_view label, const std::vector<std::string>& items);

// " N byte sequences invalid in the code page became U+FFFD." for the export summaries; empty
// for none.
std::string InvalidBytesNote(uint64_t invalid);

}  // namespace parvox
