#include "app/people/ui/invite/space_invite.h"

#include "app/people/ui/invite/invite_people_sheet.h"

namespace people {
namespace {

std::shared_ptr<SpaceVoice>& installed() {
  static std::shared_ptr<SpaceVoice> voice = std::make_shared<SpaceVoice>();
  return voice;
}

}  // namespace

SpaceVoice& SpaceVoice::instance() {
  return *installed();
}

void SpaceVoice::install(std::shared_ptr<SpaceVoice> voice) {
  installed() = voice ? std::move(voice) : std::make_shared<SpaceVoice>();
}

base::Task<std::vector<Buddy>> SpaceVoice::share(SpaceChannel, std::vector<Buddy> friends) {
  co_return friends;
}

std::string spaceInviteWords(const SpaceChannel& channel) {
  return "Join me in " + channel.name + " on Corvel: " + channel.link;
}

std::set<std::string> inSpace(const SpaceChannel& channel) {
  const SpaceVoice& voice = SpaceVoice::instance();
  std::vector<std::string> ids;
  if (std::optional<std::string> room = voice.callRoom(); room && *room == channel.room)
    ids = voice.callMembers();
  else
    ids = voice.inChannel(channel.room);
  return {ids.begin(), ids.end()};
}

InviteTarget spaceInviteTarget(const SpaceChannel& channel) {
  InviteTarget target;
  target.kind = "space";
  target.name = channel.name;
  target.link = channel.link;
  target.words = spaceInviteWords(channel);
  target.share = [channel](std::vector<Buddy> friends) {
    return SpaceVoice::instance().share(channel, friends);
  };
  target.inside = [channel] { return inSpace(channel); };
  target.copied = "Invite link copied. Anyone with it can join " + channel.name + " from a browser.";
  return target;
}

void showSpaceInvite(engine::ui::BuildContext& context, const SpaceChannel& channel) {
  if (channel.groupId) return;
  if (channel.blended) {
    SpaceVoice::instance().blendAdd(context, channel);
    return;
  }
  showInvitePeople(context, spaceInviteTarget(channel), composeInvite(context, channel.name));
}

}  // namespace people
