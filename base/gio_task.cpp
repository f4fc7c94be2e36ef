#include "base/gio_task.h"

namespace base {

void throwIfError(GError* error) {
  if (!error) return;
  GioError e(error->domain, error->code, error->message ? error->message : "");
  g_error_free(error);
  throw e;
}

}  // namespace base
