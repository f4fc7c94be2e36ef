#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace me {

// An outside network whose accounts can be linked to the profile and watched for.
struct Network {
  std::string id;
  std::string name;
  std::string hue;
  std::string letter;
  bool signIn = false;  // linked by signing in through the relay; the others by posting a proof code
  bool soon = false;    // shown as not yet available
  std::string proofGoes;
  std::string example;
};

const std::vector<Network>& networks();
// The row with that id; the first (Discord) when none matches.
const Network& networkOf(std::string_view id);

// Whether a tidied handle has the form of a handle on the network.
bool handleFits(std::string_view network, std::string_view handle);

// A typed phone number in international form, or the empty text when it is not one.
std::string tidyNumber(std::string_view text);
bool numberFits(std::string_view number);
std::string showNumber(const std::string& number);

}  // namespace me
