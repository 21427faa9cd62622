// The progress dialog's rules as pure functions: the percentage shown and where controls go.
#pragma once

#include "mobile/ui/form_layout.h"
#include "mobile/ui/scaling.h"

#include <vector>

namespace parvox::mobile {

// trunc(fraction x 100): 0.5 -> 50, 0.999 -> 99, 1.0 -> 100.
int ProgressPercent(double fraction);

// The bar, the number, the "%" sign, the title line and the address line for a client area of
// width cx at `dpi`.
std::vector<PlacedControl> LayoutProgressDialog(int cx, Dpi dpi);

}  // namespace parvox::mobile
