#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/facade/layered_calls.h"
#include "app/desktop/standalone/chat_notice.h"
#include "app/desktop/standalone/chat_person.h"
#include "app/desktop/standalone/username_chats.h"
#include "base/clock.h"

namespace desktop {

// Username chats kept on a computer linked to the user's phone. It sits over the linked-phone backend:
// calls on its own chats and people it answers itself, lists that mix both it joins to the phone's answer,
// and every other call goes to the phone unchanged. Its ids count from 2^40, so they never meet the phone's.
class UsernameOverlay : public core::LayeredCalls {
 public:
  struct Parts {
    // Whether the own profile has a username; none reads as no username.
    std::function<bool()> hasUsername;
    // The app-wide switch by which the user turned phone texts off; none reads as texts on.
    std::function<bool()> textsOff;
    // The facade's change stream by default.
    std::function<void(std::int64_t thread)> changed;
    base::Clock* clock = nullptr;
  };

  static constexpr std::int64_t kBase = std::int64_t{1} << 40;
  static constexpr const char* kTextsOff =
      "Texts are off. Turn them on in Settings \u203A Texts to text a number.";
  static constexpr const char* kOnTheirOwn = "A friend by username can only be written to on their own yet";

  UsernameOverlay(std::shared_ptr<core::SmsCalls> calls, std::filesystem::path file);
  UsernameOverlay(std::shared_ptr<core::SmsCalls> calls, std::filesystem::path file, Parts parts);

  // Reads the chats file and the people list the phone keeps; the owner awaits it before first use.
  base::Task<void> load();
  // Replaces the people list from its JSON text; an unreadable text leaves no people.
  void keepBuddies(const std::string& json);
  // Completes once every chats file write queued so far has ended.
  base::Task<void> written();
  UsernameChats& chats() { return *chats_; }

 protected:
  // A subclass's own calls, asked before anything else; notMine() leaves the call to this overlay.
  virtual base::Task<std::optional<base::Json>> ownCalls(std::string method, base::Json args);
  // Shows a chat notice; by default the phone is asked to ("notifyChat").
  virtual base::Task<void> sayNotice(base::Json notice);
  // Removes a thread's notice; by default through the phone ("cancelChat").
  virtual base::Task<void> dropNotice(std::int64_t thread);

 private:
  base::Task<std::optional<base::Json>> answerOwn(std::string method, base::Json arguments) final;
  base::Task<std::optional<base::Json>> answer(std::string method, base::Json args, base::Json raw);
  std::optional<base::Json> nameCall(const std::string& method, const base::Json& args);
  std::optional<base::Json> localThreadCall(const std::string& method, const base::Json& args,
                                            std::int64_t thread);
  base::Task<std::optional<base::Json>> mixedCall(std::string method, base::Json args, base::Json raw);
  base::Task<std::optional<base::Json>> openOrSend(std::string method, base::Json args);
  void dropNoticeQuietly(std::int64_t thread);
  bool textsOff() const { return parts_.textsOff && parts_.textsOff(); }
  ChatNotice& notices();
  void save();

  std::filesystem::path file_;
  Parts parts_;
  base::Clock& clock_;
  std::vector<ChatPerson> people_;
  std::unique_ptr<UsernameChats> chats_;
  std::unique_ptr<ChatNotice> notices_;
  base::Task<void> saveChain_;
  base::Lifetime lifetime_;
};

}  // namespace desktop
