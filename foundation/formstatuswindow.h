#pragma once
// The progress window on screen: one widget window that shows the labels and the bar of a FormStatus.

#include "foundation/busy.h"

#include <memory>

class QWidget;

namespace vermalto {

// The on-screen window of a progress window being loaded; set as ProgressDisplay::createView.
std::unique_ptr<FormStatusView> CreateFormStatusWindow(FormStatus& form);
// The same, shown centred over its owner (the main window) and kept in front of it; the owner does not own
// it.
std::unique_ptr<FormStatusView> CreateFormStatusWindowOver(FormStatus& form, QWidget* owner);

}  // namespace vermalto
