// What an operation reports: the message text the user would see (bytes in the code page) and
// whether it is an error.
// Operations that may report several messages on their way return them in order.
#pragma once

#include <string>
#include <vector>

namespace parvox {

struct Outcome {
    std::string text;
    bool error = false;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

using Outcomes = std::vector<Outcome>;

}  // namespace parvox
