/*
 * Chooses between A4 and Letter by locale or by name, and turns the choice into a page layout.
 */
#include "manager/document/paper.h"

#include <QPageSize>

#include <algorithm>
#include <cctype>
#include <string>

namespace parvox::document {

Paper PaperForLocale(const QLocale& locale) {
    // Only the US system counts: a locale with the British imperial system gets A4.
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? Paper::Letter : Paper::A4;
}

std::optional<Paper> PaperFromName(std::string_view name) {
    std::string lower(name);
    // Taken as unsigned char because tolower is undefined for negative values, which bytes above
    // 127 can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "a4") return Paper::A4;
    if (lower == "letter") return Paper::Letter;
    return std::nullopt;
}

QPageLayout PageLayoutFor(Paper paper) {
    return QPageLayout(QPageSize(paper == Paper::Letter ? QPageSize::Letter : QPageSize::A4),
                       QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

}  // namespace parvox::document
