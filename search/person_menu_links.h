// What the pop-up menu asks of the person filter panel: the "Rated" row of
// the "Person Search" menu sets its filters.
#pragma once

// Fills the pop-up menu's person-filter link; start-up calls it once.
void ConnectPersonFilterMenuLinks();
