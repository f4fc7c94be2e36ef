#include "app/doviridaz/ui/chat_settings/chat_settings_model.h"

#include "app/core/words/translated.h"
#include "app/looks/app_state_choices.h"
#include "app/looks/chat_background.h"
#include "app/people/ui/safety_number/safety_number.h"
#include "base/text.h"

namespace doviridaz {

namespace {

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

ChatSettingsModel::ChatSettingsModel(core::Sms& sms, core::AppState& state, std::int64_t thread,
                                     std::vector<core::Person> people)
    : sms_(sms), state_(state), thread_(thread), people_(std::move(people)) {
  e2e_.state = "none";
  changes_ = sms_.changed().listen([this](const std::int64_t&) { load(); });
  load();
}

ChatSettingsModel::~ChatSettingsModel() {
  onChange = nullptr;
  onToast = nullptr;
}

void ChatSettingsModel::changed() {
  if (onChange) onChange();
}

void ChatSettingsModel::toast(std::string text, bool danger) {
  if (onToast) onToast(std::move(text), danger);
}

base::Task<void> ChatSettingsModel::load() {
  co_await base::boundTo(lifetime_);
  // Loads overlap; only the latest may write, so an older answer never overwrites a newer one.
  const std::uint64_t mine = ++loads_;
  try {
    auto row = co_await sms_.conversation(thread_);
    if (mine != loads_) co_return;
    conversation_ = row;
    changed();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
  if (group()) {
    bool rcs = co_await sms_.isRcsGroup(thread_);
    if (mine != loads_) co_return;
    if (rcs != rcs_) {
      rcs_ = rcs;
      changed();
    }
  } else if (!people_.empty()) {
    try {
      auto e2e = co_await sms_.e2e(people_.front().address);
      if (mine != loads_) co_return;
      e2e_ = e2e;
      changed();
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
  }
}

std::string ChatSettingsModel::title() const {
  if (auto bound = appGroup()) return bound->title();
  if (conversation_ && conversation_->name) return *conversation_->name;
  if (people_.empty()) return "Conversation";
  return core::Conversation::peopleTitle(people_);
}

std::optional<std::string> ChatSettingsModel::sealedLine() const {
  if (!e2e_.on()) return std::nullopt;
  if (e2e_.isFriend()) return e2e_.verified ? "Friend · verified" : "Friend · encrypted";
  return e2e_.verified ? "Encrypted · verified" : "Encrypted";
}

std::string ChatSettingsModel::peopleTitle() const {
  return group() ? std::to_string(people_.size()) + " people" : "Person";
}

std::vector<PersonRow> ChatSettingsModel::peopleRows() const {
  std::vector<PersonRow> out;
  for (const auto& p : people_) {
    PersonRow row{p.label(), std::nullopt, p.address};
    if (p.name && !p.name->empty()) row.detail = p.address;
    out.push_back(std::move(row));
  }
  return out;
}

void ChatSettingsModel::pressPerson(const PersonRow& row) {
  if (copy) copy(row.address);
  toast(row.address.starts_with("@") ? "Copied" : "Number copied");
}

std::string ChatSettingsModel::muteDetail() const {
  return sms_.paired() ? "On the phone: messages still arrive, quietly." : "Messages still arrive, quietly.";
}

base::Task<void> ChatSettingsModel::setFlag(std::string name, bool on) {
  co_await base::boundTo(lifetime_);
  try {
    co_await sms_.threadFlag(name, thread_, on);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    // The switch shows the stored value; the user hears why it did not move.
    toast("Couldn't change that: " + failureText(std::current_exception()), true);
  }
  load();
}

base::Task<void> ChatSettingsModel::flipArchived() {
  co_await base::boundTo(lifetime_);
  const bool to = !archived();
  std::optional<std::string> failure;
  try {
    co_await sms_.archive(thread_, to);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    failure = failureText(std::current_exception());
  }
  co_await load();
  if (failure)
    toast(std::string("Couldn't ") + (to ? "archive" : "unarchive") + ": " + *failure, true);
  else
    toast(to ? "Archived" : "Moved back to Messages");
}

std::string ChatSettingsModel::exportTitle() const {
  if (conversation_) {
    if (conversation_->name) return *conversation_->name;
    return core::Conversation::peopleTitle(conversation_->people);
  }
  std::string out;
  for (const auto& p : people_)
    out += (out.empty() ? "" : ", ") + p.label();
  return out;
}

std::string ChatSettingsModel::groupNameNote() const {
  return rcs_ ? "Everyone in the group sees this name: it is renamed through Google Messages."
              : "Only you see this name. Picture-message (MMS) groups have no shared name, so the others see "
                "the "
                "group as they always have.";
}

base::Task<void> ChatSettingsModel::saveName(std::string text) {
  auto stored = storedName();
  std::function<base::Task<void>(std::string)> save = [this](std::string name) {
    return sms_.setThreadName(thread_, std::move(name));
  };
  co_await saveNameWith(std::move(text), std::move(stored), std::move(save));
}

base::Task<void> ChatSettingsModel::saveGroupName(std::string text) {
  auto bound = appGroup();
  if (!bound) co_return;
  const std::string id = bound->id;
  auto stored = bound->name;
  std::function<base::Task<void>(std::string)> save = [this, id](std::string name) {
    return groups_->rename(id, std::move(name));
  };
  co_await saveNameWith(std::move(text), std::move(stored), std::move(save));
}

base::Task<void> ChatSettingsModel::saveNameWith(std::string text, std::string stored,
                                                 std::function<base::Task<void>(std::string)> save) {
  co_await base::boundTo(lifetime_);
  const std::string name(base::trimmed(text));
  if (name == stored) co_return;
  bool saved = true;
  try {
    co_await save(name);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    saved = false;
  }
  if (!saved) {
    toast("Couldn't save the name", true);
    co_return;
  }
  toast(name.empty() ? "Name removed" : "Named " + name);
  co_await load();
}

bool ChatSettingsModel::showsPrivacy() const {
  if (group() || people_.empty()) return false;
  if (sms_.standalone()) return showsFriendRow() || friendRecord() || blockedRecord();
  return true;
}

bool ChatSettingsModel::usernameConversation() const {
  return !group() && !people_.empty() && people_.front().address.starts_with("@");
}

std::optional<people::Buddy> ChatSettingsModel::friendRecord() const {
  if (!usernameConversation()) return std::nullopt;
  return chatPeople_->standingFor(people_.front().address);
}

std::optional<people::Buddy> ChatSettingsModel::blockedRecord() const {
  if (!usernameConversation() || friendRecord()) return std::nullopt;
  return chatPeople_->blockedFor(people_.front().address);
}

bool ChatSettingsModel::showsFriendRow() const {
  if (blockedRecord() || sms_.paired()) return false;
  if (!e2e_.friendState.empty()) return true;
  if (chatPeople_->friendsAvailable()) return e2e_.on() || e2e_.offerable();
  return false;
}

std::string ChatSettingsModel::friendTitle() const {
  const auto& standing = e2e_.friendState;
  if (standing == "yes") return "Friends";
  if (standing == "invited") return "Accept friend request";
  if (standing == "want" || standing == "asked") return "Friend request sent";
  return "Add friend";
}

std::string ChatSettingsModel::friendDetail() const {
  const auto& standing = e2e_.friendState;
  const auto name = firstLabel();
  if (standing == "yes") {
    if (sms_.standalone())
      return core::tf(
          "What you write to {name} goes over the internet, sealed end to end. Tap to stop being friends.",
          {{"name", name}});
    return "What you write to " + name +
           " goes over the internet, encrypted, and as a text only where it can't. Tap to stop being "
           "friends.";
  }
  if (standing == "invited") return name + " asked. Friends chat over the internet, encrypted, not by text.";
  if (standing == "want" || standing == "asked")
    return "Waiting for " + name + " to accept. Tap to take it back.";
  return name + " has Corvel too. Friends chat over the internet, encrypted, not by text.";
}

std::optional<ChoiceSheet> ChatSettingsModel::befriend() {
  if (people_.empty()) return std::nullopt;
  const auto& person = people_.front();
  const auto& standing = e2e_.friendState;
  if (standing.empty()) {
    friendCall(person.address, "Friend request sent to " + person.label(), 0);
    return std::nullopt;
  }
  if (standing == "invited") {
    friendCall(person.address, "You and " + person.label() + " are friends", 1);
    return std::nullopt;
  }
  ChoiceSheet sheet;
  std::string choice;
  if (e2e_.isFriend()) {
    sheet.title = sms_.standalone() ? core::tf("Stop being friends with {name}?", {{"name", person.label()}})
                                    : "Stop being friends with " + person.label() +
                                          "? What you write to them goes as a text again.";
    choice = "Remove friend";
  } else {
    sheet.title = "Take back the friend request to " + person.label() + "?";
    choice = "Take back";
  }
  const std::string address = person.address;
  std::weak_ptr<int> alive = alive_;
  sheet.choices.push_back({choice, "user-round",
                           [this, alive, address] {
                             if (!alive.expired()) friendCall(address, "", 2);
                           },
                           true});
  return sheet;
}

base::Task<void> ChatSettingsModel::friendCall(std::string address, std::string said, int which) {
  co_await base::boundTo(lifetime_);
  std::optional<std::string> failure;
  try {
    if (which == 0)
      co_await chatPeople_->addFriend(address);
    else if (which == 1)
      co_await chatPeople_->acceptFriend(address);
    else
      co_await chatPeople_->removeFriend(address);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    failure = failureText(std::current_exception());
  }
  // A refused call leaves the stored standing on the page, and says why.
  if (failure) {
    toast("Couldn't " +
              std::string(which == 0   ? "send the friend request"
                          : which == 1 ? "accept"
                                       : "remove") +
              ": " + *failure,
          true);
    co_return;
  }
  if (!said.empty()) toast(said);
  co_await load();
}

bool ChatSettingsModel::safetyVerified() const {
  auto record = friendRecord();
  return record && people::safetyVerified(state_, record->id, record->key);
}

std::string ChatSettingsModel::safetyDetail() const {
  return safetyVerified() ? core::tf("Verified: you compared it with {name}.", {{"name", firstLabel()}})
                          : core::tf("Compare it with {name} to be sure nobody is in the middle.",
                                     {{"name", firstLabel()}});
}

std::string ChatSettingsModel::unblockDetail() const {
  return core::tf("You blocked {name}: their friend requests and messages to you are dropped.",
                  {{"name", firstLabel()}});
}

std::string ChatSettingsModel::encryptionIcon() const {
  if (e2e_.on()) return e2e_.verified ? "shield-check" : "lock";
  return "key-round";
}

std::string ChatSettingsModel::encryptionDetail() const {
  const std::string name = people_.empty() ? std::string() : people_.front().label();
  const bool canOff = sms_.can("e2eOff");
  if (e2e_.state == "on") {
    if (e2e_.plain > 0) {
      std::string text = "On, but " + name + "'s last " +
                         (e2e_.plain == 1 ? std::string("text") : std::to_string(e2e_.plain) + " texts") +
                         " came without it. They may not be able to read what you send.";
      if (!canOff) text += " It is turned off from the phone.";
      return text;
    }
    if (canOff)
      return e2e_.verified ? "On, and the safety number is verified."
                           : "On. Compare the safety number to be sure nobody is in the middle.";
    return e2e_.verified ? "On, and the safety number is verified. It is turned off from the phone."
                         : "On. It is turned off, and its safety number compared, from the phone.";
  }
  if (e2e_.state == "pending")
    return e2e_.changed ? name + " sent a NEW key. Review it before accepting."
                        : name + " sent their key and waits for your yes.";
  if (e2e_.state == "offered") return "Your key was sent. It starts when " + name + " accepts.";
  if (sms_.can("e2eOffer"))
    return e2e_.hasZelko
               ? name + " has Corvel too: your texts can go sealed so only your two phones read them."
               : "Off. It needs " + name + " to have Corvel too.";
  return "Off. It is turned on from the phone.";
}

std::string ChatSettingsModel::lookNote() const {
  return sms_.paired() ? "For this conversation alone, on this computer. The phone keeps what it wears there."
                       : "For this conversation alone. Every other conversation keeps what it wears.";
}

std::string ChatSettingsModel::backgroundLabel() const {
  looks::AppStateChoices choices(state_);
  auto own = looks::ChatBackground::own(choices, thread_);
  return own ? own->label() : "Same as every chat";
}

std::string ChatSettingsModel::bubble() const {
  return state_.choice("bubble_" + std::to_string(thread_), "");
}

void ChatSettingsModel::setBubble(const std::string& id) {
  state_.set("bubble_" + std::to_string(thread_), id);
  changed();
}

}  // namespace doviridaz
