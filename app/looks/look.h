#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/looks/choices.h"
#include "vendrel/src/tokens/token_sheet.h"

namespace looks {

// One of the app's built-in looks. The name is what the "look" setting stores.
class Look {
 public:
  enum Id { zelko, mist, lamplight, sharp };

  constexpr Look(Id id = zelko) : id_(id) {}
  bool operator==(const Look&) const = default;
  Id id() const { return id_; }

  const char* name() const;
  const char* label() const;
  const char* mood() const;
  const char* about() const;
  // The icon's name in the app's icon catalogue.
  const char* icon() const;
  bool light() const;
  bool dark() const;
  // The bubble colour id that comes with the look.
  const char* bubble() const;

  static Look of(const Choices& state);
  static Look named(std::string_view name);
  static std::vector<Look> all();
  static std::vector<Look> offered();
  static std::string packPref(Look look);
  static Look last(const Choices& state, Look look);

  bool isPack() const { return base() != *this; }
  Look base() const;
  std::vector<Look> packs() const;

  // The theme scope's attributes; theme none means the system's.
  vendrel::Attrs attrs(const std::string& platform, std::optional<std::string> theme) const;

  // Moves a user off a retired look at start.
  static void settle(Choices& state);

 private:
  Id id_;
};

// The app state's look and bubble switches, shared by the looks and their pickers.
void setBubble(Choices& state, const std::string& id);
void setLook(Choices& state, Look look);

}  // namespace looks
