#include "app/people/me/me_start.h"

#include <memory>

#include "app/core/facade/sms.h"
#include "app/core/state/kept_lists.h"
#include "app/net/account/moves.h"
#include "app/net/service/net.h"
#include "app/people/me/me.h"

namespace me {
namespace {

// The kept lists' blob comes from the profile's sealed copy on the relay.
class MeKeptBlob : public core::KeptBlobSource {
 public:
  explicit MeKeptBlob(Me& me) : me_(me) {}
  base::Task<std::optional<base::Json>> kept() override { return me_.kept(); }

 private:
  Me& me_;
};

// After each greeting the kept lists are pulled again; a named type, so that a stop finds its own hook.
struct PullKeptLists {
  void operator()() const {
    base::Task<bool> pulling = core::KeptLists::instance().pull();
    pulling.whenDone([pulling] {
      // A failed pull is retried after the next greeting.
      try {
        pulling.result();
      } catch (const std::exception&) {
      }
    });
  }
};

void dropPull(Me& me) {
  std::erase_if(me.afterHello,
                [](const std::function<void()>& hook) { return hook.target<PullKeptLists>() != nullptr; });
}

}  // namespace

void startMe(Me& me, net::MeStore& store, net::Net& net) {
  // One link object per carrier the network holds, so that the profile sees the same link until the
  // network replaces its carrier.
  auto link = std::make_shared<std::unique_ptr<HubDirectoryLink>>();
  Me::CarrierOf carrierOf = [&net, link]() -> DirectoryLink* {
    net::HubCarrier* hub = net.hub();
    if (!hub) {
      link->reset();
      return nullptr;
    }
    if (!*link || &(*link)->carrier() != hub) *link = std::make_unique<HubDirectoryLink>(*hub);
    return link->get();
  };
  Me::NetHooks hooks;
  hooks.setMode = [&net](const std::string& mode) { net.setMode(mode); };
  hooks.changes = &net.changes();
  hooks.homeHub = net::Net::homeHub();
  me.takeMove = [](const base::Json& statement) {
    net::Moves::take(statement, statement.is_object() ? base::readString(statement, "o") : std::string());
  };
  me.secretRead = [](std::string name) { return core::Sms::instance().secretRead(std::move(name)); };
  core::KeptLists::instance().setSource(std::make_shared<MeKeptBlob>(me));
  dropPull(me);
  me.afterHello.push_back(PullKeptLists{});
  me.start(store, std::move(hooks), std::move(carrierOf), [&net](bool on) {
    base::Task<void> wanting = net.want("me", on);
    (void)wanting;
  });
}

void stopMe(Me& me) {
  me.stop();
  dropPull(me);
  core::KeptLists::instance().setSource(nullptr);
  me.takeMove = nullptr;
  me.secretRead = nullptr;
}

}  // namespace me
