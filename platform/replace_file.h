// Writing a file so that a failure never destroys the previous one, and a success keeps what the
// user made of the target. The bytes go to a temporary file, which takes the target's place only
// on Commit(); until then, or when the object is destroyed without Commit(), the target is
// untouched and the temporary file removed.
//
// How Commit() puts the bytes in place depends on the target:
// - a symbolic link is followed to its final target, which is the file replaced (the link stays);
// - a regular file (or a new one) in a writable folder: the temporary file beside it,
//   ".NAME.parvox-tmp-XXXXXX", gets the old file's permission bits (and its owner and group where
//   the process may change them), is synced, renamed over the target, and the folder is synced;
// - a target that is not a regular file (character device, FIFO): nothing can be replaced there,
//   so the bytes are staged in an unnamed temporary file in the temporary folder and then
//   written into the target;
// - a writable regular file in a folder that is not writable: the same staging, then room for
//   the new content is reserved in the file (posix_fallocate) and the file is rewritten in
//   place. A full disk or a size limit refuses the reservation while the old content is whole;
//   a failure after the first byte is overwritten (an I/O error, a file system that cannot
//   reserve for certain) cuts the file after the new bytes written and says so in its message
//   (kOverwrittenIncomplete). A crash during that step leaves the file cut.
// One object is used by one thread.
#pragma once

#include "platform/file.h"

#include <string>

namespace parvox {

class ReplaceFile {
public:
    enum class Method {
        Rename,   // a temporary file beside the target renamed over it
        InPlace,  // staged elsewhere, then written into the target itself
    };

    // Creates the temporary file; a failure throws the FileException of creating the target
    // (named as the caller gave it).
    explicit ReplaceFile(std::string target);
    ~ReplaceFile();
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;

    // The temporary file; seekable whatever the target is.
    File& Output() { return file_; }
    const std::string& Target() const { return target_; }
    // The file that Commit() replaces or writes: the target with symbolic links followed.
    const std::string& FinalTarget() const { return final_; }
    Method GetMethod() const { return method_; }
    // The temporary file's name beside the target (Rename); empty when it has none (InPlace).
    const std::string& TemporaryPath() const { return temp_; }

    // Puts the bytes in place as described above; throws FileException on failure (the
    // target is then unchanged, except for a failure during an in-place rewrite, whose
    // message ends in kOverwrittenIncomplete).
    void Commit();

private:
    void CommitRename();
    void CommitInPlace();

    std::string target_;
    std::string final_;
    std::string temp_;
    Method method_ = Method::Rename;
    int stageFd_ = -1;  // a second descriptor of the staging file (InPlace)
    File file_;
    bool committed_ = false;
};

// Ends the message of a failure that came after the old content began to be overwritten in
// place: "Cannot write file 'F': No space left on device." followed by this.
inline constexpr const char* kOverwrittenIncomplete =
    "The old file was overwritten and is now incomplete.";

// The name of the temporary file beside `target` before its six random characters, e.g.
// "dir/.out.pvx.parvox-tmp-" for "dir/out.pvx"; leftovers of a killed run carry it.
std::string ReplaceTempPrefix(const std::string& target);

// Follows symbolic links (relative ones from the link's folder) until a path that is no link,
// which need not exist. Throws FileException (ELOOP) after 40 links.
std::string FollowSymlinks(const std::string& path);

}  // namespace parvox
