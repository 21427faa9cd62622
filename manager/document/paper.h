// The paper a document is laid out for: A4, or Letter where the locale measures in US units
// (the United States and the few countries that use Letter as well), and the page's margins.
// GUI-free (QtGui's page types only); any thread.
#pragma once

#include <QLocale>
#include <QPageLayout>

#include <optional>
#include <string_view>

namespace parvox::document {

enum class Paper { A4, Letter };

// Letter for a locale whose measurement system is the US one, A4 for every other.
Paper PaperForLocale(const QLocale& locale);
// "a4" or "letter" (any letter case); nothing for another name.
std::optional<Paper> PaperFromName(std::string_view name);
// Portrait, 15 mm margins all round.
QPageLayout PageLayoutFor(Paper paper);

}  // namespace parvox::document
