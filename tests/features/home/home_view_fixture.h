#pragma once

// The whole root view driven down to the home hub (see AppWindowHarness), with the home's own state at hand.
#include "features/home/home_screen_state.h"
#include "support/app_window_harness.h"

class HomeViewFixture : public AppWindowHarness
{
public:
    using AppWindowHarness::AppWindowHarness;

    HomeScreenState *homeState() const { return item("HomeScreen")->property("homeState").value<HomeScreenState *>(); }
};
