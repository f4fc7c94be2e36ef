#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/desktop/launcher_links.h"
#include "base/main_loop.h"
#include "launcher/links.h"
#include "launcher/my_application.h"

namespace {

TEST(LauncherRules, LinkRule) {
  const std::pair<const char*, bool> cases[] = {
      {"zelkomsg:", false},  // exactly the prefix is not a link
      {"zelkomsg:x", true}, {"ZELKOMSG:add/me", true}, {"ZeLkOmSg://relay", true},
      {"zelkomsg", false},  {"xzelkomsg:abc", false},  {"--verbose", false},
      {"", false},          {nullptr, false},
  };
  for (auto [argument, link] : cases)
    EXPECT_EQ(links_is_link(argument), link) << (argument ? argument : "null");
}

TEST(LauncherRules, TilingDesktopNames) {
  const std::pair<const char*, bool> cases[] = {
      {"sway", true},   {"GNOME:sway", true}, {"Hyprland", true}, {"niri", true},   {"river", true},
      {"dwl", true},    {"QTILE", true},      {"swayfx", false},  {"GNOME", false}, {"", false},
      {nullptr, false}, {"KDE:", false},      {":dwl:", true},
  };
  for (auto [value, tiling] : cases)
    EXPECT_EQ(is_tiling_desktop_name(value), tiling) << (value ? value : "null");
}

TEST(LauncherRules, DecorationChoice) {
  struct Case {
    const char* name;
    bool x11;
    const char* wm;
    bool wayland;
    std::map<std::string, std::string> env;
    Decoration expected;
  };
  const Case cases[] = {
      {"x11 under GNOME Shell", true, "GNOME Shell", false, {}, Decoration::headerBar},
      {"x11 elsewhere, even naming a tiling desktop",
       true,
       "i3",
       false,
       {{"XDG_CURRENT_DESKTOP", "sway"}},
       Decoration::titleBar},
      {"x11 without a window manager", true, nullptr, false, {}, Decoration::titleBar},
      {"wayland plain", false, nullptr, true, {{"XDG_CURRENT_DESKTOP", "GNOME"}}, Decoration::headerBar},
      {"wayland GNOME:sway",
       false,
       nullptr,
       true,
       {{"XDG_CURRENT_DESKTOP", "GNOME:sway"}},
       Decoration::undecorated},
      {"wayland swayfx is not sway",
       false,
       nullptr,
       true,
       {{"XDG_CURRENT_DESKTOP", "swayfx"}},
       Decoration::headerBar},
      {"wayland session desktop",
       false,
       nullptr,
       true,
       {{"XDG_SESSION_DESKTOP", "niri"}},
       Decoration::undecorated},
      {"wayland sway socket",
       false,
       nullptr,
       true,
       {{"SWAYSOCK", "/run/sway.sock"}},
       Decoration::undecorated},
      {"wayland empty socket variable", false, nullptr, true, {{"NIRI_SOCKET", ""}}, Decoration::headerBar},
      {"wayland hyprland",
       false,
       nullptr,
       true,
       {{"HYPRLAND_INSTANCE_SIGNATURE", "x"}},
       Decoration::undecorated},
  };
  for (const auto& c : cases) {
    auto env = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(choose_decoration(c.x11, c.wm, c.wayland, env), c.expected) << c.name;
  }
}

// The launcher's queue and the module's side over one messenger pair: links queued before "take" come in
// its answer in order; later ones arrive as "open"; nothing is lost or doubled.
TEST(LauncherQueue, QueuedThenTakenThenOpened) {
  auto pair = engine::BinaryMessenger::makePair();
  links_attach_messenger(*pair.host);
  EXPECT_TRUE(links_receive("zelkomsg:first"));
  EXPECT_FALSE(links_receive("zelkomsg:"));
  EXPECT_TRUE(links_receive("ZELKOMSG:second"));

  app::LauncherLinks module(*pair.module);
  std::vector<std::string> opened;
  module.setOpener([&](const std::string& l) { opened.push_back(l); });
  module.start();
  base::runUntil([&] { return opened.size() == 2; });
  EXPECT_TRUE(links_receive("zelkomsg:third"));
  base::runUntil([&] { return opened.size() == 3; });
  EXPECT_EQ(opened, (std::vector<std::string>{"zelkomsg:first", "ZELKOMSG:second", "zelkomsg:third"}));

  // A second "take" answers only what was queued since: nothing, as links now go out as "open".
  engine::MethodChannel again(*pair.module, "zelko_desktop/links");
  auto second = again.invoke("take");
  auto other = again.invoke("peek");
  base::runUntil([&] { return second.isDone() && other.isDone(); });
  EXPECT_EQ(second.result().value, engine::EncodableValue(engine::EncodableList{}));
  EXPECT_EQ(other.result().kind, engine::MethodResult::Kind::notImplemented);
}

}  // namespace
