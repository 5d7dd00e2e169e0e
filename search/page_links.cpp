// The searches' seam to the pages.
#include "search/page_links.h"

#include "search/grid.h"
#include "search/search_globals.h"
#include "ui/panel.h"

// Reaches the pages through the functions in ThePageLinks, giving null while they are unconnected.
PageLinks ThePageLinks;

CPanel* ItemPage() { return ThePageLinks.m_ItemPage ? ThePageLinks.m_ItemPage() : nullptr; }
CPanel* PersonPage() { return ThePageLinks.m_PersonPage ? ThePageLinks.m_PersonPage() : nullptr; }

void MakeKeyboardList(CGrid* grid)
{
    const CGrid* old = CurrentList;
    CurrentList = grid;
    // A null list on either side counts as a change. CurrentList is already the new one when the
    // pages repaint.
    const bool kindChanged = !old || !grid || old->m_ListsMovies != grid->m_ListsMovies;
    if (!kindChanged)
        return;
    for (CPanel* page : {ItemPage(), PersonPage()})
        if (page && page->IsShown())
            page->RefreshBorder();
}
