#include "app/settings/services/api_server.h"

#include <gtest/gtest.h>

#include "app/core/state/app_state.h"
#include "app/desktop/platform/memory_secret_store.h"
#include "app/settings/services/tests/http_probe.h"

namespace services {
namespace {

class ApiServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.set("api_local", "on");
    state.set("api_port", "0");
    base::runUntilDone(server.apply(state));
    ASSERT_TRUE(server.listeningPort());
    base_ = "http://127.0.0.1:" + std::to_string(*server.listeningPort());
    token = base::runUntilDone(server.token(state));
  }
  HttpAnswer ask(const std::string& method, const std::string& path, const std::string& body = "",
                 bool withToken = true) {
    std::map<std::string, std::string> headers;
    if (withToken) headers["Authorization"] = "Bearer " + token;
    return httpRequest(method, base_ + path, headers, body);
  }

  core::AppState state;
  std::shared_ptr<desktop::MemorySecretStore> secrets = std::make_shared<desktop::MemorySecretStore>();
  ApiServer server{secrets};
  std::string base_;
  std::string token;
};

TEST_F(ApiServerTest, TokenLivesInTheSecretStoreOnly) {
  EXPECT_EQ(token.size(), 48u);
  EXPECT_EQ(secrets->entries().at("api_token"), token);
  EXPECT_EQ(state.choice("api_token", ""), "");
  EXPECT_TRUE(state.flag("api_token_set", false));
  EXPECT_EQ((*server.addresses().value())[0], "127.0.0.1:" + std::to_string(*server.listeningPort()));
  EXPECT_EQ(server.addresses().value()->size(), 1u);
}

TEST_F(ApiServerTest, AnswersLikeTheDocumentationSays) {
  struct Case {
    std::string method, path, body;
    bool withToken;
    unsigned status;
    std::string answer;  // empty: not compared
  };
  const std::vector<Case> cases = {
      {"GET", "/", "", false, 200, ""},
      {"GET", "/api", "", false, 401,
       R"({"ok":false,"error":{"code":"unauthorized","message":"The token (Settings › API) is needed: \"Authorization: Bearer <token>\"."}})"},
      {"GET", "/api/api.ping", "", true, 200, ""},
      {"POST", "/api/api.ping", "", true, 200, R"({"ok":true,"result":{"pong":true,"version":1}})"},
      {"POST", "/api/api%2Eping", "  ", true, 200, R"({"ok":true,"result":{"pong":true,"version":1}})"},
      {"POST", "/api", R"({"id":7,"method":"api.ping"})", true, 200,
       R"({"id":7,"ok":true,"result":{"pong":true,"version":1}})"},
      {"POST", "/api", R"({"method":"nope"})", true, 404, ""},
      {"POST", "/api", "[1]", true, 400,
       R"({"ok":false,"error":{"code":"bad_params","message":"The body should be a JSON object."}})"},
      {"POST", "/api", "{", true, 400,
       R"({"ok":false,"error":{"code":"bad_params","message":"The body is not JSON."}})"},
      {"PUT", "/api", "{}", true, 405,
       R"({"ok":false,"error":{"code":"bad_params","message":"GET to read the documentation, POST to call."}})"},
      {"GET", "/x", "", true, 404,
       R"({"ok":false,"error":{"code":"not_found","message":"Everything is under /api."}})"},
      {"GET", "/api/nope", "", true, 404,
       R"({"ok":false,"error":{"code":"not_found","message":"No method called \"nope\"."}})"},
      {"POST", "/api", "\xff\xfe", true, 500,
       R"({"ok":false,"error":{"code":"failed","message":"The body is not UTF-8."}})"},
  };
  for (const auto& c : cases) {
    const HttpAnswer answer = ask(c.method, c.path, c.body, c.withToken);
    EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path;
    if (!c.answer.empty()) {
      EXPECT_EQ(answer.body, c.answer) << c.method << " " << c.path;
    }
  }
  const HttpAnswer help = ask("GET", "/", "", false);
  EXPECT_EQ(
      help.body,
      "Corvel API. GET /api with \"Authorization: Bearer <token>\" (Settings › API) lists every method.\n");
  EXPECT_EQ(ask("GET", "/api/api.ping").type, "application/json");
  EXPECT_EQ(
      ask("GET", "/api").body.find(R"({"ok":true,"result":{"api":"zelko-messaging","version":1,"methods":[)"),
      0u);
}

TEST_F(ApiServerTest, WrongTokensAndOversizedBodiesAreRefused) {
  const std::string url = base_ + "/api";
  EXPECT_EQ(httpRequest("GET", url, {{"Authorization", "Bearer " + token.substr(0, 47)}}).status, 401u);
  EXPECT_EQ(httpRequest("GET", url, {{"Authorization", "Bearer " + token + "0"}}).status, 401u);
  EXPECT_EQ(httpRequest("GET", url, {{"Authorization", token}}).status, 401u);
  const std::string big(ApiServer::kBodyLimit + 1, ' ');
  EXPECT_EQ(httpRequest("POST", url, {{"Authorization", "Bearer " + token}}, big).status, 413u);
  EXPECT_EQ(httpRequest("POST", url, {{"Authorization", "Bearer " + token}}, "{}", true).status, 411u);
  // A new token takes effect at once.
  const std::string old = token;
  token = base::runUntilDone(server.newToken(state));
  EXPECT_NE(token, old);
  EXPECT_EQ(httpRequest("GET", url, {{"Authorization", "Bearer " + old}}).status, 401u);
  EXPECT_EQ(ask("GET", "/api").status, 200u);
}

TEST_F(ApiServerTest, ApplyFollowsTheSettings) {
  const auto port = server.listeningPort();
  base::runUntilDone(server.apply(state));
  EXPECT_EQ(server.listeningPort(), port);  // unchanged settings keep the same server

  // Another server cannot share the port: the bind fails with the sentence.
  core::AppState other;
  other.set("api_local", "on");
  other.set("api_port", std::to_string(*port));
  ApiServer second(secrets);
  base::runUntilDone(second.apply(other));
  EXPECT_FALSE(second.listeningPort());
  ASSERT_TRUE(second.problem().value());
  EXPECT_EQ(second.problem().value()->find("Couldn't serve the API on port " + std::to_string(*port) + ": "),
            0u);
  EXPECT_FALSE(second.addresses().value());

  state.set("api_local", "off");
  base::runUntilDone(server.apply(state));
  EXPECT_FALSE(server.listeningPort());
  EXPECT_FALSE(server.addresses().value());
}

TEST(ApiServerSettings, PortAndSameText) {
  core::AppState state;
  EXPECT_EQ(ApiServer::port(state), 8765);
  state.set("api_port", "abc");
  EXPECT_EQ(ApiServer::port(state), 8765);
  state.set("api_port", "9000");
  EXPECT_EQ(ApiServer::port(state), 9000);
  EXPECT_FALSE(ApiServer::on(state));
  EXPECT_TRUE(ApiServer::sameText("abc", "abc"));
  EXPECT_FALSE(ApiServer::sameText("abd", "abc"));
  EXPECT_FALSE(ApiServer::sameText("ab", "abc"));
  EXPECT_FALSE(ApiServer::sameText("abcd", "abc"));
  EXPECT_TRUE(ApiServer::sameText("", ""));
}

TEST(ApiServerSettings, AShortKeptTokenIsReplaced) {
  core::AppState state;
  auto secrets = std::make_shared<desktop::MemorySecretStore>();
  base::runUntilDone(secrets->write("api_token", std::string(31, 'a')));
  ApiServer server(secrets);
  const std::string token = base::runUntilDone(server.token(state));
  EXPECT_EQ(token.size(), 48u);
  EXPECT_EQ(secrets->entries().at("api_token"), token);
  // One an earlier build left in the settings moves to the secret store.
  core::AppState old;
  old.set("api_token", std::string(40, 'b'));
  ApiServer other(std::make_shared<desktop::MemorySecretStore>());
  EXPECT_EQ(base::runUntilDone(other.token(old)), std::string(40, 'b'));
  EXPECT_EQ(old.choice("api_token", ""), "");
}

}  // namespace
}  // namespace services
