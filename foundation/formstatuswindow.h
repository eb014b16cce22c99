#pragma once
// The progress window on screen: one widget window that shows the labels and the bar of a FormStatus.

#include "foundation/busy.h"

#include <memory>

namespace vermalto {

// The on-screen window of a progress window being loaded; set as ProgressDisplay::createView.
std::unique_ptr<FormStatusView> CreateFormStatusWindow(FormStatus& form);

}  // namespace vermalto
