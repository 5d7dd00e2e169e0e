// The pop-up menu's link into the person filter panel.
#include "search/person_menu_links.h"

#include "search/panel_person_filtered_search.h"
#include "ui/context_menu.h"
#include "ui/globals.h"
#include "search/search_globals.h"

void ConnectPersonFilterMenuLinks()
{
    TheMenuLinks.m_SetPersonFilter = [](int comboKind, int value, const wxString& text) {
        if (PersonFilteredSearchPanel)
            PersonFilteredSearchPanel->SetFilter(comboKind, value, text);
    };
}
