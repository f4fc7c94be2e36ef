// A stand-in for the phone-texts helper in tests: speaks the same JSON lines, and its requests steer it
// (answer late or never, fail, exit, send events). Each start appends "<pid>" to <dir>/started.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

using nlohmann::json;

namespace {

void say(const json& line) {
  std::cout << line.dump() << "\n" << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--dir") != 0) return 64;
  const std::string dir = argv[2];
  std::ofstream(dir + "/started", std::ios::app) << ::getpid() << "\n";
  const char* mode = std::getenv("FAKE_GM_MODE");
  const std::string how = mode ? mode : "";
  if (how == "exit-at-once") return 2;
  bool paired = how.find("paired") != std::string::npos;
  if (how.find("quiet") == std::string::npos) say({{"ev", "ready"}});

  std::string text;
  while (std::getline(std::cin, text)) {
    const json request = json::parse(text, nullptr, false);
    if (!request.is_object()) continue;
    const json id = request["id"];
    const std::string op = request.value("op", "");
    std::ofstream(dir + "/requests", std::ios::app) << text << "\n";
    if (op == "status") {
      say({{"id", id}, {"ok", {{"paired", paired}, {"connected", false}, {"phone", "Pixel"}}}});
    } else if (op == "conversations") {
      if (how.find("no-list") != std::string::npos) {
        say({{"id", id}, {"error", "list failed"}});
      } else {
        say({{"id", id},
             {"ok",
              {{"items", json::array({{{"id", "c1"}, {"name", "Ana"}}, {{"id", 2}, {"name", "Bo"}}})}}}});
      }
    } else if (op == "messages") {
      std::ifstream stored(dir + "/messages.json");
      json items = json::parse(stored, nullptr, false);
      if (items.is_discarded()) items = json::array();
      say({{"id", id}, {"ok", {{"items", items}}}});
    } else if (op == "read" || op == "send") {
      say({{"id", id}, {"ok", json::object()}});
    } else if (op == "media") {
      if (request.value("media", "") != "gone")
        std::ofstream(request.value("path", "")) << "bytes of " << request.value("media", "");
      say({{"id", id}, {"ok", json::object()}});
    } else if (op == "echo") {
      say({{"id", id}, {"ok", request}});
    } else if (op == "fail") {
      say({{"id", id}, {"ok", json::object()}, {"error", "boom"}});
    } else if (op == "number") {
      say({{"id", id}, {"ok", 5}});
    } else if (op == "fraction") {
      say({{"id", id.get<double>() + 0.5}, {"ok", {{"fraction", true}}}});
    } else if (op == "never") {
    } else if (op == "exit") {
      return 3;
    } else if (op == "events") {
      for (const json& line : request["lines"])
        say(line);
      say({{"id", id}, {"ok", nullptr}});
    } else if (op == "junk") {
      std::cout << "plain text\n[1]\n\xff\xfe{\"ev\":\"unpaired\"}\n" << std::flush;
      say({{"id", 99999}, {"ok", {{"stray", true}}}});
      say({{"id", id}, {"ok", {{"after", "junk"}}}});
    } else if (op == "pair") {
      say({{"id", id}, {"ok", json::object()}});
      say({{"ev", "qr"}, {"url", "https://qr.example/1"}});
      paired = true;
      say({{"ev", "paired"}});
    } else if (op == "unpair") {
      paired = false;
      say({{"id", id}, {"ok", json::object()}});
    } else {
      say({{"id", id}, {"error", "unknown op " + op}});
    }
  }
  return 0;
}
