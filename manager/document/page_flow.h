// Where the pieces of a document go on its pages, as plain arithmetic: a piece is a line of
// text, a heading, a picture, each with its height; a block is one message (with its day
// heading). A block that fits on a page but not on the rest of this one starts the next page;
// a block taller than a page runs on across pages, with its leading pieces (the day heading,
// the message heading and its first line) kept together. Units are the device's; no Qt.
#pragma once

#include <cstddef>
#include <vector>

namespace parvox::document {

struct Placement {
    int page = 1;   // 1-based
    double y = 0;   // the piece's top
};

class PageFlow {
public:
    // The band of each page that pieces fill, top to bottom.
    PageFlow(double top, double bottom) : top_(top), bottom_(bottom), y_(top) {}

    int Page() const { return page_; }
    double Y() const { return y_; }
    double Height() const { return bottom_ - top_; }

    // Places a whole block: the pieces' heights in order, the first `keep` of them together,
    // `gap` of space before the block unless it starts a page.
    std::vector<Placement> PlaceBlock(const std::vector<double>& heights, size_t keep,
                                      double gap);

    // The same a piece at a time, for a block too long to lay out at once: Begin with the
    // leading pieces' total height (they go on one page) and the gap, then each piece in turn.
    void BeginTallBlock(double leadHeight, double gap);
    Placement PlaceOne(double height);

    // The next piece starts a new page.
    void NewPage();

private:
    bool AtTop() const { return y_ <= top_; }

    double top_, bottom_, y_;
    int page_ = 1;
};

}  // namespace parvox::document
