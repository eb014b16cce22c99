#include "pointfiles/importroad.h"

namespace vermalto {

void CommonTail(MainWindowControls& controls) {
    if (controls.GridKooDb.RowCount() == 0) return;
    // The rest of the common tail follows with the import and the runs.
}

}  // namespace vermalto
