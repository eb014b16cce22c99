#include "pointfiles/importrun.h"

namespace vermalto {

void DatenEinlesen(MainWindowControls&, SharedState&) {}

}  // namespace vermalto
