#pragma once
// The import road of the main window: choosing a point file, the start data, the import and the common
// tail that every toolbar command ends with.

#include "foundation/maincontrols.h"

namespace vermalto {

// The common tail of the toolbar commands: nothing while the point grid is empty.
void CommonTail(MainWindowControls& controls);

}  // namespace vermalto
