#pragma once

#include "core/Zeb_UserInterface.h"

// The windows of this layer behind the requests of core/Zeb_UserInterface.h:
// message boxes, the password dialog, the progress window, the date picker and
// the list window. The program installs it at start-up; widget tests install
// it for themselves.
void InstallWidgetUserInterface();
