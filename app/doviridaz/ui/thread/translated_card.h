#pragma once

// Words a plugin shows in place of a message (a translation above all): the record a plugin gives, the view
// of it that bubbles and text-mode lines take, the lookup that rebuilds when the store changes, the card in a
// bubble that names what happened and holds the other version, and the line under a text-mode message.
// The store that asks plugins lives with the plugin framework; until it exists nothing is shown in other
// words and every builder gets no view.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/shell/show_choices.h"
#include "base/json.h"
#include "engine/ui/component.h"

namespace doviridaz {

struct ShownText {
  bool nothing = false;
  std::string text;
  std::optional<std::string> original;
  std::optional<std::string> note;
  std::optional<std::string> swappedNote;
  std::string showWord = "Show original";
  std::string backWord = "Swap back";
  std::string noun = "translation";
  bool busy = false;
  std::optional<std::chrono::milliseconds> again;

  base::Json toJson() const;
  bool same(const std::optional<ShownText>& other) const;
};

// What a plugin may read of a message.
struct MessageFacts {
  std::string key;
  std::string text;
  std::string from;
  bool mine = false;
};

// Asks plugins for shown words and remembers which messages the user swapped back.
class ShownStore {
 public:
  virtual ~ShownStore() = default;
  virtual std::optional<ShownText> of(const MessageFacts& facts) = 0;
  virtual std::optional<ShownText> held(const MessageFacts& facts) = 0;
  virtual bool due(const MessageFacts& facts) = 0;
  virtual std::string keyOf(const MessageFacts& facts) = 0;
  virtual bool flipped(const std::string& key) = 0;
  virtual void flip(const std::string& key) = 0;
  virtual int addListener(std::function<void()> fn) = 0;
  virtual void removeListener(int id) = 0;
};

// The app's store; none until the plugin framework gives one.
ShownStore*& shownStore();

struct ShownView {
  std::string key;
  ShownText text;
  bool flipped = false;

  bool swapped() const { return flipped && text.original && !text.busy; }
  std::string bubble() const { return swapped() ? *text.original : text.text; }
  std::optional<std::string> card() const;
  std::optional<std::string> heading() const;
  std::string word() const { return swapped() ? text.backWord : "Show original"; }
  void flip() const;
  bool same(const std::optional<ShownView>& other) const;
};

// Looks the message's shown words up and rebuilds when the store tells of a change that matters.
class ShownWords : public engine::ui::StatefulComponent {
 public:
  ShownWords(
      std::optional<MessageFacts> facts,
      std::function<engine::ui::Child(engine::ui::BuildContext&, const std::optional<ShownView>&)> builder)
      : facts(std::move(facts)), builder(std::move(builder)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::optional<MessageFacts> facts;
  std::function<engine::ui::Child(engine::ui::BuildContext&, const std::optional<ShownView>&)> builder;
};

// The card in a bubble, above the text: the note, the swap link and the other version.
class OriginalCard : public engine::ui::StatelessComponent {
 public:
  OriginalCard(ShownView view, double maxWidth, bool mine, double scale)
      : view(std::move(view)), maxWidth(maxWidth), mine(mine), scale(scale) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  ShownView view;
  double maxWidth;
  bool mine;
  double scale;
};

// The line under a message in the text-mode view: the other version and, in brackets, what it is.
class OriginalLine : public engine::ui::StatelessComponent {
 public:
  explicit OriginalLine(ShownView view) : view(std::move(view)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  ShownView view;
  // The bracketed label: the noun when swapped, else the note with its first letter in lower case.
  std::string label() const;
};

// The translator's entries for other screens' message menus; none while no translator is installed.
std::vector<core::Choice> translateChoices(engine::ui::BuildContext& context,
                                           const std::optional<MessageFacts>& facts);

}  // namespace doviridaz
