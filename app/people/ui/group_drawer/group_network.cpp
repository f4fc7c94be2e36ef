#include "app/people/ui/group_drawer/group_network.h"

namespace people {

bool GroupChange::isEmpty() const {
  return !title && !description && !picture && !timer && add.empty() && remove.empty() && makeAdmin.empty() &&
         unmakeAdmin.empty() && !announcementsOnly && !editInfoAdminsOnly && !addPeopleAdminsOnly && !leave;
}

}  // namespace people
