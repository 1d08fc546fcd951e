// The controller as the main panel's host: the panel and its friend list
// page reach the controller's services through it.
#pragma once

#include <memory>

class CCoreBridge;
class IMainPanelHost;

// A host that forwards to the controller; the controller outlives it.
std::unique_ptr<IMainPanelHost> MakeMainPanelHost(CCoreBridge& bridge);
