#include "app/people/ui/add_friend_drawer/add_friend_drawer.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "app/core/facade/sms.h"
#include "app/core/shell/person_face.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/show_choices.h"
#include "app/core/words/tr.h"
#include "app/core/words/words.h"
#include "app/people/service/people_service.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/vendrel_input.h"
#include "vendrel/src/components/vendrel_search_field.h"

namespace people {

namespace ui = engine::ui;
using core::ShellInk;

namespace {

core::Words& words() {
  return core::Words::instance();
}

bool goodHost(const std::string& host) {
  if (host.empty() || host.size() > 253 || host.find('.') == std::string::npos) return false;
  if (host.front() == '.' || host.back() == '.' || host.find("..") != std::string::npos) return false;
  size_t colon = host.find(':');
  std::string name = host.substr(0, colon);
  if (colon != std::string::npos) {
    std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), ::isdigit)) return false;
  }
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
  });
}

}  // namespace

std::string tidyHandle(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\n");
  std::string handle =
      first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
  std::transform(handle.begin(), handle.end(), handle.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  handle.erase(
      0, handle.find_first_not_of('@') == std::string::npos ? handle.size() : handle.find_first_not_of('@'));
  return handle;
}

bool goodUsername(const std::string& name) {
  if (name.size() < 3 || name.size() > 20 || name.find("..") != std::string::npos) return false;
  auto ok = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (!ok(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(), [&](char c) { return ok(c) || c == '.' || c == '_'; });
}

bool goodAddress(const std::string& handle) {
  size_t at = handle.find('@');
  if (!goodUsername(handle.substr(0, at))) return false;
  return at == std::string::npos || goodHost(handle.substr(at + 1));
}

std::string addFriendWords(const std::string& username) {
  return words().say("Type their username. For someone on another relay, add the relay after it:") +
         " @sam@relay.example.org. " + words().say("You're") + " @" + username + ".";
}

std::string addUnreachedWords(const std::string& username, const std::string& why) {
  return "Found @" + username + ", but " +
         (why.empty() ? "your relay doesn't pass messages to theirs yet" : why) +
         ". The request is kept, and sent again by itself for two weeks.";
}

namespace {

std::shared_ptr<vendrel::VendrelPressable> pillButton(const ShellInk& ink, const std::string& label,
                                                      const std::string& icon, bool enabled,
                                                      std::function<void()> onTap) {
  auto pressable = std::make_shared<vendrel::VendrelPressable>(
      [ink, label, icon, enabled](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
        ui::Children parts;
        if (!icon.empty()) {
          auto glyph = std::make_shared<vendrel::AppIcon>(core::iconNamed(icon), 16);
          glyph->color = vendrel::Color{ink.paper.r, ink.paper.g, ink.paper.b, ink.paper.a};
          parts.push_back(glyph);
          parts.push_back(std::make_shared<ui::SizedBox>(ink.space(1), std::nullopt));
        }
        parts.push_back(std::make_shared<core::Tr>(label, ink.text("sm", ink.paper, "semibold")));
        auto row = std::make_shared<ui::Row>(parts);
        row->mainAxisSize = ui::MainAxisSize::min;
        ui::BoxDecoration shape;
        shape.fill = ink.ink;
        shape.radius = ui::Radius::all(ink.rem(1.25));
        ui::Child pill = std::make_shared<ui::SizedBox>(
            std::nullopt, ink.rem(2.5),
            std::make_shared<ui::DecoratedBox>(
                shape, std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), 0),
                                                     std::make_shared<ui::Center>(row))));
        return std::make_shared<ui::Opacity>(!enabled ? 0.5 : press.pressed ? 0.8 : 1, pill);
      });
  if (enabled) pressable->onTap = std::move(onTap);
  pressable->focusable = enabled;
  pressable->semanticLabel = words().say(label);
  return pressable;
}

class AddFriendState : public ui::State<AddFriendDrawer> {
 public:
  void initState() override {
    listening_ = PeopleService::instance().listen([this] {
      if (mounted()) setState();
    });
  }
  void dispose() override { timer_.cancel(); }

  ui::Child build(ui::BuildContext& context) override {
    const ShellInk ink = ShellInk::of(context);
    std::optional<std::string> username = PeopleService::instance().ownUsername();
    ui::Children column;
    auto title = [&](const std::string& text) {
      column.push_back(std::make_shared<core::Tr>(text, ink.text("lg", ink.ink, "bold")));
    };
    auto subtitle = [&](const std::string& text) {
      auto line = std::make_shared<ui::Text>(text, ink.text("sm", ink.ink3));
      line->style.height = 1.4;
      column.push_back(std::make_shared<ui::Padding>(ui::EdgeInsets{0, ink.space(1), 0, ink.space(3)}, line));
    };
    if (!username) {
      title("Choose your username");
      subtitle(
          words().say("Friends find you by it, and it shows on the requests you send. You can change it "
                      "later in Settings \u203a Me."));
      auto input = std::make_shared<vendrel::VendrelInput>(vendrel::VendrelFieldSize::md,
                                                           vendrel::VendrelInputType::text);
      input->placeholder = words().say("@yourname");
      input->controller = &field_;
      input->focusNode = &focus_;
      input->onChanged = [this](const std::string&) { keepFocus(); };
      input->semanticLabel = words().say("Your username");
      input->capitalization = ui::TextCapitalization::none;
      input->onSubmitted = [this](const std::string&) { claim(); };
      const bool linked = core::Sms::instance().followsPhone();
      column.push_back(std::make_shared<ui::Row>(
          ui::Children{std::make_shared<ui::Expanded>(ui::keyed("username-field", input)),
                       std::make_shared<ui::SizedBox>(ink.space(2), std::nullopt),
                       ui::keyed("claim-username", pillButton(ink, busy_ ? "Saving\u2026" : "Save", "",
                                                              !busy_ && !linked, [this] { claim(); }))}));
    } else {
      title("Add a friend");
      subtitle(addFriendWords(*username));
      auto search = std::make_shared<vendrel::VendrelSearchField>();
      search->placeholder = words().say("Search by @username");
      // A screen reader names the field by the hint it shows.
      search->semanticLabel = search->placeholder;
      search->controller = &field_;
      search->focusNode = &focus_;
      search->capitalization = ui::TextCapitalization::none;
      search->autocorrect = false;
      search->onChanged = [this](const std::string&) { typed(); };
      column.push_back(ui::keyed("find-friend-field", search));
      if (query_) column.push_back(resultRow(ink));
    }
    if (problem_) {
      column.push_back(ui::keyed(
          "add-friend-problem",
          std::make_shared<ui::Padding>(ui::EdgeInsets{0, ink.space(2), 0, 0},
                                        std::make_shared<ui::Text>(*problem_, ink.text("sm", ink.danger)))));
    }
    auto stacked = std::make_shared<ui::Column>(column);
    stacked->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    stacked->mainAxisSize = ui::MainAxisSize::min;
    return ui::keyed(username ? "find-friend" : "choose-username",
                     std::make_shared<ui::Padding>(ui::EdgeInsets::all(ink.space(4)), stacked));
  }

 private:
  ui::Child resultRow(const ShellInk& ink) {
    const std::string query = *query_;
    std::optional<std::string> standing;
    for (const Buddy& buddy : PeopleService::instance().known()) {
      if (buddy.username == query) {
        standing = buddy.standing;
        break;
      }
    }
    const size_t at = query.find('@');
    std::string status;
    std::string button;
    if (!answer_)
      status = "Looking\u2026";
    else if (*answer_ == BuddyLookup::nobody)
      status = "Nobody has this username";
    else if (*answer_ == BuddyLookup::you)
      status = "That's you";
    else if (standing == "yes")
      status = "Friends already";
    else if (standing == "asked")
      status = "Friend request sent";
    else if (*answer_ == BuddyLookup::elsewhere) {
      status = "On " + query.substr(at + 1) + ": Add asks that relay";
      button = "Add";
    } else if (standing == "invited") {
      status = "Asked to be your friend";
      button = "Accept";
    } else {
      status = at != std::string::npos ? "On " + query.substr(at + 1) : "On Corvel";
      button = "Add";
    }
    core::Person face;
    face.address = "@" + query;
    if (answer_ == BuddyLookup::someone) face.name = query;
    auto name = std::make_shared<ui::Text>(query, ink.text("md", ink.ink, "medium"));
    name->options.maxLines = 1;
    name->options.ellipsis = true;
    auto texts = std::make_shared<ui::Column>(
        ui::Children{name, std::make_shared<core::Tr>(status, ink.text("sm", ink.ink3))});
    texts->crossAxisAlignment = ui::CrossAxisAlignment::start;
    texts->mainAxisSize = ui::MainAxisSize::min;
    ui::Children parts{std::make_shared<core::PersonFace>(face, ink.rem(2.5)),
                       std::make_shared<ui::SizedBox>(ink.space(3), std::nullopt),
                       std::make_shared<ui::Expanded>(texts)};
    if (!button.empty()) {
      std::string label = button == "Add" && busy_ ? "Asking\u2026" : button;
      parts.push_back(ui::keyed("add-found", pillButton(ink, label, button == "Add" ? "user-plus" : "",
                                                        !busy_, [this, query] { add(query); })));
    }
    return ui::keyed("found-row", std::make_shared<ui::Padding>(ui::EdgeInsets{0, ink.space(3), 0, 0},
                                                                std::make_shared<ui::Row>(parts)));
  }

  // The kit's fields rebuild their editor when the placeholder goes, which drops the keyboard focus; the
  // drawer takes it back so typing carries on.
  void keepFocus() {
    std::weak_ptr<int> alive = life();
    root().addPostFrameCallback([this, alive] {
      if (!alive.expired() && mounted() && !focus_.hasPrimaryFocus()) focus_.requestFocus();
    });
  }

  void typed() {
    keepFocus();
    timer_.cancel();
    problem_.reset();
    if (!PeopleService::instance().ownUsername()) return setState();
    const std::string handle = tidyHandle(field_.text());
    if (goodAddress(handle)) {
      timer_.start(root().scheduler(), ui::ms(350), [this, handle] { lookup(handle); });
      setState();
    } else {
      setState([&] {
        query_.reset();
        answer_.reset();
      });
    }
  }

  base::Task<void> lookup(std::string handle) {
    const int mine = ++lookups_;
    setState([&] {
      query_ = handle;
      answer_.reset();
    });
    std::weak_ptr<int> alive = life();
    try {
      BuddyLookup found = co_await PeopleService::instance().lookup(handle);
      if (alive.expired() || mine != lookups_) co_return;
      setState([&] { answer_ = found; });
    } catch (const std::exception& failure) {
      if (alive.expired() || mine != lookups_) co_return;
      std::string text = failure.what();
      setState([&] { problem_ = text; });
    }
  }

  base::Task<void> add(std::string handle) {
    setState([&] {
      busy_ = true;
      problem_.reset();
    });
    std::weak_ptr<int> alive = life();
    try {
      Buddy person = co_await PeopleService::instance().add(handle);
      if (alive.expired()) co_return;
      PeopleService& service = PeopleService::instance();
      if (service.unreached(person)) {
        problem_ = addUnreachedWords(person.username, service.unreachedWhy(person));
      } else {
        core::toast(context(),
                    person.standing == "yes"
                        ? words().say("You and @") + person.username + " " + words().say("are friends")
                        : words().say("Friend request sent to @") + person.username);
      }
    } catch (const std::exception& failure) {
      if (alive.expired()) co_return;
      problem_ = failure.what();
    }
    if (!alive.expired()) setState([&] { busy_ = false; });
  }

  base::Task<void> claim() {
    const std::string name = tidyHandle(field_.text());
    if (!goodUsername(name)) {
      setState([&] { problem_ = words().say("3 to 20 letters, digits or _, starting with a letter."); });
      co_return;
    }
    setState([&] {
      busy_ = true;
      problem_.reset();
    });
    std::weak_ptr<int> alive = life();
    try {
      co_await PeopleService::instance().claimUsername(name);
      if (alive.expired()) co_return;
      field_.setText("");
      core::toast(context(), words().say("You're @") + name);
    } catch (const std::exception& failure) {
      if (alive.expired()) co_return;
      problem_ = failure.what();
    }
    if (!alive.expired()) setState([&] { busy_ = false; });
  }

  ui::TextEditingController field_;
  ui::FocusNode focus_{"add friend field"};
  ui::Timer timer_;
  std::optional<std::string> problem_, query_;
  std::optional<BuddyLookup> answer_;
  bool busy_ = false;
  int lookups_ = 0;
  core::Notifier::Listening listening_;
};

}  // namespace

std::unique_ptr<ui::StateBase> AddFriendDrawer::createState() const {
  return std::make_unique<AddFriendState>();
}

void showAddFriendDrawer(ui::BuildContext& context) {
  core::showDrawer(context, "add-friend-drawer", [](ui::BuildContext&, std::function<void()>) -> ui::Child {
    return std::make_shared<AddFriendDrawer>();
  });
}

}  // namespace people
