// Every display of prices brought up to date (see services/price_displays.h).
#pragma once

void RefreshAllPriceDisplays();
// Fills the services' hook with RefreshAllPriceDisplays.
void ConnectPriceDisplays();
