#pragma once

#include "app/doviridaz/scheduled/scheduled_message.h"
#include "app/doviridaz/scheduled/scheduled_routes.h"
#include "base/task.h"

namespace doviridaz {

// Sends one scheduled message through the service of its kind; false when it could not go.
base::Task<bool> sendScheduled(ScheduledMessage message, ScheduledRoutes& routes);

}  // namespace doviridaz
