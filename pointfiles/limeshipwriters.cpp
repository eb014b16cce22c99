#include "pointfiles/limeshipwriters.h"

namespace vermalto {

void VarnelExport(MainWindowControls&, SharedState&) {}
void LgoAsc(MainWindowControls&, SharedState&) {}
void MikrokopterWpl(MainWindowControls&, SharedState&) {}

}  // namespace vermalto
