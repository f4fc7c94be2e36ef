#include "app/desktop/launcher_links.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/main_loop.h"

namespace app {
namespace {

using engine::EncodableList;
using engine::EncodableValue;
using engine::MethodResult;

struct Host {
  engine::BinaryMessenger::Pair pair = engine::BinaryMessenger::makePair();
  engine::MethodChannel channel{*pair.host, "zelko_desktop/links"};
  int takes = 0;
};

TEST(LauncherLinks, TakesQueuedLinksThenOpensLaterOnesAndHoldsThemForTheOpener) {
  Host host;
  host.channel.setMethodCallHandler(
      [&](const engine::MethodCall& call, engine::MethodChannel::Respond respond) {
        ++host.takes;
        EXPECT_EQ(call.method, "take");
        respond(MethodResult::success(EncodableList{"zelkomsg:1", std::int32_t{5}, "zelkomsg:2"}));
      });
  LauncherLinks links(*host.pair.module);
  links.start();
  links.start();
  base::drain();
  host.channel.invokeMethod("open", "zelkomsg:3");
  host.channel.invokeMethod("open", std::int64_t{9});  // not a string: ignored
  std::optional<MethodResult> unknown;
  host.channel.invokeMethod("close", {}, [&](MethodResult r) { unknown = r; });
  base::drain();
  EXPECT_EQ(host.takes, 1);
  EXPECT_EQ(unknown->kind, MethodResult::Kind::notImplemented);

  std::vector<std::string> opened;
  links.setOpener([&](const std::string& l) { opened.push_back(l); });
  EXPECT_EQ(opened, (std::vector<std::string>{"zelkomsg:1", "zelkomsg:2", "zelkomsg:3"}));
  host.channel.invokeMethod("open", "zelkomsg:4");
  base::drain();
  EXPECT_EQ(opened.back(), "zelkomsg:4");
}

TEST(LauncherLinks, AFailedOrMissingTakeMeansNoLinks) {
  for (bool answer : {true, false}) {
    Host host;
    if (answer) {
      host.channel.setMethodCallHandler(
          [](const engine::MethodCall&, engine::MethodChannel::Respond respond) {
            respond(MethodResult::error("E"));
          });
    }
    LauncherLinks links(*host.pair.module);
    std::vector<std::string> opened;
    links.setOpener([&](const std::string& l) { opened.push_back(l); });
    links.start();
    base::drain();
    EXPECT_TRUE(opened.empty());
  }
}

}  // namespace
}  // namespace app
