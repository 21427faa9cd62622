/*
 * Fills a store with invented messages, with one seeded generator behind each choice. The contacts
 * are drawn first; then each message gets a time, a folder, a contact and a text, in that order,
 * and is written through the messaging interfaces. Whether the folder is an incoming one decides
 * if the contact becomes the sender or the first recipient. The messages go in within a store
 * batch that is committed at intervals and once more at the end, and the first call that fails
 * ends the run with false.
 */
#include "mobile/store/phone_seed.h"

#include "mobile/store/sms_folder.h"
#include "mobile/store/sms_store.h"
#include "mobile/store/store_batch.h"
#include "platform/codepage.h"
#include "transfer/address.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace parvox {

using namespace mapi;

namespace {

constexpr const char* kNames[] = {
    "Anna Becker",     "Jürgen Groß",     "Zoë Martin",      "Łukasz Nowak",   "Renée Dubois",
    "Mum",             "Dad",             "Oma Käthe",       "Tom",            "Sarah O'Neill",
    "Ana María López", "Björn Åström",    "Chloé",           "Dr. Weiß",       "Pizza Express",
    "Marco Rossi",     "Ines Müller",     "Kerem Yılmaz",    "Hannah",         "Paul & Lisa",
    "Work - Front desk", "Fatima",        "Søren Kierkegaard", "Jan de Vries", "Olga",
    "Niamh",           "Élodie",          "Ben",             "Coach Miller",   "Taxi Zentrale",
    "Grandpa Joe",     "Lena",            "Mikołaj",         "Café Central",   "Vodafone Info",
    "Noah"};
constexpr size_t kContactCount = sizeof(kNames) / sizeof(kNames[0]);

constexpr const char* kPhrases[] = {
    "Hi, are you coming tonight?",
    "On my way, 10 minutes.",
    "Can you call me back?",
    "Grüße aus München! Das Wetter ist großartig.",
    "Ça va ? À bientôt, bisous",
    "Don't forget the milk :)",
    "Meeting moved to 3 pm, room 2.14",
    "Happy birthday!!! Have a wonderful day",
    "Ok",
    "Thanks, see you tomorrow",
    "Wo bist du? Wir warten schon.",
    "Your parcel will be delivered on Tuesday between 8:00 and 12:00.",
    "¿Quedamos a las ocho en la plaza?",
    "Price is 12,50 € per person",
    "Love you, good night",
    "Train delayed again... 20 min",
    "Kannst du die Kinder um 16 Uhr abholen?",
    "Sure, no problem.",
    "Jeg er hjemme om en time.",
    "Dinner at Nonna's on Sunday, 1 pm",
    "Please reply ASAP",
    "Wifi password: \"Sunflower-42\"; ask at the bar",
    "haha yes",
    "Tak, dziękuję bardzo!",
};
constexpr size_t kPhraseCount = sizeof(kPhrases) / sizeof(kPhrases[0]);

// Stands as the sender of outgoing messages and as the recipient of some incoming ones.
constexpr const char16_t* kOwnNumber = u"+491701234567";

// The messages' delivery times lie in the five years from 1 June 2009 (UTC), however many
// there are.
constexpr uint64_t kTicksPerSecond = 10000000ULL;
// Midnight UTC on 1 June 2009 in ticks of 100 nanoseconds counted from 1601, as Windows file times
// are.
constexpr uint64_t kSpanStart = 128882880000000000ULL;
// Five years of 365 days plus one for 29 February 2012 make 1826 days.
constexpr uint64_t kSpanTicks = 1826ULL * 24 * 3600 * kTicksPerSecond;

// Messages added between two commits of the store.
constexpr uint32_t kMessagesPerCommit = 1000;

struct Contact {
    std::u16string name;
    std::u16string number;
};

// Integers from the generator's raw output, so the same seed gives the same phone everywhere.
class Dice {
public:
    // Results depend on the order and number of draws: adding, removing or moving one changes
    // everything drawn after it for the same seed.
    explicit Dice(uint32_t seed) : engine_(seed) {}
    // n must not be zero. The plain remainder is used because the standard distributions may give
    // different numbers from one library to another.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
    uint64_t Below64(uint64_t n) {
        // The high half is drawn in a statement of its own because C++ does not fix which operand
        // of | is evaluated first; two draws in one expression could swap halves between
        // compilers.
        const uint64_t high = engine_();
        return ((high << 32) | engine_()) % n;
    }
    bool Percent(uint32_t p) { return Below(100) < p; }

private:
    std::mt19937 engine_;
};

std::u16string Text(Dice& dice) {
    std::string text = kPhrases[dice.Below(kPhraseCount)];
    // One roll picks the form: 15 in 100 texts have two to four lines, 5 are filled up to at least
    // 300 bytes of UTF-8, 5 join two phrases with a space, and the other 75 stay a single phrase.
    const uint32_t shape = dice.Below(100);
    if (shape < 15) {  // several lines
        const uint32_t lines = 2 + dice.Below(3);
        for (uint32_t i = 1; i < lines; ++i) text += std::string("\n") + kPhrases[dice.Below(kPhraseCount)];
    } else if (shape < 20) {  // a long message
        while (text.size() < 300) text += std::string(" ") + kPhrases[dice.Below(kPhraseCount)];
    } else if (shape < 25) {
        text += " " + std::string(kPhrases[dice.Below(kPhraseCount)]);
    }
    return Utf8ToWide(text);
}

struct Placement {
    const char16_t* path;
    // True puts the contact in the sender properties, false in the recipient list.
    bool incoming;
    int32_t flags;
};

Placement Place(Dice& dice) {
    // The limits below are cumulative and must keep rising: a roll of 45 fails p < 45 and passes p
    // < 46, so Inbox\Work\2010 gets 1 message in 100, and Sentedbox, from 46 to 75, gets 30.
    const uint32_t p = dice.Below(100);
    constexpr int32_t kRead = 0x1, kUnsent = 0x8;
    if (p < 36) return {u"Inbox", true, dice.Percent(85) ? kRead : 0};
    if (p < 42) return {u"Inbox\\Family", true, kRead};
    if (p < 45) return {u"Inbox\\Work", true, kRead};
    if (p < 46) return {u"Inbox\\Work\\2010", true, kRead};
    if (p < 76) return {u"Sentedbox", false, kRead};
    if (p < 80) return {u"Sentedbox\\Family", false, kRead};
    if (p < 87) return {u"Draft", false, kUnsent | kRead};
    if (p < 90) return {u"Outbox", false, kUnsent};
    // Deleted messages may have been received or sent, so the direction is drawn here instead of
    // following from the folder.
    return {u"Wastebox", dice.Percent(50), kRead};
}

}  // namespace

bool SeedPhone(CSmsStore& store, uint32_t count, uint32_t seed) {
    // The number of draws does not depend on count, so a larger count with the same seed repeats
    // the same contacts, folders and texts from the start, with other times.
    Dice dice(seed);
    std::vector<Contact> contacts;
    for (size_t i = 0; i < kContactCount; ++i) {
        std::string number = "+49";
        number += dice.Percent(70) ? "17" : "15";
        for (int d = 0; d < 8; ++d) number += static_cast<char>('0' + dice.Below(10));
        contacts.push_back({Utf8ToWide(kNames[i]), Utf8ToWide(number)});
    }
    // Each message has a slot of its own in the span, in order, and a moment within it, so
    // times rise and no two are equal.
    const uint64_t slot = count == 0 ? kSpanTicks : std::max<uint64_t>(kSpanTicks / count, 1);
    StoreBatch batch(store.Store());
    for (uint32_t n = 0; n < count; ++n) {
        // The commit comes before message n is added, and n > 0 avoids an empty one at the start.
        // For 2500 messages it happens at n = 1000 and n = 2000; the last 500 are left to the
        // final Commit.
        if (n > 0 && n % kMessagesPerCommit == 0 && !batch.CommitAndContinue()) return false;
        // With 1826 messages a slot is exactly one day, so message 0 falls on 1 June 2009 and
        // message 1 on 2 June. The random part stays below the slot, so it cannot reach the next
        // message's slot.
        const uint64_t ticks = kSpanStart + n * slot + dice.Below64(slot);
        const Placement place = Place(dice);
        const Contact& contact = contacts[dice.Below(static_cast<uint32_t>(contacts.size()))];
        const std::u16string text = Text(dice);

        // The text is stored as the subject. The modification time is 0 to 29 seconds after
        // delivery, and the size counts two bytes per UTF-16 unit plus 64, so "Ok" gives 68.
        SPropValueArray props = {
            SPropValue::Long(PR_MESSAGE_FLAGS, place.flags),
            SPropValue::Text(PR_SUBJECT_W, text),
            SPropValue::Time(PR_LAST_MODIFICATION_TIME,
                             FileTime::FromTicks(ticks + dice.Below(30) * kTicksPerSecond)),
            SPropValue::Time(PR_MESSAGE_DELIVERY_TIME, FileTime::FromTicks(ticks)),
            SPropValue::Text(PR_MESSAGE_CLASS_W, u"IPM.SMStext"),
            SPropValue::Long(PR_MESSAGE_SIZE, static_cast<int32_t>(text.size() * 2 + 64))};
        ADRLIST recipients;
        if (place.incoming) {
            // Most phones keep the bare number with the name beside it; some the full text.
            if (dice.Percent(70)) {
                props.push_back(SPropValue::Text(PR_SENDER_EMAIL_ADDRESS_W, contact.number));
                props.push_back(SPropValue::Text(PR_SENDER_NAME_W, contact.name));
            } else {
                props.push_back(SPropValue::Text(PR_SENDER_EMAIL_ADDRESS_W,
                                                 FormatSenderText(contact.name, contact.number)));
            }
            // The other incoming messages keep an empty list, for which ModifyRecipients is
            // skipped further down.
            if (dice.Percent(20))
                recipients.push_back({SPropValue::Text(PR_EMAIL_ADDRESS_W, kOwnNumber),
                                      SPropValue::Long(PR_RECIPIENT_TYPE, MAPI_TO),
                                      SPropValue::Text(PR_DISPLAY_NAME_W, u"")});
        } else {
            // The phone keeps its owner's number as the sender of what it sends.
            props.push_back(SPropValue::Text(PR_SENDER_EMAIL_ADDRESS_W, kOwnNumber));
            // The loop below includes r == extra, so a message has one recipient when extra is 0
            // and at most four when it is 3.
            const uint32_t extra = dice.Percent(15) ? 1 + dice.Below(3) : 0;
            for (uint32_t r = 0; r <= extra; ++r) {
                const Contact& to = r == 0 ? contact : contacts[dice.Below(static_cast<uint32_t>(contacts.size()))];
                recipients.push_back({SPropValue::Text(PR_EMAIL_ADDRESS_W, to.number),
                                      SPropValue::Long(PR_RECIPIENT_TYPE, MAPI_TO),
                                      SPropValue::Text(PR_DISPLAY_NAME_W, to.name)});
            }
        }

        // Declared before the message so that the message is released first and the folder handle
        // outlives it.
        FolderHandle folder;
        if (!store.OpenPath(place.path, folder) || !folder.folder->Interface()) return false;
        std::unique_ptr<IMessage> message;
        if (folder.folder->Interface()->CreateMessage(0, message) != S_OK) return false;
        if (message->SetProps(props) != S_OK) return false;
        if (!recipients.empty() && message->ModifyRecipients(MODRECIP_ADD, recipients) != S_OK)
            return false;
        // Saving comes last because MAPI keeps a new message's properties and recipients only once
        // it is saved; a failure in an earlier step returns before that.
        if (message->SaveChanges(0) != S_OK) return false;
    }
    return batch.Commit();
}

}  // namespace parvox
