// Routes of an analog capture card: every way from a physical video
// connector through the chain of crossbar filters to the capture filter's
// analog video input, listed as the card's inputs and switched as a whole.
// Windows only.
#pragma once

#include <vector>

#include "DirectShow.h"

class CCrossbarRouter {
 public:
  // One crossbar of a route.
  struct tagRouteStep {
    long videoIn, videoOut;  // crossbar pin indices to connect for video
    long audioIn, audioOut;  // the related audio pins; -1 when none
    IAMCrossbar* crossbar;   // the route holds one reference
    long inputType, outputType;
    long depth;              // 0 next to the capture filter
  };
  // Steps from the crossbar nearest the connector to the one next to the
  // capture filter.
  typedef std::vector<tagRouteStep> tagRoute;

  // Builds the routes ending at startPin; *result is E_FAIL when the pin is
  // not connected to a crossbar (the card then has no inputs).
  CCrossbarRouter(IPin* startPin, HRESULT* result);
  virtual ~CCrossbarRouter();
  CCrossbarRouter(const CCrossbarRouter&) = delete;
  CCrossbarRouter& operator=(const CCrossbarRouter&) = delete;

  HRESULT GetRouteCount(long* count) const;
  HRESULT GetInputType(long index, long* type) const;
  HRESULT GetInputNameByIndex(long index, char* buffer, int size) const;
  // Switches every crossbar of the route, the one nearest the connector
  // first; the result of the last video routing.
  HRESULT SelectInput(long index);
  long CurrentIndex() const { return m_current; }

  // The name of a physical connector type ("Unknown" for any other value).
  static const char* ConnectorName(long physicalType);

 private:
  HRESULT BuildRoutes(IPin* inputPin, std::vector<tagRouteStep>& chain, long depth);
  void SaveRoute(const std::vector<tagRouteStep>& chain);

  std::vector<tagRoute> m_routes;  // "RoutingList"
  long m_current = -1;
};
