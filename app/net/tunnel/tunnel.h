#pragma once

#include <functional>
#include <map>
#include <string>

namespace net {

enum class TunnelWay { off, tor, hop };

// The way out of the app's traffic, and what it knows of relays' onion addresses.
class Tunnel {
 public:
  static Tunnel& instance();

  TunnelWay way() const { return way_; }

  // Remembers a relay host's onion address. Ignored for an empty host, a host that is itself an onion
  // address, an onion that is not 56 base-32 letters and ".onion", and a pair already known.
  void learnOnion(const std::string& host, const std::string& onion);
  const std::map<std::string, std::string>& onions() const { return onions_; }
  // Called with the whole map after every change, for the app state to keep it ("net_onions").
  void setOnionKeeper(std::function<void(const std::map<std::string, std::string>&)> keeper) {
    keeper_ = std::move(keeper);
  }

 private:
  TunnelWay way_ = TunnelWay::off;
  std::map<std::string, std::string> onions_;
  std::function<void(const std::map<std::string, std::string>&)> keeper_;
};

}  // namespace net
