#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/doviridaz/friends/friend_requests_port.h"
#include "app/doviridaz/groups/groups_port.h"

namespace doviridaz {

// Keeps the groups and the owed deliveries in one private file, written whole or not at all. Members are
// found by address through the people list; the network and the feed are left to a subclass.
class GroupsFile : public GroupsPort {
 public:
  using MemberOf = std::function<std::optional<GroupEntry>(const std::string& address)>;
  using Own = std::function<std::optional<OwnAccount>()>;

  GroupsFile(std::filesystem::path path, Own own, MemberOf memberOf);

  base::Task<std::vector<Group>> groups() override;
  base::Task<Group> save(base::OrderedJson state) override;
  base::Task<base::OrderedJson> draft(std::string id, std::string name,
                                      std::vector<std::string> addresses) override;
  base::Task<base::OrderedJson> member(std::string address) override;
  std::optional<std::string> owed() override;
  void keepOwed(const std::string& text) override;
  std::optional<std::string> ownId() const override;

 private:
  base::OrderedJson read() const;
  void write(const base::OrderedJson& all);
  GroupEntry entryFor(const std::string& address) const;

  std::filesystem::path path_;
  Own own_;
  MemberOf memberOf_;
};

}  // namespace doviridaz
