// Brings every display of prices up to date after the prices or the price
// settings changed: the movie page's best price, the filmography grid, the
// movie filter panel's results (its offers built again, a shown panel
// searching again at once), the title search grid and the element grids of
// the open pack editors. Those displays live in
// rooms above the services: the shell fills the hook at start
// (ConnectFrameLinks); unfilled, nothing is refreshed.
#pragma once

#include <functional>

extern std::function<void()> PriceDisplaysRefresher;

inline void RefreshPriceDisplays()
{
    if (PriceDisplaysRefresher)
        PriceDisplaysRefresher();
}
