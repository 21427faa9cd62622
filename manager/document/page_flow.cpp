#include "manager/document/page_flow.h"

#include <numeric>

namespace parvox::document {

void PageFlow::NewPage() {
    ++page_;
    y_ = top_;
}

std::vector<Placement> PageFlow::PlaceBlock(const std::vector<double>& heights, size_t keep,
                                            double gap) {
    const double total = std::accumulate(heights.begin(), heights.end(), 0.0);
    if (!AtTop()) {
        if (y_ + gap + total <= bottom_) {
            y_ += gap;
        } else if (total <= Height()) {
            NewPage();
        } else {
            double lead = 0;
            for (size_t i = 0; i < keep && i < heights.size(); ++i) lead += heights[i];
            if (y_ + gap + lead > bottom_) NewPage();
            else y_ += gap;
        }
    }
    std::vector<Placement> places;
    places.reserve(heights.size());
    for (double h : heights) places.push_back(PlaceOne(h));
    return places;
}

void PageFlow::BeginTallBlock(double leadHeight, double gap) {
    if (AtTop()) return;
    if (y_ + gap + leadHeight > bottom_) NewPage();
    else y_ += gap;
}

Placement PageFlow::PlaceOne(double height) {
    // A piece taller than a whole page (none is: pictures are scaled to the page) goes at the
    // top of its own and runs over the bottom rather than never being placed.
    if (!AtTop() && y_ + height > bottom_) NewPage();
    const Placement at{page_, y_};
    y_ += height;
    return at;
}

}  // namespace parvox::document
