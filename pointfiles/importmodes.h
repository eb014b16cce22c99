#pragma once
// The two special import modes that follow the import run: the height overwrite and the append.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

namespace vermalto {

void HoehenUeberschreiben(MainWindowControls& controls, SharedState& state);
void DatenAnfuegen(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
