/*
 * Cuts a text down to a bounded start and counts the characters left out. CutText does the
 * scanning; PageShare applies the page's limits to the display text, and CellText cuts that result
 * again for one list cell, so two leftover counts meet in the note at its end.
 */
#include "manager/ui/long_text.h"

#include "manager/resources/resource.h"
#include "manager/resources/string_table.h"
#include "manager/ui/message_view.h"

#include <QLocale>

namespace parvox::ui {

qsizetype CharacterCount(QStringView text) {
    // Every unit but the second half of a pair starts a character.
    const char16_t* units = text.utf16();
    qsizetype seconds = 0;
    for (qsizetype i = 0; i < text.size(); ++i) seconds += (units[i] & 0xFC00) == 0xDC00;
    return text.size() - seconds;
}

TextCut CutText(QStringView text, qsizetype maxChars, qsizetype maxLines) {
    const qsizetype size = text.size();
    qsizetype chars = 0;
    qsizetype lines = 1;
    qsizetype i = 0;
    qsizetype cut = size;
    while (i < size) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            const qsizetype breakEnd = (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                                           ? i + 2
                                           : i + 1;
            // A CR LF costs two characters and is kept or dropped whole: for "a\r\nb" with
            // maxChars 2, one character is left when the break needs two, so the cut is 1 and 3
            // characters remain.
            if (breakEnd - i > maxChars - chars) {  // the break does not fit whole
                cut = i;
                break;
            }
            if (breakEnd < size && lines == maxLines) {  // another line would start
                cut = i;
                break;
            }
            chars += breakEnd - i;
            ++lines;
            i = breakEnd;
            continue;
        }
        // Tested before the next character is taken, so a text of exactly maxChars characters
        // leaves cut at size.
        if (chars == maxChars) {
            cut = i;
            break;
        }
        ++chars;
        i += (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) ? 2 : 1;
    }
    return {cut, cut < size ? CharacterCount(text.sliced(cut)) : 0};
}

ShownText PageShare(const QString& text) {
    const TextCut cut = CutText(text, kPageTextChars, kPageTextLines);
    return {cut.shown == text.size() ? text : text.first(cut.shown), cut.moreCharacters};
}

QString CellText(const ShownText& shown) {
    const TextCut cut = CutText(shown.start, kCellTextChars, kAnyLines);
    QString cell = TextLines(shown.start.first(cut.shown)).join(u' ');
    // Both cuts count: of 3000 letters on one line the page share leaves out 1000 and the cell
    // 1500 more, so the note says 2500.
    const qsizetype more = cut.moreCharacters + shown.moreCharacters;
    if (more > 0) cell += MoreCharactersNote(more);
    return cell;
}

QString MoreCharactersNote(qsizetype moreCharacters) {
    return QString::fromLatin1(res::LoadStringRes(res::IDS_MORE_CHARACTERS))
        .arg(QLocale().toString(moreCharacters));
}

}  // namespace parvox::ui
