// Fills a phone with realistic messages for trying things out and for benchmarks:
// conversations with a few dozen contacts in Inbox and Sent Items, some drafts, outbox and
// deleted items, subfolders (Inbox\Family, Inbox\Work, Sentedbox\Family), multi-line and
// non-ASCII texts, several recipients on some sent messages. However many messages there are,
// their delivery times rise through the same five past years, each its own. The same seed
// gives the same messages. Messages go in through the messaging API the way the phone's own
// programs store them (a bare number as sender address with the sender's name beside it, for
// example), in batches of the store.
#pragma once

#include <cstdint>

namespace parvox {

class CSmsStore;

// Adds `count` messages; false when the store refused one (the messages before it stay).
bool SeedPhone(CSmsStore& store, uint32_t count, uint32_t seed);

}  // namespace parvox
