// Takes the base64 data of MMS parts out of the XML before the parser sees it. A part's data is
// one attribute value (data="...") of a part element, as long as the picture or video it carries
// (a 100 MB video is real); the parser would hold it whole. This filter sits between the file
// and the parser, follows the markup far enough to know where each part tag's data value starts
// and ends (comments, CDATA sections and processing instructions hold none), decodes the value
// as it streams past into a sink, and hands the parser the value's number instead:
// data="0", data="1", ... in file order. Every other byte passes unchanged, in pieces split
// anywhere. One filter per file and thread.
#pragma once

#include "manager/formats/base64.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace parvox {

// Where the decoded bytes go.
class PartDataSink {
public:
    virtual ~PartDataSink() = default;
    // The value numbered `token` starts.
    virtual bool Begin(uint64_t token) = 0;
    // Its next decoded bytes.
    virtual bool Bytes(std::string_view bytes) = 0;
    // It ended; broken when the base64 was unreadable (the bytes given before stand; the sink
    // decides what to keep).
    virtual bool End(bool broken) = 0;
    // Each returns false to stop the read (the sink keeps its own reason).
};

class PartDataDiverter {
public:
    // maxBytes: the most one value may decode to; a longer one stops the filter with a failure.
    PartDataDiverter(PartDataSink& sink, uint64_t maxBytes);

    // Appends the piece, with the data values replaced, to out. Once Stopped() nothing more is
    // appended.
    void Feed(std::string_view piece, std::string& out);
    // After the last piece: a value still open at the end of the file is ended as broken.
    void Finish();

    bool Stopped() const { return stopped_ || failure_.has_value(); }
    // Our own reason to stop: "line N: an attachment larger than M MiB", or a markup error
    // inside a value ("line N: not well-formed (invalid token)"); nothing when the sink stopped.
    const std::optional<std::string>& Failure() const { return failure_; }

    // The line breaks a value held, which the parser never sees: its line numbers after the
    // value's tag are behind the file's by these. Values are asked for in order, each once.
    uint64_t LineBreaksIn(uint64_t token);

    uint64_t Values() const { return next_; }

private:
    enum class At {
        Text, Lt, Bang, Comment, CData, Instruction, Declaration, EndTag,
        TagName, InTag, AttrName, AfterAttrName, BeforeValue, Value, Data, DataReference,
    };

    void StartData();
    void DataBytes(std::string_view text);
    void EndData(bool brokenByFile);
    void Fail(const std::string& what);
    void CountLines(std::string_view bytes, uint64_t& into);

    PartDataSink& sink_;
    uint64_t maxBytes_;
    Base64Decoder decoder_;
    std::string decoded_;

    At at_ = At::Text;
    std::string name_;     // the tag's or attribute's name so far (bounded)
    bool partTag_ = false;
    char quote_ = 0;
    int run_ = 0;          // "-", "]" or "?" just seen, for the ends of comments and the like
    std::string opener_;   // after "<!": what follows, until it tells comment, CDATA or other
    std::string reference_;// "&..." inside a data value

    uint64_t next_ = 0;         // the next value's number
    uint64_t valueBytes_ = 0;   // decoded so far in the open value
    uint64_t valueLines_ = 0;
    bool lastCr_ = false;
    uint64_t lines_ = 1;        // the line being read, as the parser counts them
    std::deque<uint64_t> lineBreaks_;  // per value not yet asked for
    uint64_t firstAsked_ = 0;          // the value lineBreaks_.front() belongs to
    bool stopped_ = false;
    std::optional<std::string> failure_;
};

}  // namespace parvox
