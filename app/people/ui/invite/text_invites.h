#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/task.h"

namespace people {

// One person invited by text.
struct TextInvitee {
  std::string label;
  std::string number;
  bool inApp = false;
};

// The invite a texted person finds once they set the app up.
struct WaitingInvite {
  std::string kind, link, name, inviter;
};

// Sends each invitee one text with the invite and answers the ones whose text failed. The default sends
// through the facade, one conversation per number; it keeps no waiting invite, since nothing on this
// device can hand one over yet.
class TextInvites {
 public:
  virtual ~TextInvites() = default;
  static TextInvites& instance();
  static void install(std::shared_ptr<TextInvites> invites);

  virtual base::Task<std::vector<TextInvitee>> send(std::vector<TextInvitee> invitees, WaitingInvite waiting,
                                                    std::string text);
};

}  // namespace people
