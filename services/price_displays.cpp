// The hook through which the services' windows refresh the price displays.
#include "services/price_displays.h"

std::function<void()> PriceDisplaysRefresher;
