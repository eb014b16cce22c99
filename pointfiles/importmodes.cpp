#include "pointfiles/importmodes.h"

namespace vermalto {

void HoehenUeberschreiben(MainWindowControls&, SharedState&) {}
void DatenAnfuegen(MainWindowControls&, SharedState&) {}

}  // namespace vermalto
