#include "app/doviridaz/ui/conversations/conversation_list_model.h"

#include <exception>
#include <unordered_set>

#include "app/doviridaz/ui/conversations/list_when.h"
#include "app/settings/kit/settings_finder.h"
#include "base/text.h"

namespace doviridaz {

namespace {

constexpr char kUnitSeparator = '\x1f';

std::string digitsOf(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

std::string lowered(const std::string& text) {
  return settings::fold(text);
}

std::string snoozeWhen(Moment end) {
  const Moment now{std::chrono::milliseconds(base::Clock::current().epochMs())};
  return dayWord(end, now) + " " + clockText(end);
}

std::string failureText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace

ConversationListModel::ConversationListModel(core::Sms& sms, bool archived, ListNeighbours& neighbours,
                                             base::Clock& clock, bool selectAll)
    : sms_(sms),
      archived_(archived),
      selectAll_(selectAll),
      neighbours_(neighbours),
      clock_(clock),
      hold_(clock) {
  feed_ = std::make_unique<core::ConversationFeed>(sms_, archived_, nullptr, clock_);
  feedChanges_ = feed_->changes().listen([this](const std::uint64_t&) { fed(); });
}

ConversationListModel::~ConversationListModel() {
  onChange = nullptr;
  onToast = nullptr;
  feedChanges_ = {};
  feed_->dispose();
}

void ConversationListModel::changed() {
  if (onChange) onChange();
}

void ConversationListModel::toast(ListToast toast) {
  if (onToast) onToast(std::move(toast));
}

base::Task<void> ConversationListModel::load() {
  countArchived();
  return feed_->load();
}

void ConversationListModel::setQuery(std::string query) {
  const bool wasSearching = !base::trimmed(query_).empty();
  query_ = std::move(query);
  if (wasSearching != !base::trimmed(query_).empty()) hold_.letGo();
  changed();
}

void ConversationListModel::setTab(TabId tab) {
  if (tab == tab_) return;
  tab_ = std::move(tab);
  hold_.letGo();
  changed();
}

void ConversationListModel::fed() {
  auto rows = feed_->rows();
  // Once the whole list is in, drop selected threads that are gone, and select everything when the
  // archive was opened to do so.
  if (rows && !feed_->more()) {
    if (!selected_.empty()) {
      std::unordered_set<std::int64_t> present;
      present.reserve(rows->size());
      for (const auto& c : *rows)
        present.insert(c.id);
      selected_.eraseIf([&](const auto& item) { return !present.count(item.first); });
    }
    if (archived_ && selectAll_ && !selectedAll_) {
      selectedAll_ = true;
      for (const auto& c : *rows)
        selected_.set(c.id, true);
    }
  }
  changed();
}

const ConversationListModel::Searched& ConversationListModel::searched(const Conversation& conversation) {
  auto it = searched_.find(conversation.id);
  if (it != searched_.end()) return it->second;
  Searched s;
  s.text = lowered(conversation.snippet);
  if (conversation.draft) s.text += kUnitSeparator + lowered(*conversation.draft);
  for (const auto& person : conversation.people) {
    s.text += kUnitSeparator + lowered(person.label());
    if (!s.digits.empty()) s.digits += kUnitSeparator;
    s.digits += digitsOf(person.address);
  }
  return searched_.emplace(conversation.id, std::move(s)).first->second;
}

std::vector<ConversationRef> ConversationListModel::shown() {
  auto rows = feed_->rows();
  if (!rows) return {};
  std::vector<ConversationRef> own;
  own.reserve(rows->size());
  for (const auto& c : *rows)
    if (c.archived == archived_) own.emplace_back(rows, &c);
  const std::string trimmed(base::trimmed(query_));
  if (!archived_) {
    // Plugins judge records; only when they take some away does the list copy.
    std::vector<Conversation> records;
    if (tab_ || neighbours_.sorts()) {
      records.reserve(own.size());
      for (const auto& c : own)
        records.push_back(*c);
      auto picked = neighbours_.pick(records, tab_, !trimmed.empty());
      std::set<std::int64_t> keep;
      for (const auto& c : picked)
        keep.insert(c.id);
      std::erase_if(own, [&](const ConversationRef& c) { return !keep.count(c->id); });
    }
  }
  if (!tab_)
    std::stable_partition(own.begin(), own.end(), [](const ConversationRef& c) { return c->pinned; });
  if (trimmed.empty()) return own;
  if (searchedOf_ != rows) {
    searched_.clear();
    searchedOf_ = rows;
  }
  const std::string q = lowered(trimmed);
  const std::string d = digitsOf(q);
  std::vector<ConversationRef> out;
  for (const auto& c : own) {
    const auto& s = searched(*c);
    if (s.text.find(q) != std::string::npos || (d.size() >= 3 && s.digits.find(d) != std::string::npos))
      out.push_back(c);
  }
  return out;
}

std::vector<ListRow> ConversationListModel::mixed(const std::vector<ConversationRef>& conversations) {
  const bool codesOn = !archived_ && neighbours_.codesOn();
  const bool spamOn = !archived_ && neighbours_.spamOn();
  const std::string text = lowered(query_);
  const bool searching = !text.empty();
  auto sorted = [&](const InboxChat& chat) {
    return archived_ || neighbours_.showsChat(chat.network + ":" + chat.chat, tab_, searching);
  };
  auto isCode = [&](const InboxChat& chat) {
    return codesOn && chat.official && !chat.outgoing && neighbours_.signInCode(chat.last);
  };
  auto spamOf = [&](const InboxChat& chat) -> std::optional<std::string> {
    if (!spamOn) return std::nullopt;
    return neighbours_.scamOf(chat);
  };
  std::vector<InboxChat> chats;
  for (auto& chat : neighbours_.inboxChats(archived_)) {
    if (searching && lowered(chat.title).find(text) == std::string::npos &&
        lowered(chat.last).find(text) == std::string::npos)
      continue;
    bool take;
    if (tab_ == "codes")
      take = isCode(chat) || sorted(chat);
    else if (tab_ == "spam")
      take = spamOf(chat) || sorted(chat);
    else
      take = !isCode(chat) && !spamOf(chat) && sorted(chat);
    if (take) chats.push_back(std::move(chat));
  }
  std::vector<std::pair<VoiceChannel, Moment>> spaces;
  if (!tab_) {
    for (auto& channel : neighbours_.spaces(archived_)) {
      if (channel.group || channel.seed) continue;
      if (searching && lowered(channel.name).find(text) == std::string::npos) {
        auto last = neighbours_.spaceLastMessage(channel);
        if (!last || lowered(last->summary).find(text) == std::string::npos) continue;
      }
      Moment at = neighbours_.spaceDate(channel);
      spaces.emplace_back(std::move(channel), at);
    }
  }
  const bool mainTab = !tab_;
  std::optional<Moment> floor = mainTab ? feed_->floor() : std::nullopt;
  std::optional<std::int64_t> open = hold_.inFront ? neighbours_.shownThread() : std::nullopt;

  std::vector<ListEntry> entries;
  entries.reserve(conversations.size() + chats.size() + spaces.size());
  for (const auto& c : conversations) {
    EntryOptions options;
    options.pinned = mainTab && c->pinned;
    if (open && *open == c->id) options.unread = false;
    entries.push_back(listEntry(c, options));
  }
  auto outside = [&](ListEntry entry) {
    if (!floor || entry.pinned || entry.unread || entry.at >= *floor) entries.push_back(std::move(entry));
  };
  for (auto& chat : chats) {
    EntryOptions options;
    options.pinned = mainTab && neighbours_.chatPinned(chat);
    outside(listEntry(std::move(chat), options));
  }
  for (auto& [channel, at] : spaces)
    outside(listEntry(std::move(channel), {at, false, std::nullopt},
                      [this](const VoiceChannel& v) { return neighbours_.voiceUnread(v); }));

  auto held = hold_.follow(entries);
  armLetGo();
  std::vector<ListRow> out;
  out.reserve(entries.size());
  for (auto i : arrangedOrder(entries, held))
    out.push_back(std::move(entries[i].row));
  return out;
}

const std::vector<ListRow>& ConversationListModel::arrange() {
  const bool conversationTab = !tab_ || (*tab_ != "*circles" && !tab_->starts_with("*inbox-"));
  rows_ = conversationTab ? snoozing(mixed(shown())) : std::vector<ListRow>{};
  return rows_;
}

void ConversationListModel::armLetGo() {
  auto due = hold_.due();
  if (!due) {
    letGo_.cancel();
    return;
  }
  auto wait = *due + kLetGoLate - clock_.now();
  if (wait < base::Millis{0}) wait = base::Millis{0};
  letGo_ = base::Timer(
      wait,
      [this] {
        if (hold_.busy()) {
          hold_.touch();
          armLetGo();
          return;
        }
        changed();
      },
      clock_);
}

std::vector<ListTab> ConversationListModel::tabStrip() {
  if (archived_) return {};
  auto others = neighbours_.tabs();
  if (others.empty()) return {};
  std::vector<ListTab> out{{"", "Messages", "message-circle", 0}};
  out.insert(out.end(), others.begin(), others.end());
  return out;
}

std::string ConversationListModel::tabName(const TabId& tab) {
  if (!tab) return "Messages";
  if (*tab == "*hidden") return "Hidden";
  for (const auto& t : neighbours_.tabs())
    if (t.id == *tab) return t.label;
  return "Messages";
}

ChoiceSheet ConversationListModel::tabMenu(const TabId& tab) {
  ChoiceSheet sheet;
  if (tab == "*circles") return sheet;
  auto rows = feed_->rows();
  std::vector<Conversation> all;
  if (rows)
    for (const auto& c : *rows)
      if (!c.archived) all.push_back(c);
  auto list = neighbours_.pick(all, tab, false);
  std::size_t unread = 0;
  for (const auto& c : list)
    unread += c.unread ? 1 : 0;
  sheet.title = tabName(tab) + " · " + (unread ? std::to_string(unread) + " unread" : "nothing unread");
  sheet.choices.push_back({"Mark all as read", "check-check", [this, tab] {
                             setTab(tab);
                             markAllRead();
                           }});
  if (!list.empty()) {
    std::vector<std::int64_t> ids;
    for (const auto& c : list)
      ids.push_back(c.id);
    sheet.choices.push_back({"Select all", "list-checks", [this, tab, ids] {
                               tab_ = tab;
                               selected_.eraseIf([](const auto&) { return true; });
                               for (auto id : ids)
                                 selected_.set(id, true);
                               changed();
                             }});
  }
  return sheet;
}

std::vector<ConversationRef> ConversationListModel::every() const {
  std::vector<ConversationRef> out;
  auto rows = feed_->rows();
  if (!rows) return out;
  for (const auto& c : *rows)
    if (!c.archived) out.emplace_back(rows, &c);
  return out;
}

std::vector<ConversationRef> ConversationListModel::order() {
  if (rows_.empty()) return shown();
  std::vector<ConversationRef> out;
  for (const auto& row : rows_)
    if (auto* c = std::get_if<ConversationRef>(&row)) out.push_back(*c);
  return out;
}

std::vector<std::int64_t> ConversationListModel::selected() const {
  std::vector<std::int64_t> out;
  for (const auto& item : selected_)
    out.push_back(item.first);
  return out;
}

void ConversationListModel::toggle(std::int64_t thread) {
  if (!selected_.erase(thread)) selected_.set(thread, true);
  changed();
}

void ConversationListModel::clearSelection() {
  if (selected_.empty()) return;
  selected_.eraseIf([](const auto&) { return true; });
  changed();
}

void ConversationListModel::countArchived() {
  if (archived_) return;
  const int round = ++countRound_;
  [](ConversationListModel* self, int round) -> base::Task<void> {
    co_await base::boundTo(self->lifetime_);
    core::PageQuery query;
    query.archived = true;
    core::ConversationPage page;
    try {
      page = co_await self->sms_.conversationsPage(query);
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
      co_return;  // the count stays as it was
    }
    if (round != self->countRound_) co_return;
    const int n = static_cast<int>(page.items.size());
    int unread = 0;
    for (const auto& c : page.items)
      unread += c.unread ? 1 : 0;
    self->archivedIs(n);
    self->neighbours_.archivedCounts(n, unread);
  }(this, round);
}

void ConversationListModel::recountSoon() {
  if (archived_) return;
  recount_ = base::Timer(
      kRecountAfter, [this] { countArchived(); }, clock_);
}

void ConversationListModel::archivedIs(int count) {
  if (count != archivedCount_) {
    archivedCount_ = count;
    changed();
  }
  auto rows = feed_->rows();
  if (!rows) return;
  std::vector<std::int64_t> marked;
  for (const auto& c : *rows)
    if (c.archived) marked.push_back(c.id);
  // Rows another screen unarchived must not stay stale here.
  if (static_cast<int>(marked.size()) > count)
    for (auto id : marked)
      feed_->refresh(id);
}

void ConversationListModel::readHere(const ListRow& row) {
  if (isUnreadRow(row, [this](const VoiceChannel& v) { return neighbours_.voiceUnread(v); }))
    hold_.read(rowKey(row));
}

void ConversationListModel::patch(std::int64_t thread, const core::ConversationFeed::Change& change) {
  feed_->patch(thread, change);
}

base::Task<void> ConversationListModel::readArriving() {
  co_await base::boundTo(lifetime_);
  try {
    arriving_ = co_await sms_.arriving();
    auto status = co_await sms_.status();
    bridgedTexts_ = !status.isDefault && status.bridge && status.sms;
    changed();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    // Without the facts no notice about them shows.
  }
}

std::string ConversationListModel::count(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " conversation" : " conversations");
}

base::Task<void> ConversationListModel::markRead(Conversation conversation) {
  co_await base::boundTo(lifetime_);
  const auto thread = conversation.id;
  readHere(std::make_shared<const Conversation>(conversation));
  patch(thread, [](const Conversation& c) { return c.copyWith({.unread = false}); });
  try {
    co_await sms_.markRead(thread);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    feed_->refresh(thread);
  }
}

base::Task<void> ConversationListModel::pin(Conversation conversation) {
  co_await base::boundTo(lifetime_);
  const auto thread = conversation.id;
  const bool was = conversation.pinned;
  patch(thread, [was](const Conversation& c) { return c.copyWith({.pinned = !was}); });
  try {
    co_await sms_.threadFlag("pinned", thread, !was);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    toast({std::string("Couldn't ") + (was ? "unpin" : "pin") + ": " + failureText(std::current_exception()),
           true});
  }
  load();
}

base::Task<void> ConversationListModel::mute(Conversation conversation) {
  co_await base::boundTo(lifetime_);
  const bool was = conversation.muted;
  co_await sms_.threadFlag("muted", conversation.id, !was);
  co_await load();
  toast({was ? "Notifications on" : "Muted. Messages still arrive, quietly."});
}

base::Task<void> ConversationListModel::archive(Conversation conversation) {
  co_await base::boundTo(lifetime_);
  const auto thread = conversation.id;
  const bool was = conversation.archived;
  patch(thread, [was](const Conversation& c) { return c.copyWith({.archived = !was}); });
  bool ok = true;
  try {
    co_await sms_.archive(thread, !was);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    ok = false;
    toast({std::string("Couldn't ") + (was ? "unarchive" : "archive") + ": " +
               failureText(std::current_exception()),
           true});
  }
  load();
  if (!ok) co_return;
  auto undo = [this, thread, was] {
    patch(thread, [was](const Conversation& c) { return c.copyWith({.archived = was}); });
    [](ConversationListModel* self, std::int64_t thread, bool was) -> base::Task<void> {
      co_await base::boundTo(self->lifetime_);
      co_await self->sms_.archive(thread, was);
      self->load();
    }(this, thread, was);
  };
  toast({was ? "Moved back to Messages" : "Archived", false, undo});
}

base::Task<void> ConversationListModel::remove(Conversation conversation) {
  co_await base::boundTo(lifetime_);
  if (!sms_.can("deleteThreads")) {
    toast({"Update Corvel on your phone to delete from here."});
    co_return;
  }
  try {
    co_await sms_.deleteThread(conversation.id);
    feed_->remove({conversation.id});
    toast({"Conversation deleted"});
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    toast({"Couldn't delete: " + failureText(std::current_exception()), true});
  }
  load();
}

base::Task<void> ConversationListModel::removeSelected() {
  co_await base::boundTo(lifetime_);
  auto ids = selected();
  try {
    co_await sms_.deleteThreads(ids);
    clearSelection();
    feed_->remove(ids);
    co_await load();
    toast({count(ids.size()) + " deleted"});
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    toast({"Couldn't delete: " + failureText(std::current_exception()), true});
  }
}

base::Task<void> ConversationListModel::archiveSelected() {
  co_await base::boundTo(lifetime_);
  auto ids = selected();
  const bool archiving = !archived_;
  std::size_t done = 0;
  std::optional<std::string> failure;
  for (auto id : ids) {
    try {
      co_await sms_.archive(id, archiving);
      ++done;
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
      // The user hears of a stop part way instead of finding the rest silently left behind.
      failure = failureText(std::current_exception());
      break;
    }
  }
  clearSelection();
  co_await load();
  if (failure) {
    toast({"Couldn't " + std::string(archiving ? "archive" : "move back") + " " + count(ids.size() - done) +
               ": " + *failure,
           true});
    if (done == 0) co_return;
  }
  std::vector<std::int64_t> moved(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(done));
  auto undo = [this, moved, archiving] {
    [](ConversationListModel* self, std::vector<std::int64_t> moved, bool archiving) -> base::Task<void> {
      co_await base::boundTo(self->lifetime_);
      for (auto id : moved)
        co_await self->sms_.archive(id, !archiving);
      self->load();
    }(this, moved, archiving);
  };
  if (!failure) toast({count(done) + (archiving ? " archived" : " moved back to Messages"), false, undo});
}

base::Task<void> ConversationListModel::block(Conversation conversation) {
  co_await base::boundTo(lifetime_);
  const bool was = conversation.blocked;
  try {
    co_await sms_.setBlocked(conversation.people.front().address, !was);
    toast({was ? "Unblocked" : "Blocked"});
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    toast({std::string("Couldn't ") + (was ? "unblock" : "block") + ": " +
               failureText(std::current_exception()),
           true});
  }
  load();
}

ChoiceSheet ConversationListModel::menuOf(const Conversation& conversation,
                                          std::function<void(ChoiceSheet)> ask) {
  const Conversation c = conversation;
  ChoiceSheet sheet{c.title(), {}};
  auto& choices = sheet.choices;
  choices.push_back({"Select", "circle-check", [this, c] { toggle(c.id); }});
  if (c.unread) choices.push_back({"Mark as read", "check-check", [this, c] { markRead(c); }});
  choices.push_back({c.pinned ? "Unpin" : "Pin to top", c.pinned ? "pin-off" : "pin", [this, c] { pin(c); }});
  if (auto snooze = snoozeChoice("text:" + std::to_string(c.id), c.title(), ask)) choices.push_back(*snooze);
  choices.push_back(
      {c.muted ? "Unmute" : "Mute notifications", c.muted ? "bell" : "bell-off", [this, c] { mute(c); }});
  choices.push_back({c.archived ? "Unarchive" : "Archive", c.archived ? "archive-restore" : "archive",
                     [this, c] { archive(c); }});
  if (c.people.size() == 1 && !c.group && sms_.can("setBlocked"))
    choices.push_back({c.blocked ? "Unblock" : "Block", "ban", [this, c] { block(c); }});
  if (sms_.can("deleteThreads"))
    choices.push_back({"Delete conversation", "trash", [this, c, ask] { ask(deleteQuestion(c)); }, true});
  return sheet;
}

std::vector<ListRow> ConversationListModel::snoozing(std::vector<ListRow> rows) {
  if (archived_ || !neighbours_.anySnoozedOrReturned()) return rows;
  auto keyOf = [](const ListRow& row) -> std::optional<std::string> {
    if (auto* c = std::get_if<ConversationRef>(&row)) return "text:" + std::to_string((*c)->id);
    if (auto* v = std::get_if<VoiceChannel>(&row)) return "space:" + v->room;
    return std::nullopt;
  };
  const bool searching = !query_.empty();
  std::vector<ListRow> back, rest;
  for (auto& row : rows) {
    auto key = keyOf(row);
    if (key && neighbours_.snoozed(*key) && !searching) continue;
    (key && neighbours_.returned(*key) ? back : rest).push_back(std::move(row));
  }
  back.insert(back.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  return back;
}

std::optional<ListChoice> ConversationListModel::snoozeChoice(const std::string& key,
                                                              const std::string& title,
                                                              std::function<void(ChoiceSheet)> ask) {
  if (archived_ || !neighbours_.snoozes()) return std::nullopt;
  if (neighbours_.snoozed(key))
    return ListChoice{"Unsnooze", "clock", [this, key] {
                        neighbours_.unsnooze(key);
                        toast({"Back in Messages"});
                        changed();
                      }};
  return ListChoice{
      "Snooze…", "clock", [this, key, title, ask] {
        const Moment now{std::chrono::milliseconds(clock_.epochMs())};
        ChoiceSheet sheet{"Snooze " + title + ": it leaves Messages and comes back at the top.", {}};
        for (const auto& [end, label] : neighbours_.snoozeChoices(now))
          sheet.choices.push_back({label, "clock", [this, key, title, end = end] {
                                     neighbours_.snooze(key, end, title);
                                     changed();
                                     toast({"Snoozed until " + snoozeWhen(end), false, [this, key] {
                                              neighbours_.unsnooze(key);
                                              changed();
                                            }});
                                   }});
        ask(std::move(sheet));
      }};
}

void ConversationListModel::snoozeBack(const std::string& text) {
  toast({(text.empty() ? std::string("A conversation") : text) + " is back from snooze"});
  changed();
}

ChoiceSheet ConversationListModel::deleteQuestion(const Conversation& conversation) {
  const Conversation c = conversation;
  return {"Delete every message with " + c.title() + "? This can't be undone.",
          {{"Delete", "trash", [this, c] { remove(c); }, true}}};
}

void ConversationListModel::confirmDelete(const Conversation& conversation, bool slid, core::AppState* state,
                                          const std::function<void(ChoiceSheet)>& ask) {
  if (!sms_.can("deleteThreads")) {
    toast({"Update Corvel on your phone to delete from here."});
    return;
  }
  const Conversation c = conversation;
  if (slid && state && state->choice(kDeleteAsk, "") == "off") {
    remove(c);
    return;
  }
  auto sheet = deleteQuestion(c);
  if (slid && state)
    sheet.choices.push_back({"Delete, and don't ask again", "trash",
                             [this, c, state] {
                               state->set(kDeleteAsk, "off");
                               remove(c);
                             },
                             true});
  if (ask) ask(std::move(sheet));
}

void ConversationListModel::selectAllShown() {
  for (const auto& c : shown())
    selected_.set(c->id, true);
  changed();
}

ChoiceSheet ConversationListModel::deleteSelectedQuestion() {
  const auto n = selected_.size();
  return {"Delete " + count(n) + "? Every message in " + (n == 1 ? "it" : "them") +
              " is deleted from this phone, for every app. This can't be undone.",
          {{"Delete " + count(n), "trash", [this] { removeSelected(); }, true}}};
}

std::vector<ConversationRef> ConversationListModel::unreadTexts() {
  std::vector<ConversationRef> out;
  for (const auto& row : rows_.empty() ? mixed(shown()) : rows_)
    if (auto* c = std::get_if<ConversationRef>(&row))
      if ((*c)->unread) out.push_back(*c);
  return out;
}

base::Task<void> ConversationListModel::markAllRead() {
  co_await base::boundTo(lifetime_);
  auto unread = unreadTexts();
  std::vector<ListRow> others;
  for (const auto& row : rows_)
    if (!std::holds_alternative<ConversationRef>(row) &&
        isUnreadRow(row, [this](const VoiceChannel& v) { return neighbours_.voiceUnread(v); }))
      others.push_back(row);
  if (unread.empty() && others.empty()) {
    toast({"Nothing is unread in " + tabName(tab_)});
    co_return;
  }
  std::size_t failed = 0;
  for (const auto& c : unread) {
    readHere(c);
    patch(c->id, [](const Conversation& row) { return row.copyWith({.unread = false}); });
  }
  for (const auto& row : others) {
    readHere(row);
    try {
      if (auto* chat = std::get_if<InboxChat>(&row))
        co_await neighbours_.markChatRead(*chat);
      else
        co_await neighbours_.markSpaceRead(std::get<VoiceChannel>(row));
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
      ++failed;
    }
  }
  for (const auto& c : unread) {
    try {
      co_await sms_.markRead(c->id);
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
      ++failed;
      feed_->refresh(c->id);
    }
  }
  const std::size_t all = unread.size() + others.size();
  if (failed)
    toast({std::to_string(all - failed) + " marked as read; " + std::to_string(failed) + " could not be",
           true});
  else if (unread.empty())
    toast({std::to_string(all) + " marked as read"});
  else
    toast({count(all) + " marked as read"});
}

base::Task<void> ListNeighbours::markChatRead(const InboxChat&) {
  co_return;
}
base::Task<void> ListNeighbours::markSpaceRead(const VoiceChannel&) {
  co_return;
}

}  // namespace doviridaz
