#include "app/people/service/people_service.h"

#include "app/core/state/names.h"
#include "base/failure.h"

namespace people {
namespace {

std::shared_ptr<PeopleService>& slot() {
  static std::shared_ptr<PeopleService> service = std::make_shared<PeopleService>();
  return service;
}

}  // namespace

PeopleService& PeopleService::instance() {
  return *slot();
}

void PeopleService::install(std::shared_ptr<PeopleService> service) {
  slot() = service ? std::move(service) : std::make_shared<PeopleService>();
}

base::Task<void> PeopleService::accept(Buddy) {
  throw zelko::Failure("Friends by username aren't available in this app yet.");
  co_return;
}

base::Task<MadeGroup> PeopleService::createGroup(std::string, std::vector<std::string>) {
  throw zelko::Failure("Friend groups aren't available in this app yet.");
  co_return MadeGroup{};
}

base::Task<std::string> PeopleService::sendReport(AbuseReport) {
  throw zelko::Failure(
      "Reporting needs your Corvel identity on this device. Become the same you as your phone in Settings › "
      "Me.");
  co_return std::string();
}

base::Task<void> PeopleService::vouch(Buddy, bool) {
  throw zelko::Failure("Vouching is done on the device your friends are on.");
  co_return;
}

base::Task<void> PeopleService::claimUsername(std::string) {
  throw zelko::Failure("Friends by username aren't available in this app yet.");
  co_return;
}

base::Task<BuddyLookup> PeopleService::lookup(std::string) {
  throw zelko::Failure("Friends by username aren't available in this app yet.");
  co_return BuddyLookup::nobody;
}

base::Task<Buddy> PeopleService::add(std::string) {
  throw zelko::Failure("Friends by username aren't available in this app yet.");
  co_return Buddy{};
}

base::Task<Buddy> PeopleService::addByLink(std::string handle, std::optional<std::string> keyPrefix) {
  if (keyPrefix) throw zelko::Failure("This link's key can't be checked here, so no request was sent.");
  Buddy person = co_await add(std::move(handle));
  co_return person;
}

base::Task<void> PeopleService::chooseMove(Buddy, Claim) {
  throw zelko::Failure("Friends by username aren't available in this app yet.");
  co_return;
}

base::Task<void> PeopleService::block(Buddy) {
  throw zelko::Failure("Friends by username aren't available in this app yet.");
  co_return;
}

base::Task<void> PeopleService::unblock(Buddy) {
  throw zelko::Failure("Friends by username aren't available in this app yet.");
  co_return;
}

base::Task<void> PeopleService::decline(Buddy) {
  co_return;
}
base::Task<void> PeopleService::remove(Buddy) {
  co_return;
}

std::string shownName(const Buddy& buddy) {
  return core::bareName(buddy.displayName.empty() ? buddy.username : buddy.displayName);
}

}  // namespace people
