#pragma once

// One list of people for the screens that let the user pick someone, joined from the phone's address book
// (with the user's friends) and the contacts of the inbox's outside networks, matched by phone number and,
// failing that, by an unambiguous full name.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct PhoneContact {
  std::string address;  // a phone number, or "@" and a user name
  std::optional<std::string> name;
  std::optional<std::string> photo;
  std::optional<std::string> label;
  bool isFriend = false;  // a friend on the app's own network
};

struct InboxContact {
  std::string network;
  std::string user;
  std::string name;
  std::optional<std::string> number;
  std::optional<std::string> avatar;
  std::optional<std::string> handle;  // "@" and the handle
};

// One way to reach a person: a phone number, or an inbox contact.
struct Reach {
  std::optional<std::string> number;
  std::optional<InboxContact> contact;
};

struct Someone {
  std::string name;
  std::optional<std::string> picture;
  std::optional<std::string> number;
  std::optional<std::string> label;
  bool isFriend = false;
  bool fromPhone = false;
  std::vector<Reach> reaches;

  // The networks of the inbox contacts, and "phone" for a reach without one.
  std::set<std::string> kinds() const;
};

using People = std::shared_ptr<const std::vector<Someone>>;

People gather(const std::vector<PhoneContact>& phone, const std::vector<InboxContact>& inbox);
// "all" gives the same list back; "phone", "friends", or a network id.
People narrowed(const People& people, std::string_view tab);
People friendsFirst(const People& people);
bool answers(const Someone& person, std::string_view query);

// The digits of a number, the last ten when there are more; empty (no key) below seven.
std::string numberKey(std::string_view text);

}  // namespace core
