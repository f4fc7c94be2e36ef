#pragma once

namespace vendrel {

// Installs the text engine's measurer for natural line boxes, once per process; the measured faces are
// forgotten whenever the installed fonts change.
void installPangoFaceMeasurer();

}  // namespace vendrel
