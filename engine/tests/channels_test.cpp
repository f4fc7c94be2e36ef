#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/main_loop.h"
#include "base/task.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "engine/plugin_registry.h"

namespace engine {
namespace {

TEST(BinaryMessenger, EachDirectionHasItsOwnHandlersUnderOneName) {
  auto pair = BinaryMessenger::makePair();
  std::vector<std::string> got;
  pair.host->setHandler("c", [&](base::Bytes m, BinaryReply r) {
    got.push_back("host:" + base::textOf(m));
    r(base::bytesOf("h"));
  });
  pair.module->setHandler("c", [&](base::Bytes m, BinaryReply r) {
    got.push_back("module:" + base::textOf(m));
    r(base::bytesOf("m"));
  });
  std::vector<std::string> replies;
  pair.module->send("c", base::bytesOf("1"), [&](auto r) { replies.push_back(base::textOf(*r)); });
  pair.host->send("c", base::bytesOf("2"), [&](auto r) { replies.push_back(base::textOf(*r)); });
  pair.host->send("nobody", {}, [&](auto r) { replies.push_back(r ? "?" : "none"); });
  EXPECT_TRUE(got.empty());  // nothing is delivered inside send()
  base::drain();
  EXPECT_EQ(got, (std::vector<std::string>{"host:1", "module:2"}));
  EXPECT_EQ(replies, (std::vector<std::string>{"h", "m", "none"}));

  // A message still on its way when its sender goes is dropped.
  pair.module->send("c", base::bytesOf("3"));
  pair.module.reset();
  base::drain();
  EXPECT_EQ(got.size(), 2u);
}

TEST(MethodChannel, SuccessErrorNotImplementedAndMalformed) {
  auto pair = BinaryMessenger::makePair();
  MethodChannel host(*pair.host, "zelko_desktop/links");
  MethodChannel module(*pair.module, "zelko_desktop/links");
  host.setMethodCallHandler([](const MethodCall& call, MethodChannel::Respond respond) {
    if (call.method == "take") return respond(MethodResult::success(EncodableList{"zelkomsg:a"}));
    if (call.method == "fail") return respond(MethodResult::error("E", "went wrong"));
    respond(MethodResult::notImplemented());
  });
  auto take = module.invoke("take");
  auto fail = module.invoke("fail");
  auto other = module.invoke("other");
  auto unanswered = host.invoke("open", "zelkomsg:b");  // the module has no handler yet
  base::runUntil([&] { return take.isDone() && fail.isDone() && other.isDone() && unanswered.isDone(); });
  EXPECT_EQ(take.result().value, EncodableValue(EncodableList{"zelkomsg:a"}));
  EXPECT_EQ(fail.result().kind, MethodResult::Kind::error);
  EXPECT_EQ(fail.result().errorMessage, "went wrong");
  EXPECT_EQ(other.result().kind, MethodResult::Kind::notImplemented);
  EXPECT_EQ(unanswered.result().kind, MethodResult::Kind::notImplemented);

  std::optional<base::Bytes> raw;
  pair.module->send("zelko_desktop/links", base::bytesOf("junk"), [&](auto r) { raw = r; });
  base::runUntil([&] { return raw.has_value(); });
  auto decoded = StandardMethodCodec::decodeResult(*raw);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->errorCode, "malformed");
}

TEST(EventChannel, ListenEventsErrorsEndAndCancel) {
  auto pair = BinaryMessenger::makePair();
  EventChannel provider(*pair.host, "events");
  EventChannel listener(*pair.module, "events");
  std::unique_ptr<EventSink> sink;
  int cancels = 0;
  provider.setStreamHandler([&](const EncodableValue&, std::unique_ptr<EventSink> s) { sink = std::move(s); },
                            [&](const EncodableValue&) { ++cancels; });
  std::vector<std::string> seen;
  auto sub = listener.receive(
      {}, [&](const EncodableValue& v) { seen.push_back(*v.string()); },
      [&](const MethodResult& e) { seen.push_back("error " + e.errorCode); }, [&] { seen.push_back("end"); });
  base::runUntil([&] { return sink != nullptr; });
  sink->success("one");
  sink->error("E", "bad");
  sink->success("two");
  sink->endOfStream();
  sink->success("after end");
  base::drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "error E", "two", "end"}));

  auto again = listener.receive({}, [&](const EncodableValue& v) { seen.push_back(*v.string()); });
  base::runUntil([&] { return sink != nullptr; });
  again.cancel();
  base::runUntil([&] { return cancels == 1; });
  sink->success("cancelled");
  base::drain();
  EXPECT_EQ(seen.back(), "end");
}

TEST(PluginRegistry, HandsOutOneRegistrarPerNameInOrder) {
  auto pair = BinaryMessenger::makePair();
  PluginRegistry registry(*pair.host, nullptr);
  PluginRegistrar& first = registry.registrarForPlugin("a");
  registry.registrarForPlugin("b");
  EXPECT_EQ(&registry.registrarForPlugin("a"), &first);
  EXPECT_EQ(registry.registeredNames(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(&first.messenger(), pair.host.get());
}

}  // namespace
}  // namespace engine
