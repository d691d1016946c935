#pragma once

#include "ApplicationKeyName.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Texts and lists of texts kept per user under the "Default" group of the program's key. A value's
// name is the title without spaces, ".", and the caller's name; a list N is the value N.ItemsCount
// (decimal) and the values N.Item0, N.Item1, ... Every value name and text is cut to its first 255
// bytes, when written and when read; the items of a list are paths and are kept whole, since a cut path
// names another file. No call keeps the store open.

constexpr std::size_t MaxStoredTextBytes = 255;
// The longest item a list reads: the longest path the system opens. A longer one (a store edited by
// hand) is left out.
constexpr std::size_t MaxStoredItemBytes = 4095;
// A count above this (a store edited by hand) reads this many items, so that a count of a billion
// cannot exhaust memory.
constexpr int MaxStoredListItems = 1024;

// What a store call gives back: an empty Error on success, otherwise the message for the error box
// (code page, without the full stop that the box adds).
struct StoreOutcome {
    std::string Error;
    bool Ok() const { return Error.empty(); }
};

// Which program version's values a call reaches: the key name and the prefix of value names.
struct StoreScope {
    std::string KeyName;     // Sorvane2
    std::string ValuePrefix; // Sorvane, the title without spaces
};
StoreScope ProgramStoreScope();

// Fails with "未能设定 '<value name>' 的数据" when the value cannot be saved.
StoreOutcome WriteStoredString(std::string_view name, std::string_view text,
                               const StoreScope& scope = ProgramStoreScope());

// The empty text for a missing or empty value, or when the store cannot be opened. Fails with
// "非法的 '<value name>' 数据类型" when the value is not one text.
StoreOutcome ReadStoredString(std::string_view name, std::string& text,
                              const StoreScope& scope = ProgramStoreScope());

// The count and all items go to disk in one save, so that a failure leaves the earlier list whole;
// items of an earlier, longer list stay behind unread.
StoreOutcome WriteStoredList(std::string_view name, const std::vector<std::string>& texts,
                             const StoreScope& scope = ProgramStoreScope());

// Empties the list and fills it with as many texts as the count says (missing items read as empty
// texts; a count that is not a decimal number reads as 0). On a failure the list holds the items
// read before it.
StoreOutcome ReadStoredList(std::string_view name, std::vector<std::string>& texts,
                            const StoreScope& scope = ProgramStoreScope());
