#pragma once

#include <string>

#include "app/net/switchboard/carrier.h"
#include "base/json.h"
#include "base/stream.h"

namespace net {
class HubCarrier;
}

namespace me {

// What the profile service needs of a relay link: its state, the directory replies it hears, and a way to
// say a directory request while it is signed in.
class DirectoryLink {
 public:
  virtual ~DirectoryLink() = default;
  virtual net::CarrierState state() const = 0;
  virtual base::Stream<net::CarrierState>& stateChanges() = 0;
  virtual base::Stream<base::Json>& replies() = 0;
  // Sends only while the link is open and signed in; says whether it did.
  virtual bool say(const base::Json& request) = 0;
  // The relay this link serves; empty before it has one.
  virtual std::string relayAddress() const = 0;
};

// The link of the network's relay carrier.
class HubDirectoryLink : public DirectoryLink {
 public:
  explicit HubDirectoryLink(net::HubCarrier& carrier) : carrier_(carrier) {}
  net::HubCarrier& carrier() const { return carrier_; }

  net::CarrierState state() const override;
  base::Stream<net::CarrierState>& stateChanges() override;
  base::Stream<base::Json>& replies() override;
  bool say(const base::Json& request) override;
  std::string relayAddress() const override;

 private:
  net::HubCarrier& carrier_;
};

}  // namespace me
