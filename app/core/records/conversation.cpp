#include "app/core/records/conversation.h"

#include "app/core/records/shape_error.h"
#include "base/text.h"

namespace core {
namespace {

// White space as the text rule trims it, beyond ASCII: no-break space and the line and paragraph separators.
std::string_view trimWide(std::string_view text) {
  auto starts = [](std::string_view t) -> std::size_t {
    static constexpr std::string_view kWide[] = {"\xC2\xA0", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xEF\xBB\xBF"};
    for (auto w : kWide)
      if (t.starts_with(w)) return w.size();
    return 0;
  };
  auto ends = [](std::string_view t) -> std::size_t {
    static constexpr std::string_view kWide[] = {"\xC2\xA0", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xEF\xBB\xBF"};
    for (auto w : kWide)
      if (t.ends_with(w)) return w.size();
    return 0;
  };
  for (;;) {
    const std::string_view before = text;
    text = base::trimmed(text);
    if (std::size_t n = starts(text)) text.remove_prefix(n);
    if (std::size_t n = ends(text)) text.remove_suffix(n);
    if (text == before) return text;
  }
}

}  // namespace

std::string replyShown(std::string_view snippet) {
  if (!snippet.starts_with("> ")) return std::string(snippet);
  const auto lineBreak = snippet.find('\n');
  if (lineBreak == std::string_view::npos) return std::string(snippet);
  const std::string_view quote = snippet.substr(2, lineBreak - 2);
  const std::string_view rest = snippet.substr(lineBreak + 1);
  if (trimWide(quote).empty() || trimWide(rest).empty()) return std::string(snippet);
  return std::string(trimWide(rest));
}

Conversation Conversation::from(const Json& map) {
  requireMap(map, "a conversation");
  Conversation c;
  c.id = requiredWhole(map, "id");
  c.date = requiredMoment(map, "date");
  if (const Json* people = present(map, "people")) {
    if (!people->is_array()) throw ShapeError("\"people\" is not a list");
    for (const auto& p : *people)
      c.people.push_back(Person::from(requireMap(p, "a person")));
  }
  c.snippet = replyShown(stringOr(map, "snippet"));
  c.unread = exactlyTrue(map, "unread");
  c.error = exactlyTrue(map, "error");
  c.archived = exactlyTrue(map, "archived");
  c.pinned = exactlyTrue(map, "pinned");
  c.name = optionalString(map, "name");
  c.group = optionalString(map, "group");
  c.muted = exactlyTrue(map, "muted");
  c.blocked = exactlyTrue(map, "blocked");
  c.draft = optionalString(map, "draft");
  c.encrypted = exactlyTrue(map, "encrypted");
  c.heard = optionalString(map, "heard");
  if (c.heard && trimWide(*c.heard).empty()) c.heard.reset();
  return c;
}

std::optional<Conversation> Conversation::fromJson(const Json& map) {
  try {
    return from(map);
  } catch (const ShapeError&) {
    return std::nullopt;
  }
}

Json Conversation::toJson() const {
  Json j = {{"id", id},         {"date", epochMsOf(date)}, {"people", Json::array()}, {"snippet", snippet},
            {"unread", unread}, {"error", error},          {"archived", archived},    {"pinned", pinned},
            {"muted", muted},   {"blocked", blocked},      {"encrypted", encrypted}};
  for (const auto& p : people)
    j["people"].push_back(p.toJson());
  if (heard) j["heard"] = *heard;
  if (draft) j["draft"] = *draft;
  if (name) j["name"] = *name;
  if (group) j["group"] = *group;
  return j;
}

Conversation Conversation::copyWith(const Flags& flags) const {
  Conversation c = *this;
  if (flags.archived) c.archived = *flags.archived;
  if (flags.pinned) c.pinned = *flags.pinned;
  if (flags.unread) c.unread = *flags.unread;
  return c;
}

std::string Conversation::title() const {
  return name ? *name : peopleTitle(people);
}

std::string Conversation::peopleTitle(const std::vector<Person>& people) {
  if (people.empty()) return "Unknown";
  if (people.size() == 1) return people[0].label();
  std::string out;
  for (const auto& p : people) {
    const std::string label = p.label();
    if (!out.empty()) out += ", ";
    out += label.substr(0, label.find(' '));
  }
  return out;
}

}  // namespace core
