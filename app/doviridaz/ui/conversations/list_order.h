#pragma once

// The order of the list: pinned rows first; within each, unread (or held) rows before read ones; newest
// first; equal times by key, so the order is total.

#include <set>
#include <string>
#include <vector>

#include "app/doviridaz/ui/conversations/list_row.h"

namespace doviridaz {

using HeldKeys = std::set<std::string>;

// 0 pinned and unread or held, 1 pinned and read, 2 unpinned and unread or held, 3 unpinned and read.
int part(const ListEntry& entry, const HeldKeys& held);

// The indexes of the entries in display order.
std::vector<std::size_t> arrangedOrder(const std::vector<ListEntry>& entries, const HeldKeys& held);

// A sorted copy; the input stays as it was.
std::vector<ListEntry> arranged(const std::vector<ListEntry>& entries, const HeldKeys& held);

}  // namespace doviridaz
