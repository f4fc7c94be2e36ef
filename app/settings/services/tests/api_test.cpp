#include "app/settings/services/api.h"

#include <gtest/gtest.h>

namespace services {
namespace {

ApiJson run(Api& api, const std::string& request) {
  return base::runUntilDone(api.answer(ApiJson::parse(request), "here"));
}

TEST(Api, ThisBuildsMethods) {
  Api api;
  EXPECT_EQ(api.groups(), std::vector<std::string>{"api"});
  auto methods = api.methods();
  ASSERT_EQ(methods.size(), 2u);
  EXPECT_EQ(methods[0]->name, "api.describe");
  EXPECT_EQ(methods[1]->name, "api.ping");
  EXPECT_EQ(
      base::compact(methods[1]->toJson()),
      R"({"name":"api.ping","group":"api","summary":"Answers at once: whether the API is there and which version it speaks.","params":[],"returns":"{\"pong\": true, \"version\": int}","danger":false})");
  EXPECT_EQ(base::compact(run(api, R"({"method":"api.ping","params":{"x":[1]}})")),
            R"({"ok":true,"result":{"pong":true,"version":1}})");
  const ApiJson described = run(api, R"({"id":"a","method":"api.describe"})");
  EXPECT_EQ(described["id"], "a");
  EXPECT_EQ(described["result"]["api"], "zelko-messaging");
  EXPECT_EQ(described["result"]["methods"].size(), 2u);
}

TEST(Api, EnvelopeErrors) {
  Api api;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"id":7})",
       R"({"id":7,"ok":false,"error":{"code":"bad_params","message":"\"method\" is needed"}})"},
      {R"({"method":5})", R"({"ok":false,"error":{"code":"bad_params","message":"\"method\" is needed"}})"},
      {R"({"id":null,"method":"nope"})",
       R"({"ok":false,"error":{"code":"not_found","message":"There is no method called \"nope\". GET /api lists them."}})"},
  };
  for (const auto& [request, answer] : cases)
    EXPECT_EQ(base::compact(run(api, request)), answer) << request;
  // Only the call that reached a name is logged.
  ASSERT_EQ(api.callLog().value().size(), 1u);
  const ApiCall& newest = api.callLog().value().front();
  EXPECT_EQ(newest.method, "nope");
  EXPECT_FALSE(newest.ok);
  EXPECT_EQ(newest.message, "no such method");
}

TEST(Api, ParamsThatAreNotAnObjectCountAsEmpty) {
  Api api;
  ApiJson seen;
  api.registerMethod({"test.echo", "Echo.", {}, "params", false, [&](ApiJson params) -> base::Task<ApiJson> {
                        seen = params;
                        co_return params;
                      }});
  run(api, R"({"method":"test.echo","params":[1,2]})");
  EXPECT_EQ(seen, ApiJson::object());
  EXPECT_EQ(api.groups(), (std::vector<std::string>{"api", "test"}));
}

TEST(Api, HandlerFailuresBecomeApiErrors) {
  Api api;
  api.registerMethod({"t.state", "", {}, "", false, [](ApiJson) -> base::Task<ApiJson> {
                        throw std::logic_error("Bad state: The thing is gone.");
                        co_return ApiJson();
                      }});
  api.registerMethod({"t.api", "", {}, "", false, [](ApiJson) -> base::Task<ApiJson> {
                        throw ApiError("bad_params", "Give a name.");
                        co_return ApiJson();
                      }});
  EXPECT_EQ(base::compact(run(api, R"({"method":"t.state"})")),
            R"({"ok":false,"error":{"code":"failed","message":"The thing is gone."}})");
  EXPECT_EQ(api.callLog().value().front().message, "The thing is gone.");
  EXPECT_EQ(base::compact(run(api, R"({"method":"t.api"})")),
            R"({"ok":false,"error":{"code":"bad_params","message":"Give a name."}})");
  EXPECT_EQ(withoutKindPrefix("Exception(  x"), "x");
  EXPECT_EQ(withoutKindPrefix("My Exception: x"), "My Exception: x");
}

TEST(Api, LogKeepsTheNewestFifty) {
  Api api;
  for (int i = 0; i < 51; ++i)
    base::runUntilDone(api.call("api.ping", ApiJson::object(), i == 50 ? "relay" : "here"));
  ASSERT_EQ(api.callLog().value().size(), 50u);
  EXPECT_EQ(api.callLog().value().front().via, "relay");
  EXPECT_TRUE(api.callLog().value().front().ok);
}

}  // namespace
}  // namespace services
