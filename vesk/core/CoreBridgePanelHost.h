// The controller as the main panel's host: the panel and its friend list
// page reach the controller's services through it.
#pragma once

// Makes the controller the panel windows' host (once; before the panel is made).
void InstallMainPanelHost();
