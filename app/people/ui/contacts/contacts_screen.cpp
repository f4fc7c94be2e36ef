#include "app/people/ui/contacts/contacts_screen.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/shell/icon_tap.h"
#include "app/core/shell/person_face.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/shell_pages.h"
#include "app/core/shell/show_choices.h"
#include "app/core/shell/zelko_page.h"
#include "app/core/words/tr.h"
#include "app/core/words/words.h"
#include "app/people/service/people_service.h"
#include "app/people/ui/add_friend_drawer/add_friend_drawer.h"
#include "app/people/ui/blocking/blocking.h"
#include "app/people/ui/contacts/contact_rows.h"
#include "app/people/ui/contacts/username_friends.h"
#include "engine/ui/layout.h"
#include "engine/ui/scheduler.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/vendrel_search_field.h"

namespace people {

namespace ui = engine::ui;
using core::ShellInk;

ContactsSeams& contactsSeams() {
  static ContactsSeams seams;
  return seams;
}

void offerContactsToTheShell() {
  core::shellPages().contacts = [](ui::BuildContext&) -> ui::Child {
    return std::make_shared<ContactsScreen>();
  };
  contactsSeams().addFriend = [](ui::BuildContext& context) { showAddFriendDrawer(context); };
  contactsSeams().blocked = [](ui::BuildContext&) -> ui::Child {
    return std::make_shared<BlockedScreen>([] {
      if (core::AppShellState* shell = core::AppShellState::current()) shell->contacts();
    });
  };
}

namespace {

core::Words& words() {
  return core::Words::instance();
}

core::Person personOf(std::string address, std::optional<std::string> name,
                      std::optional<std::string> photo) {
  core::Person person;
  person.address = std::move(address);
  person.name = std::move(name);
  person.photo = std::move(photo);
  return person;
}

std::string networkName(const std::vector<NetworkContacts>& networks, const std::string& id) {
  for (const NetworkContacts& network : networks) {
    if (network.id == id) return network.name;
  }
  return {};
}

// The address a person's face is drawn for.
std::string faceAddress(const core::Someone& person) {
  if (person.number && !person.number->empty()) return *person.number;
  for (const core::Reach& reach : person.reaches) {
    if (reach.contact) return reach.contact->network + ":" + reach.contact->user;
  }
  return "phone:" + person.name;
}

std::string detailLine(const core::Someone& person) {
  std::string first;
  if (person.number && !person.number->empty())
    first = *person.number;
  else {
    for (const core::Reach& reach : person.reaches) {
      if (reach.contact && reach.contact->handle) {
        first = *reach.contact->handle;
        break;
      }
    }
  }
  std::string line = first;
  if (person.label && !person.label->empty()) line += (line.empty() ? "" : " \u00b7 ") + *person.label;
  return line == person.name ? "" : line;
}

// The kinds of a person's ways, in the order of the ways.
std::vector<std::string> kindsInOrder(const core::Someone& person) {
  std::vector<std::string> kinds;
  std::set<std::string> seen;
  for (const core::Reach& reach : person.reaches) {
    std::string kind = reach.contact ? reach.contact->network : "phone";
    if (seen.insert(kind).second) kinds.push_back(kind);
  }
  return kinds;
}

ui::Child emptyCard(const ShellInk& ink, const std::string& title, const std::string& text,
                    std::function<void()> retry) {
  auto icon = std::make_shared<vendrel::AppIcon>(core::iconNamed("contact-round"), 32);
  icon->color = vendrel::Color{ink.ink3.r, ink.ink3.g, ink.ink3.b, ink.ink3.a};
  auto heading = std::make_shared<core::Tr>(title, ink.text("md", ink.ink, "semibold"));
  heading->align = ui::TextAlign::center;
  auto body = std::make_shared<ui::Text>(text, ink.text("sm", ink.ink3));
  body->options.align = ui::TextAlign::center;
  ui::Children parts{icon, std::make_shared<ui::SizedBox>(std::nullopt, ink.space(3)), heading,
                     std::make_shared<ui::SizedBox>(std::nullopt, ink.space(1)), body};
  if (retry) {
    auto again = std::make_shared<vendrel::VendrelPressable>(
        [ink](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
          ui::BoxDecoration shape;
          shape.fill = press.pressed ? ink.paper3 : ink.paper2;
          shape.radius = ui::Radius::all(ink.rem(1));
          return std::make_shared<ui::DecoratedBox>(
              shape, std::make_shared<ui::Padding>(
                         ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
                         std::make_shared<core::Tr>("Try again", ink.text("sm", ink.ink, "semibold"))));
        });
    again->onTap = std::move(retry);
    again->semanticLabel = words().say("Try again");
    parts.push_back(std::make_shared<ui::SizedBox>(std::nullopt, ink.space(4)));
    parts.push_back(ui::keyed("contacts-retry", again));
  }
  auto column = std::make_shared<ui::Column>(parts);
  column->mainAxisSize = ui::MainAxisSize::min;
  return ui::keyed("contacts-empty", std::make_shared<ui::Padding>(ui::EdgeInsets::all(ink.space(6)),
                                                                   std::make_shared<ui::Center>(column)));
}

class ContactsState : public ui::State<ContactsScreen> {
 public:
  void initState() override {
    listening_ = PeopleService::instance().listen([this] {
      if (mounted()) setState();
    });
    look("");
  }
  void dispose() override { timer_.cancel(); }

  ui::Child build(ui::BuildContext& context) override {
    const ShellInk ink = ShellInk::of(context);
    const std::vector<NetworkContacts> networks = networksWithContacts();
    const bool chips = chipsShown(networks);
    checkFilter(chips, networks);

    auto search = std::make_shared<vendrel::VendrelSearchField>();
    search->placeholder = words().say("Search contacts");
    search->controller = &searchText_;
    search->focusNode = &searchFocus_;
    search->onChanged = [this](const std::string& text) { typed(text); };
    ui::Children header{std::make_shared<ui::Expanded>(ui::keyed("contacts-search", search))};
    if (contactsSeams().addFriend && PeopleService::instance().available()) {
      ui::BuildContext* here = &context;
      header.push_back(ui::keyed(
          "add-friend", std::make_shared<core::IconTap>("user-plus", "Add a friend",
                                                        [here] { contactsSeams().addFriend(*here); })));
    }
    if (contactsSeams().blocked) {
      header.push_back(ui::keyed(
          "contacts-blocked", std::make_shared<core::IconTap>("ban", "Blocked", [this] { openBlocked(); })));
    }
    auto headerRow = std::make_shared<ui::Row>(header);
    headerRow->spacing = ink.space(2);

    ui::Children column{std::make_shared<ui::Padding>(
        ui::EdgeInsets{ink.space(4), 0, ink.space(4), ink.space(2)}, headerRow)};
    if (chips) column.push_back(chipRow(ink, networks));
    column.push_back(std::make_shared<ui::Expanded>(body(ink, networks)));
    auto stacked = std::make_shared<ui::Column>(column);
    stacked->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    auto page = std::make_shared<core::ZelkoPage>("Contacts", stacked);
    page->back = true;
    return page;
  }

 private:
  std::vector<NetworkContacts> networksWithContacts() const {
    std::vector<NetworkContacts> shown;
    for (NetworkContacts& network : PeopleService::instance().networks()) {
      if (!network.contacts.empty()) shown.push_back(std::move(network));
    }
    return shown;
  }

  bool chipsShown(const std::vector<NetworkContacts>& networks) const {
    PeopleService& service = PeopleService::instance();
    return !networks.empty() || !service.e2eFriends().empty() || !service.friends().empty();
  }

  void checkFilter(bool chips, const std::vector<NetworkContacts>& networks) {
    bool valid = filter_ == "all" || (chips && (filter_ == "friends" || filter_ == "phone"));
    for (const NetworkContacts& network : networks)
      valid = valid || network.id == filter_;
    if (valid) return;
    std::weak_ptr<int> alive = life();
    root().addPostFrameCallback([this, alive] {
      if (!alive.expired() && mounted()) setState([&] { filter_ = "all"; });
    });
  }

  void typed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\n");
    query_ = first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
    timer_.cancel();
    timer_.start(root().scheduler(), ui::ms(150), [this] { look(query_); });
  }

  base::Task<void> look(std::string query) {
    const int generation = ++generation_;
    std::weak_ptr<int> alive = life();
    try {
      std::vector<core::Sms::ContactFields> answer = co_await core::Sms::instance().searchContacts(query);
      if (alive.expired() || generation != generation_) co_return;
      std::vector<ContactMap> contacts;
      for (const core::Sms::ContactFields& fields : answer) {
        ContactMap contact;
        for (const auto& [key, value] : fields) {
          if (value) contact[key] = *value;
        }
        contacts.push_back(std::move(contact));
      }
      setState([&] {
        contacts_ = std::move(contacts);
        problem_.reset();
      });
    } catch (const std::exception& failure) {
      if (alive.expired() || generation != generation_) co_return;
      std::string text = failure.what();
      setState([&] { problem_ = text; });
    }
  }

  ui::Child chipRow(const ShellInk& ink, const std::vector<NetworkContacts>& networks) {
    struct Chip {
      std::string filter, label, icon;
    };
    std::vector<Chip> chips{{"all", "All", ""}, {"friends", "Friends", "user-check"}};
    if (!core::Sms::instance().standalone()) chips.push_back({"phone", "Phone", "smartphone"});
    for (const NetworkContacts& network : networks)
      chips.push_back({network.id, network.name, "message-square"});
    ui::Children row;
    for (const Chip& chip : chips) {
      const bool chosen = chip.filter == filter_;
      auto pressable = std::make_shared<vendrel::VendrelPressable>(
          [ink, chip, chosen](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
            ui::BoxDecoration shape;
            shape.fill = chosen ? ink.ink : (press.hovered || press.pressed ? ink.paper3 : ink.paper2);
            shape.radius = ui::Radius::all(ink.rem(1));
            const ui::Color color = chosen ? ink.paper : ink.ink;
            ui::Children parts;
            if (!chip.icon.empty()) {
              auto icon = std::make_shared<vendrel::AppIcon>(core::iconNamed(chip.icon), 14);
              icon->color = vendrel::Color{color.r, color.g, color.b, color.a};
              parts.push_back(icon);
              parts.push_back(std::make_shared<ui::SizedBox>(ink.space(1), std::nullopt));
            }
            parts.push_back(std::make_shared<core::Tr>(chip.label, ink.text("sm", color, "medium")));
            auto line = std::make_shared<ui::Row>(parts);
            line->mainAxisSize = ui::MainAxisSize::min;
            return std::make_shared<ui::DecoratedBox>(
                shape, std::make_shared<ui::Padding>(
                           ui::EdgeInsets::symmetric(ink.space(3), ink.space(1) + 2), line));
          });
      pressable->onTap = [this, filter = chip.filter] { setState([&] { filter_ = filter; }); };
      pressable->semanticLabel = words().say(chip.label) + (chosen ? ", " + words().say("shown") : "");
      pressable->selected = chosen;
      row.push_back(ui::keyed("chip-" + chip.filter, pressable));
    }
    auto line = std::make_shared<ui::Row>(row);
    line->spacing = ink.space(2);
    line->mainAxisSize = ui::MainAxisSize::min;
    // A sideways scroller takes the height it is given: the row's own height is the chips'.
    const double height = ink.text("sm", ink.ink).size * 1.5 + 2 * (ink.space(1) + 2);
    return std::make_shared<ui::Padding>(
        ui::EdgeInsets{ink.space(4), 0, ink.space(4), ink.space(2)},
        std::make_shared<ui::SizedBox>(
            std::nullopt, height, std::make_shared<ui::ScrollView>(line, nullptr, ui::Axis::horizontal)));
  }

  ui::Child body(const ShellInk& ink, const std::vector<NetworkContacts>& networks) {
    if (!contacts_ && !problem_) {
      ui::SemanticsProperties busy;
      busy.label = words().say("Reading your contacts\u2026");
      busy.liveRegion = ui::LiveRegion::polite;
      return ui::keyed("contacts-reading",
                       std::make_shared<ui::Semantics>(
                           busy, std::make_shared<ui::Center>(std::make_shared<core::Tr>(
                                     "Reading your contacts\u2026", ink.text("sm", ink.ink3)))));
    }
    if (!contacts_) {
      std::string text = core::Sms::instance().followsPhone()
                             ? words().say("They are on the phone, which isn't reachable just now.")
                             : *problem_;
      return emptyCard(ink, "Your contacts couldn't be read", text, [this] { look(query_); });
    }
    PeopleService& service = PeopleService::instance();
    ContactSources sources{*contacts_, service.e2eFriends(), service.friends(), networks};
    const std::vector<ContactRow> rows = contactRows(sources, query_, filter_);
    const bool standalone = core::Sms::instance().standalone();

    ui::Children items;
    if (query_.empty()) items.push_back(std::make_shared<UsernameFriends>());
    if (rows.empty()) {
      std::string title = "No contacts", text;
      if (!query_.empty()) {
        title = "Nobody found";
        text = words().say("No name or number in your contacts matches") + " \"" + query_ + "\".";
      } else if (filter_ == "friends") {
        title = "No friends yet";
        text = words().say("People you add on Corvel appear here.");
      } else if (filter_ == "all" || filter_ == "phone") {
        text = words().say(standalone ? "People you add on Corvel appear here."
                                      : "People in the phone's contacts appear here.");
      } else {
        text = words().say("Nobody in your") + " " + networkName(networks, filter_) + " " +
               words().say("contacts yet.");
      }
      items.push_back(emptyCard(ink, title, text, nullptr));
    } else {
      for (const ContactRow& row : rows) {
        if (row.heading) {
          items.push_back(std::make_shared<ui::Padding>(
              ui::EdgeInsets{ink.space(4), ink.space(3), ink.space(4), ink.space(1)},
              std::make_shared<core::Tr>(*row.heading, ink.text("xs", ink.ink3, "semibold"))));
        } else {
          items.push_back(personRow(ink, *row.person, networks));
        }
      }
      if (query_.empty() && filter_ != "friends") {
        auto footer =
            std::make_shared<core::Tr>(standalone ? "Your friends on Corvel. Add another by their username."
                                                  : "The people you text most. Search to find anyone else.",
                                       ink.text("xs", ink.ink3));
        footer->align = ui::TextAlign::center;
        items.push_back(std::make_shared<ui::Padding>(ui::EdgeInsets::all(ink.space(4)), footer));
      }
    }
    auto list = std::make_shared<ui::Column>(items);
    list->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    list->mainAxisSize = ui::MainAxisSize::min;
    return std::make_shared<ui::ScrollView>(list);
  }

  ui::Child personRow(const ShellInk& ink, const core::Someone& person,
                      const std::vector<NetworkContacts>& networks) {
    const std::vector<std::string> kinds = kindsInOrder(person);
    std::string spoken = person.name;
    for (const std::string& kind : kinds) {
      std::string said =
          kind == "phone" ? (person.isFriend ? "Corvel" : words().say("text")) : networkName(networks, kind);
      spoken += ", " + (said.empty() ? kind : said);
    }
    auto pressable = std::make_shared<vendrel::VendrelPressable>(
        [ink, person, kinds](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
          core::Person face = personOf(faceAddress(person), person.name, person.picture);
          auto name = std::make_shared<ui::Text>(person.name, ink.text("md", ink.ink, "medium"));
          name->options.maxLines = 1;
          name->options.ellipsis = true;
          ui::Children lines{name};
          const std::string detail = detailLine(person);
          if (!detail.empty()) {
            auto second = std::make_shared<ui::Text>(detail, ink.text("sm", ink.ink3));
            second->options.maxLines = 1;
            second->options.ellipsis = true;
            lines.push_back(second);
          }
          auto texts = std::make_shared<ui::Column>(lines);
          texts->crossAxisAlignment = ui::CrossAxisAlignment::start;
          texts->mainAxisSize = ui::MainAxisSize::min;
          ui::Children parts{std::make_shared<core::PersonFace>(face, ink.rem(2.5)),
                             std::make_shared<ui::SizedBox>(ink.space(3), std::nullopt),
                             std::make_shared<ui::Expanded>(texts)};
          for (const std::string& kind : kinds) {
            auto mark = std::make_shared<vendrel::AppIcon>(
                core::iconNamed(kind == "phone" && person.isFriend ? "user-check" : "message-square"), 16);
            mark->color = vendrel::Color{ink.ink3.r, ink.ink3.g, ink.ink3.b, ink.ink3.a};
            parts.push_back(std::make_shared<ui::SizedBox>(ink.space(2), std::nullopt));
            parts.push_back(mark);
          }
          ui::BoxDecoration fill;
          if (press.hovered || press.pressed || press.focused) fill.fill = ink.paper2;
          return std::make_shared<ui::DecoratedBox>(
              fill, std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(4), ink.space(2)),
                                                  std::make_shared<ui::Row>(parts)));
        });
    pressable->onTap = [this, person] { pressed(person); };
    pressable->onMenu = [this, person] { menu(person); };
    pressable->semanticLabel = spoken;
    return ui::keyed("person-" + person.name + "-" + person.number.value_or(""), pressable);
  }

  std::vector<core::Choice> ways(const core::Someone& person) {
    std::vector<core::Choice> choices;
    const std::vector<NetworkContacts> networks = PeopleService::instance().networks();
    for (const core::Reach& reach : person.reaches) {
      if (reach.number) {
        core::Choice choice(person.isFriend ? "Corvel" : "Text message",
                            person.isFriend ? "user-check" : "message-square",
                            [this, person, reach] { this->reach(person, reach); });
        choice.hint =
            person.isFriend ? *reach.number + " \u00b7 " + words().say("over the internet") : *reach.number;
        choices.push_back(std::move(choice));
      } else if (reach.contact) {
        std::string name = networkName(networks, reach.contact->network);
        core::Choice choice(name.empty() ? reach.contact->network : name, "message-square",
                            [this, person, reach] { this->reach(person, reach); });
        choice.hint = reach.contact->handle   ? *reach.contact->handle
                      : reach.contact->number ? *reach.contact->number
                                              : reach.contact->name;
        choices.push_back(std::move(choice));
      }
    }
    return choices;
  }

  void pressed(const core::Someone& person) {
    if (person.reaches.size() == 1) return reach(person, person.reaches.front());
    if (person.reaches.empty()) {
      core::toast(context(), words().say("There's no way to message") + " " + person.name + " " +
                                 words().say("from here yet"));
      return;
    }
    core::showChoices(context(), ways(person),
                      words().say("Message") + " " + person.name + " " + words().say("with"));
  }

  void menu(const core::Someone& person) {
    std::vector<core::Choice> choices = ways(person);
    if (person.number && !person.number->empty()) {
      core::Choice copy("Copy number", "copy", [this, number = *person.number] {
        if (!mounted()) return;
        root().host().setClipboardText(number);
        core::toast(context(), "Copied");
      });
      copy.hint = *person.number;
      choices.push_back(std::move(copy));
    }
    const std::string number = person.number.value_or("");
    if (!number.empty() && number[0] != '@' && core::Sms::instance().can("setBlocked")) {
      choices.push_back(core::Choice(
          "Block", "ban",
          [this, number, name = person.name] {
            if (mounted()) showPersonBlock(context(), BlockTarget{number, name, std::nullopt});
          },
          true));
    } else if (!number.empty() && number[0] == '@') {
      for (const Buddy& buddy : PeopleService::instance().friends()) {
        if ("@" + buddy.username != number) continue;
        choices.push_back(core::Choice(
            "Block", "ban",
            [this, buddy] {
              if (mounted()) askBlockZelko(context(), buddy);
            },
            true));
        break;
      }
    }
    core::showChoices(context(), std::move(choices), person.name);
  }

  void reach(const core::Someone& person, const core::Reach& way) {
    if (way.contact) {
      // Chats on outside networks open through the inbox, which this app does not have yet.
      core::toast(context(),
                  words().say("Couldn't start a chat with") + " " + way.contact->name + " " +
                      words().say("on") + " " +
                      networkName(PeopleService::instance().networks(), way.contact->network),
                  vendrel::VendrelToastTone::danger);
      return;
    }
    const std::string number = *way.number;
    const bool named = person.fromPhone || (!number.empty() && number[0] == '@');
    open(personOf(number, named ? std::optional<std::string>(person.name) : std::nullopt, person.picture));
  }

  base::Task<void> open(core::Person person) {
    if (opening_) co_return;
    opening_ = true;
    std::weak_ptr<int> alive = life();
    try {
      std::vector<std::string> addresses(1, person.address);
      std::int64_t thread = co_await core::Sms::instance().threadFor(std::move(addresses));
      if (alive.expired()) co_return;
      if (core::AppShellState* shell = core::AppShell::maybeOf(context())) {
        std::vector<core::Person> people(1, person);
        shell->openThread(thread, std::move(people));
        if (!core::shellPages().conversation) opening_ = false;  // nothing replaced this screen
      } else {
        opening_ = false;
      }
    } catch (const std::exception& failure) {
      if (alive.expired()) co_return;
      opening_ = false;
      core::toast(context(), words().say("Couldn't open that conversation:") + " " + failure.what(),
                  vendrel::VendrelToastTone::danger);
    }
  }

  void openBlocked() {
    core::AppShellState* shell = core::AppShell::maybeOf(context());
    if (!shell || !contactsSeams().blocked) return;
    shell->show(contactsSeams().blocked(context()), {std::nullopt, "contacts", std::nullopt});
  }

  std::optional<std::vector<ContactMap>> contacts_;
  std::optional<std::string> problem_;
  std::string query_;
  std::string filter_ = "all";
  int generation_ = 0;
  bool opening_ = false;
  ui::Timer timer_;
  ui::TextEditingController searchText_;
  ui::FocusNode searchFocus_{"contacts search"};
  core::Notifier::Listening listening_;
};

}  // namespace

std::unique_ptr<ui::StateBase> ContactsScreen::createState() const {
  return std::make_unique<ContactsState>();
}

}  // namespace people
