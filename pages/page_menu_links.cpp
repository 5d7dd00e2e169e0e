// The pop-up menu's links into the movie and person pages.
#include "pages/page_menu_links.h"

#include "pages/icon.h"
#include "pages/item_medias.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "pages/video_files.h"
#include "search/grid_controls.h"
#include "ui/context_menu.h"
#include "ui/globals.h"
#include "pages/page_globals.h"

// Fills two tables of callbacks through which the menu and the grid bars reach the pages. The
// menu's lambdas look up ItemPanel and PersonPanel when they run, not when they are connected, so
// the links may be filled before the pages exist: until then the page calls do nothing and the two
// queries give 0 and false.
void ConnectPageMenuLinks()
{
    MenuLinks& links = TheMenuLinks;
    links.m_OrderCast = [] {
        if (ItemPanel)
            ItemPanel->OrderCast();
    };
    links.m_FillPersonPage = [] {
        if (PersonPanel)
            PersonPanel->Fill();
    };
    links.m_AssociateVideoFile = [] { AssociateVideoFile(); };
    links.m_PlayVideo = [](const wxString& location, int mediaType) { PlayVideo(location, mediaType); };
    links.m_ExistingVideoEntries = []() -> int {
        if (!ItemPanel || !ItemPanel->m_ExistingBox)
            return 0;
        return static_cast<int>(ItemPanel->m_ExistingBox->m_Lines.size());
    };
    links.m_SingleExistingVideo = [] {
        return ItemPanel && ItemPanel->m_ExistingBox && ItemPanel->m_ExistingBox->m_SingleVideo;
    };
}

void ConnectGridBarIcons()
{
    TheGridBarIconLinks.m_MakeWallIcon = [](wxWindow* bar, int kind) -> wxWindow* { return new CIcon(bar, kind); };
    TheGridBarIconLinks.m_PlaceWallIcon = [](wxWindow* icon, int x, int y) {
        // The link passes a plain wxWindow; null, or a window that is no CIcon, fails the cast and
        // is left unplaced.
        if (CIcon* i = dynamic_cast<CIcon*>(icon))
            i->Place(x, y, 0, 0);
    };
}
