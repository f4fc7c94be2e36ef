#include "app/people/ui/invite/text_invites.h"

#include "app/core/facade/sms.h"

namespace people {
namespace {

std::shared_ptr<TextInvites>& installed() {
  static std::shared_ptr<TextInvites> invites = std::make_shared<TextInvites>();
  return invites;
}

}  // namespace

TextInvites& TextInvites::instance() {
  return *installed();
}

void TextInvites::install(std::shared_ptr<TextInvites> invites) {
  installed() = invites ? std::move(invites) : std::make_shared<TextInvites>();
}

base::Task<std::vector<TextInvitee>> TextInvites::send(std::vector<TextInvitee> invitees, WaitingInvite,
                                                       std::string text) {
  std::vector<TextInvitee> failed;
  for (const TextInvitee& invitee : invitees) {
    try {
      std::vector<std::string> to{invitee.number};
      std::vector<std::string> attachments;
      co_await core::Sms::instance().send(to, text, attachments);
    } catch (const std::exception&) {
      failed.push_back(invitee);
    }
  }
  co_return failed;
}

}  // namespace people
