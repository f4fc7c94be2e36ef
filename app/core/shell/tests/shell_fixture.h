#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/shell/shell_pages.h"
#include "app/core/shell/zelko_page.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/text_components.h"

namespace core {

// A main list of a few conversations standing in for the conversation list, recording what it is asked.
class FakeList : public ConversationList {
 public:
  std::vector<SwitchConversation> rows;
  std::vector<std::int64_t> opened;
  int markedRead = 0;
  std::vector<SwitchConversation> every() const override { return rows; }
  std::vector<std::int64_t> order() const override {
    std::vector<std::int64_t> ids;
    for (const auto& row : rows)
      ids.push_back(row.thread);
    return ids;
  }
  void open(std::int64_t thread) override { opened.push_back(thread); }
  void markTabRead() override { ++markedRead; }
};

// The shell inside the app's root, with pages of its own for the places other parts will give it.
class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    sms.install(std::make_shared<MemoryCalls>());
    list.rows = {{11, "Ann Lee", "", {"+15550001"}, true},
                 {12, "Bo Park", "", {"+15550002"}, false},
                 {13, "", "Cy, Di", {"+15550003", "+15550004"}, false}};
    mainConversationList() = &list;
    ShellPages& pages = shellPages();
    pages = ShellPages{};
    pages.conversations = [](engine::ui::BuildContext&, bool archive, bool) -> engine::ui::Child {
      return std::make_shared<ZelkoPage>(archive ? "Archive" : "Messages", nullptr);
    };
    pages.conversation = [](std::int64_t thread, const std::vector<Person>&,
                            const std::optional<std::string>&) -> engine::ui::Child {
      return std::make_shared<ZelkoPage>("Chat " + std::to_string(thread), nullptr);
    };
    pages.contacts = [](engine::ui::BuildContext&) -> engine::ui::Child {
      auto page = std::make_shared<ZelkoPage>("Contacts", nullptr);
      page->back = true;
      return page;
    };
    pages.settingsList = [](engine::ui::BuildContext&) -> engine::ui::Child {
      return std::make_shared<ZelkoPage>("Settings", nullptr);
    };
    pages.settingsSection = [](const std::string& section,
                               const std::optional<std::string>&) -> engine::ui::Child {
      return std::make_shared<ZelkoPage>("Section " + section, nullptr);
    };
    pages.firstSettingsSection = [] { return std::optional<std::string>("look"); };
  }
  void TearDown() override {
    shellPages() = ShellPages{};
    mainConversationList() = nullptr;
  }

  void start(engine::ui::Size size) {
    engine::ui::MediaData media;
    media.size = size;
    h.root().setMedia(media);
    h.resize(size);
    h.pump(std::make_shared<ZelkoDoviridazApp>(settings, std::make_shared<AppShell>()));
    h.settle();
  }
  AppShellState& shell() { return *AppShellState::current(); }
  void press(std::uint32_t key, int modifiers = 0) {
    h.key(key, modifiers);
    h.settle();
  }

  Sms sms;
  AppState settings{sms};
  engine::ui::Harness h{{1280, 800}};
  FakeList list;
};

}  // namespace core
