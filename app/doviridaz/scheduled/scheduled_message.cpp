#include "app/doviridaz/scheduled/scheduled_message.h"

#include <algorithm>

namespace doviridaz {

ScheduledMessage ScheduledMessage::copyWith(int newTries, std::optional<std::string> newProblem) const {
  auto copy = *this;
  copy.tries = newTries;
  if (newProblem) {
    copy.problem = std::move(newProblem);
  }
  return copy;
}

base::OrderedJson ScheduledMessage::toJson() const {
  base::OrderedJson json = base::OrderedJson::object();
  json["id"] = id;
  json["k"] = kind;
  json["t"] = target;
  json["x"] = text;
  json["at"] = at;
  if (!where.empty()) {
    json["w"] = where;
  }
  if (tries > 0) {
    json["n"] = tries;
  }
  if (problem) {
    json["p"] = *problem;
  }
  return json;
}

std::optional<ScheduledMessage> ScheduledMessage::fromJson(const base::Json& json) {
  if (!json.is_object()) {
    return std::nullopt;
  }
  for (const auto* key : {"id", "k", "t", "x"}) {
    if (!json.contains(key) || !json[key].is_string()) {
      return std::nullopt;
    }
  }
  if (!json.contains("at") || !json["at"].is_number_integer()) {
    return std::nullopt;
  }
  ScheduledMessage message;
  message.id = json["id"].get<std::string>();
  message.kind = json["k"].get<std::string>();
  message.target = json["t"].get<std::string>();
  message.text = json["x"].get<std::string>();
  message.at = json["at"].get<std::int64_t>();
  // Optional fields of another type than ours are read as missing; the entry itself stays.
  if (json.contains("w") && json["w"].is_string()) {
    message.where = json["w"].get<std::string>();
  }
  if (json.contains("n") && json["n"].is_number_integer()) {
    message.tries = static_cast<int>(std::clamp<std::int64_t>(json["n"].get<std::int64_t>(), 0, 1000));
  }
  if (json.contains("p") && json["p"].is_string()) {
    message.problem = json["p"].get<std::string>();
  }
  return message;
}

std::vector<ScheduledMessage> ScheduledMessage::listFromText(std::string_view text) {
  const auto json = base::parseJson(text);
  std::vector<ScheduledMessage> messages;
  if (!json || !json->is_array()) {
    return messages;
  }
  for (const auto& element : *json) {
    if (auto message = fromJson(element)) {
      messages.push_back(std::move(*message));
    }
  }
  std::stable_sort(messages.begin(), messages.end(),
                   [](const auto& a, const auto& b) { return a.at < b.at; });
  return messages;
}

std::string ScheduledMessage::listToText(const std::vector<ScheduledMessage>& messages) {
  auto list = base::OrderedJson::array();
  for (const auto& message : messages) {
    list.push_back(message.toJson());
  }
  return base::compact(list);
}

}  // namespace doviridaz
