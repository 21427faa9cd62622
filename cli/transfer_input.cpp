/*
 * Opens a file for reading and hands it over once its header has passed the check, with the
 * position where that check left it. A bad header or a FileException becomes one line on ctx.err.
 */
#include "cli/transfer_input.h"

#include "cli/terminal_text.h"
#include "manager/database/strings.h"
#include "transfer/reader.h"

#include <ostream>

namespace parvox::cli {

std::optional<File> OpenValidTransferFile(Context& ctx, const std::string& path, uint32_t& count) {
    try {
        File file(path, File::Mode::Read);
        if (ReadTransferHeader(file, count) != HeaderCheck::Valid) {
            ctx.err << strings::kIds102FileValidationFailed << "\n";
            return std::nullopt;
        }
        return file;
    } catch (const FileException& e) {
        ctx.err << EscapeMessage(e.what()) << "\n";
        return std::nullopt;
    }
}

}  // namespace parvox::cli
