#include "app/doviridaz/friends/history_rows.h"

#include <algorithm>
#include <cmath>

namespace doviridaz::history {

const char* const cutMarker = "\u2026 (cut: the whole message is on your other device)";

namespace {

std::optional<std::int64_t> number(const base::Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double d = value.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 9.0e15) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

std::optional<PastRow> rowIn(const base::Json& item) {
  if (!item.is_array() || item.size() <= 2 || !item[0].is_string()) return std::nullopt;
  const auto at = number(item[1]);
  if (!at) return std::nullopt;
  PastRow row;
  row.text = item[0].get<std::string>();
  row.at = *at;
  row.out = number(item[2]) == 1;
  if (item.size() > 3 && item[3].is_string() && !item[3].get_ref<const std::string&>().empty())
    row.id = item[3].get<std::string>();
  row.kept = row.at;
  return row;
}

base::OrderedJson wire(const std::string& text, const PastRow& row) {
  base::OrderedJson out = base::OrderedJson::array({text, row.at, row.out ? 1 : 0});
  if (row.id && !row.id->empty()) out.push_back(*row.id);
  return out;
}

std::size_t sizeOf(const base::OrderedJson& row) {
  return row.dump().size() + 1;
}

// The code points' starts in a UTF-8 text.
std::vector<std::size_t> starts(const std::string& text) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) out.push_back(i);
  return out;
}

struct Packing {
  std::string address;
  std::int64_t at = 0;
  std::int64_t kept = 0;
  std::size_t bytes = 0;
  base::OrderedJson row;
};

struct Group {
  std::string address;
  std::size_t bytes = 0;
  std::vector<const Packing*> rows;
};

std::pair<std::size_t, std::vector<Group>> pack(const std::vector<Packing>& all, std::size_t count) {
  std::vector<Group> groups;
  std::map<std::string, std::size_t> groupOf;
  std::size_t total = 0;
  std::size_t i = 0;
  for (; i < count && i < roundRows; ++i) {
    const Packing& p = all[i];
    total += p.bytes;
    if (total > roundBytes) break;
    auto it = groupOf.find(p.address);
    if (it == groupOf.end() || groups[it->second].bytes + p.bytes > partBytes ||
        groups[it->second].rows.size() >= rowsPerPart) {
      if (groups.size() >= partsPerRound) break;
      groups.push_back(Group{p.address, p.bytes, {&p}});
      groupOf[p.address] = groups.size() - 1;
    } else {
      groups[it->second].rows.push_back(&p);
      groups[it->second].bytes += p.bytes;
    }
  }
  return {i, std::move(groups)};
}

}  // namespace

std::vector<PastConversation> heldIn(const base::Json& list) {
  std::vector<PastConversation> out;
  if (!list.is_array()) return out;
  for (const auto& element : list) {
    if (!element.is_object() || !element.contains("a") || !element["a"].is_string()) continue;
    PastConversation conversation;
    conversation.address = element["a"].get<std::string>();
    if (auto r = element.find("r"); r != element.end() && r->is_array()) {
      for (const auto& item : *r) {
        auto row = rowIn(item);
        if (!row) continue;
        if (item.size() > 4) {
          const auto kept = number(item[4]);
          if (kept && *kept > 0) row->kept = *kept;
        }
        conversation.rows.push_back(std::move(*row));
      }
    }
    out.push_back(std::move(conversation));
  }
  return out;
}

base::OrderedJson rowFitting(const PastRow& row) {
  base::OrderedJson whole = wire(row.text, row);
  if (whole.dump().size() < partBytes) return whole;
  const auto points = starts(row.text);
  std::size_t keep = points.size();
  while (keep > 0) {
    keep = keep * 3 / 4;
    const std::size_t bytes = keep < points.size() ? points[keep] : row.text.size();
    base::OrderedJson cut = wire(row.text.substr(0, bytes) + cutMarker, row);
    if (cut.dump().size() < partBytes) return cut;
  }
  return wire(cutMarker, row);
}

std::vector<PastRow> rowsIn(const base::Json& list, std::size_t max) {
  std::vector<PastRow> out;
  if (!list.is_array()) return out;
  std::size_t walked = 0;
  for (const auto& item : list) {
    if (walked++ >= max) break;
    auto row = rowIn(item);
    if (row && !row->text.empty()) out.push_back(std::move(*row));
  }
  return out;
}

base::Json rowsOf(const std::vector<PastRow>& rows) {
  base::Json out = base::Json::array();
  for (const auto& row : rows) {
    base::Json item = base::Json::array({row.text, row.at, row.out ? 1 : 0});
    if (row.id) item.push_back(*row.id);
    out.push_back(std::move(item));
  }
  return out;
}

PastRound roundOf(const std::vector<PastConversation>& held,
                  const std::optional<std::map<std::string, std::int64_t>>& marks,
                  const base::OrderedJson& base) {
  std::vector<Packing> all;
  for (const auto& conversation : held) {
    for (const auto& row : conversation.rows) {
      Packing p;
      p.address = conversation.address;
      p.at = row.at;
      p.kept = row.kept;
      p.row = rowFitting(row);
      p.bytes = sizeOf(p.row);
      all.push_back(std::move(p));
    }
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const Packing& a, const Packing& b) { return a.kept > b.kept; });
  auto [taken, groups] = pack(all, all.size());
  PastRound round;
  round.more = taken < all.size();
  if (round.more && taken > 0) {
    round.bound = all[taken - 1].kept;
    if (all[taken].kept == round.bound) {
      // Rows kept at the same time never straddle two rounds, unless every row taken shares it.
      std::size_t keep = taken;
      while (keep > 0 && all[keep - 1].kept == round.bound)
        --keep;
      if (keep > 0) {
        auto again = pack(all, keep);
        taken = again.first;
        groups = std::move(again.second);
        round.bound = all[taken - 1].kept;
      }
    }
  }
  for (auto& group : groups) {
    std::stable_sort(group.rows.begin(), group.rows.end(), [](const Packing* a, const Packing* b) {
      return a->at != b->at ? a->at < b->at : a->kept < b->kept;
    });
    base::OrderedJson part = base;
    part["a"] = group.address;
    base::OrderedJson rows = base::OrderedJson::array();
    for (const Packing* p : group.rows)
      rows.push_back(p->row);
    part["r"] = std::move(rows);
    if (marks) {
      auto it = marks->find(group.address);
      part["ra"] = it == marks->end() ? 0 : it->second;
    }
    round.parts.push_back(std::move(part));
  }
  return round;
}

}  // namespace doviridaz::history
