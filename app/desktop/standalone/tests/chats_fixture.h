#pragma once

#include <gtest/gtest.h>

#include "app/desktop/standalone/username_chats.h"

namespace desktop::testing {

// A store over a fake clock with hooks that record what it saves, announces and reports read.
class ChatsFixture : public ::testing::Test {
 public:
  static constexpr std::int64_t kStart = 1'700'000'000'000;

 protected:
  std::unique_ptr<UsernameChats> make(std::int64_t base = 0, bool photos = true) {
    UsernameChats::Hooks hooks;
    hooks.people = [this] { return people; };
    hooks.hasUsername = [this] { return hasUsername; };
    hooks.read = [this](const std::string& address, std::int64_t at) { reads.emplace_back(address, at); };
    hooks.save = [this] { ++saves; };
    hooks.send = [this](std::string address, std::string text) -> base::Task<bool> {
      sent.emplace_back(address, text);
      co_return handsOver;
    };
    hooks.changed = [this](std::int64_t id) { changes.push_back(id); };
    return std::make_unique<UsernameChats>(std::move(hooks), base, photos, clock);
  }

  static ChatPerson friendNamed(std::string username, std::string id = "id", std::string name = "") {
    return ChatPerson{std::move(username), std::move(id), "", std::move(name), "yes", ""};
  }

  base::FakeClock clock{kStart};
  std::vector<ChatPerson> people{friendNamed("ana", "a1", "Ana")};
  bool hasUsername = true;
  bool handsOver = true;
  int saves = 0;
  std::vector<std::int64_t> changes;
  std::vector<std::pair<std::string, std::int64_t>> reads;
  std::vector<std::pair<std::string, std::string>> sent;
};

}  // namespace desktop::testing
