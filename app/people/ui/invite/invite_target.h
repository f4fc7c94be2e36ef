#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/people/service/people_service.h"
#include "base/task.h"
#include "engine/ui/component.h"

namespace people {

// What the invite sheet brings people into: a circle or a space.
struct InviteTarget {
  std::string kind;  // "circle" or "space"; also the kind of the waiting invite
  std::string name;
  std::string link;
  std::string words;  // what "Text an invite" and "Share link…" hand on
  // Sends friends an invitation inside the app and answers the ones it did not reach.
  std::function<base::Task<std::vector<Buddy>>(std::vector<Buddy>)> share;
  // The account ids already in; none: nobody counts as inside.
  std::function<std::set<std::string>()> inside;
  engine::ui::Child face;
  std::optional<std::string> note;
  std::string copied;  // the toast after the link was copied
};

}  // namespace people
