#include "geodesy/catalogueediting.h"

namespace vermalto {

// Ending the catalogue editing follows with the catalogue editing itself.
void sevTabStrip1_BearbeitenBeenden(MainWindowControls&, SharedState&) {}

}  // namespace vermalto
