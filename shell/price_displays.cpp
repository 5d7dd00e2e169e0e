// Refreshing the price displays, for the services' windows.
#include "shell/price_displays.h"

#include "services/price_displays.h"

#include "app/schema.h"
#include "app/settings.h"
#include "pages/panel_item.h"
#include "pages/panel_media.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "pages/page_globals.h"
#include "search/search_globals.h"
#include "ui/globals.h"

void RefreshAllPriceDisplays()
{
    if (ItemPanel)
        ItemPanel->ShowMovie(CurrentMovie);
    if (FilmographyGrid) {
        FilmographyGrid->m_ShowPriceSignal = ShowPriceInFilmography;
        if (FilmographyGrid->AvailableRows() > 0)
            FilmographyGrid->RedrawAll();
    }
    if (TitleSearchGrid) {
        TitleSearchGrid->m_ShowPriceSignal = ShowPriceInResults;
        if (TitleSearchGrid->AvailableRows() > 0)
            TitleSearchGrid->RedrawAll();
    }
    // The element grids of the open pack editors, of store packs (list 1)
    // and of owned packs (list 3).
    for (int list : {1, 3}) {
        c4_View& editors = OpenEditorLists[list];
        for (int r = 0; r < editors.GetSize(); ++r) {
            auto* editor = dynamic_cast<CPanelMedia*>(wxWindow::FindWindowById(col::WindowId(editors[r])));
            if (!editor || !editor->m_ElementGrid)
                continue;
            editor->m_ElementGrid->m_ShowPriceSignal = ShowPriceInPacks;
            if (editor->m_ElementGrid->AvailableRows() > 0)
                editor->m_ElementGrid->RedrawAll();
        }
    }
    if (MovieFilterGrid)
        MovieFilterGrid->m_ShowPriceSignal = ShowPriceInResults;
    if (ItemFilteredSearchPanel) {
        // The offers list leaves out the hidden media types and reads the
        // prices: the next search builds it again.
        ItemFilteredSearchPanel->m_Filter.InvalidateOffers();
        ItemFilteredSearchPanel->m_Filter.InvalidateCandidates();
        if (ItemFilteredSearchPanel->IsShown()) {
            ItemFilteredSearchPanel->Search(true);
            return;
        }
    }
    if (MovieFilterGrid && MovieFilterGrid->AvailableRows() > 0)
        MovieFilterGrid->RedrawAll();
}

void ConnectPriceDisplays() { PriceDisplaysRefresher = RefreshAllPriceDisplays; }
