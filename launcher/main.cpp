#include <glib.h>

#include "launcher/my_application.h"

int main(int argc, char** argv) {
  // A module restarting itself starts a new launcher with this set, and gives the old one time to go.
  const char* again = g_getenv("ZELKO_DESK_AGAIN");
  if (again != nullptr && *again != '\0') g_usleep(1000000);
  MyApplication* app = my_application_new();
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  return status;
}
