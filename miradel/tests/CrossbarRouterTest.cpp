// The crossbar router over hand-written crossbar filters: routes found
// depth-first through chains, audio and unroutable inputs left out, and
// every crossbar of a route switched from the connector towards the card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/FakeCrossbar.h"
#include "capture/CrossbarRouter.h"

using testcam::CFakeCrossbar;
using testcam::CLinkedPin;

namespace {

// The capture filter's analog input: a pin of a filter that is no crossbar.
struct tagCard {
  tagCard() : filter(new CFakeCrossbar({}, {})), analogIn(filter, PINDIR_INPUT, L"Analog In") {
    filter->HideCrossbar();
  }
  ~tagCard() { filter->Release(); }
  CFakeCrossbar* filter;
  CLinkedPin analogIn;
};

std::vector<std::string> Names(const CCrossbarRouter& router) {
  std::vector<std::string> names;
  long count = 0;
  router.GetRouteCount(&count);
  for (long i = 0; i < count; ++i) {
    char name[64] = {};
    EXPECT_EQ(S_OK, router.GetInputNameByIndex(i, name, sizeof name));
    names.push_back(name);
  }
  return names;
}

// Tuner (its audio on input 3), composite, S-Video and an audio line, to a
// video and an audio output.
CFakeCrossbar* TvCard() {
  return new CFakeCrossbar({{PhysConn_Video_Tuner, 3}, {PhysConn_Video_Composite, -1},
                            {PhysConn_Video_SVideo, -1}, {PhysConn_Audio_Line, 0}},
                           {{PhysConn_Video_VideoDecoder, 1}, {PhysConn_Audio_AudioDecoder, 0}});
}

TEST(CrossbarRouter, OneCrossbarListsItsVideoInputs) {
  tagCard card;
  CFakeCrossbar* crossbar = TvCard();
  CLinkedPin::Link(&card.analogIn, crossbar->OutputPin(0));
  HRESULT result = E_UNEXPECTED;
  {
    CCrossbarRouter router(&card.analogIn, &result);
    EXPECT_EQ(S_OK, result);
    EXPECT_EQ((std::vector<std::string>{"Video Tuner", "Video Composite", "Video SVideo"}), Names(router));
    long type = 0;
    EXPECT_EQ(S_OK, router.GetInputType(1, &type));
    EXPECT_EQ(PhysConn_Video_Composite, type);
    char name[64];
    EXPECT_EQ(E_FAIL, router.GetInputNameByIndex(3, name, sizeof name));
    EXPECT_EQ(E_FAIL, router.SelectInput(3));

    // The tuner brings its audio along; composite has none.
    EXPECT_EQ(S_OK, router.SelectInput(0));
    EXPECT_EQ((std::vector<std::pair<long, long>>{{0, 0}, {1, 3}}), crossbar->Routes());
    EXPECT_EQ(S_OK, router.SelectInput(1));
    EXPECT_EQ(1, crossbar->RoutedTo(0));
    EXPECT_EQ(3u, crossbar->Routes().size());
    EXPECT_EQ(1, router.CurrentIndex());
  }
  CLinkedPin::Link(&card.analogIn, nullptr);
  crossbar->OutputPin(0)->SetPeer(nullptr);
  // The router gave back every reference it took.
  EXPECT_EQ(0u, crossbar->Release());
}

TEST(CrossbarRouter, ChainsAreListedDepthFirstAndSwitchedFromTheConnector) {
  tagCard card;
  CFakeCrossbar* downstream = TvCard();  // next to the card; its input 1 comes from upstream
  CFakeCrossbar* upstream = new CFakeCrossbar({{PhysConn_Video_Composite, -1}, {PhysConn_Video_SVideo, -1}},
                                         {{PhysConn_Video_VideoDecoder, -1}});
  CLinkedPin::Link(&card.analogIn, downstream->OutputPin(0));
  CLinkedPin::Link(downstream->InputPin(1), upstream->OutputPin(0));
  {
    HRESULT result;
    CCrossbarRouter router(&card.analogIn, &result);
    EXPECT_EQ(S_OK, result);
    EXPECT_EQ((std::vector<std::string>{"Video Tuner", "Video Composite", "Video SVideo", "Video SVideo"}),
              Names(router));
    EXPECT_EQ(S_OK, router.SelectInput(2));
    EXPECT_EQ((std::vector<std::pair<long, long>>{{0, 1}}), upstream->Routes());
    EXPECT_EQ((std::vector<std::pair<long, long>>{{0, 1}}), downstream->Routes());
    EXPECT_EQ(S_OK, router.SelectInput(3));
    EXPECT_EQ(2, downstream->RoutedTo(0));
  }
  downstream->Release();
  upstream->Release();
}

TEST(CrossbarRouter, InputsThatCannotReachTheCardAreNoRoutes) {
  tagCard card;
  CFakeCrossbar* crossbar = TvCard();
  crossbar->Block(0, 2);
  CLinkedPin::Link(&card.analogIn, crossbar->OutputPin(0));
  {
    HRESULT result;
    CCrossbarRouter router(&card.analogIn, &result);
    EXPECT_EQ((std::vector<std::string>{"Video Tuner", "Video Composite"}), Names(router));
  }
  crossbar->Release();
}

TEST(CrossbarRouter, NoCrossbarMeansNoInputs) {
  tagCard card;
  HRESULT result = S_OK;
  long count = -1;
  {
    CCrossbarRouter router(&card.analogIn, &result);  // not connected
    EXPECT_EQ(E_FAIL, result);
    router.GetRouteCount(&count);
    EXPECT_EQ(0, count);
  }
  tagCard other;  // connected to a filter that is no crossbar
  CLinkedPin::Link(&card.analogIn, &other.analogIn);
  CCrossbarRouter router(&card.analogIn, &result);
  EXPECT_EQ(E_FAIL, result);
}

TEST(CrossbarRouter, ConnectorNames) {
  const std::pair<long, const char*> names[] = {
      {1, "Video Tuner"},   {2, "Video Composite"}, {3, "Video SVideo"},   {13, "Video Encoder"},
      {4096, "Audio Tuner"}, {4105, "Audio Decoder"}, {14, "Unknown"},      {0, "Unknown"}};
  for (const auto& n : names) EXPECT_STREQ(n.second, CCrossbarRouter::ConnectorName(n.first)) << n.first;
}

}  // namespace
