// What the grids and the search panels reach of the pages above them: the
// movie and person pages as the panels they cover and give back, the showing
// of a movie or person, and the page switches. The pages fill it
// (ConnectSearchPageLinks, pages/page_switch.h) when the main window is made;
// an empty entry does nothing, or gives the default noted.
#pragma once

#include <wx/string.h>

#include <functional>

class CGrid;
class CPanel;

struct PageLinks {
    // The movie page and the person page, null while not made.
    std::function<CPanel*()> m_ItemPage;
    std::function<CPanel*()> m_PersonPage;
    // The page shows the movie (person) row; empty: CurrentMovie
    // (CurrentPerson) alone takes it.
    std::function<void(int movieRow)> m_ShowMovie;
    std::function<void(int personRow)> m_ShowPerson;
    // The page switches of ui's two slots (see pages/page_switch.h).
    std::function<void()> m_RestoreItemPanel;
    std::function<void()> m_RestorePersonPanel;
    std::function<void()> m_FocusItemPanel;
    std::function<void()> m_FocusPersonPanel;
    // The movie page lays its video boxes out again (the cast's grid bar
    // changed its height).
    std::function<void()> m_LayoutMedias;
    // The movie page's title line; empty: "".
    std::function<wxString()> m_TitleLine;
};
extern PageLinks ThePageLinks;

// The two pages as panels (null while unconnected or not made).
CPanel* ItemPage();
CPanel* PersonPage();

// Makes the grid the keyboard's list (CurrentList). The page of the other
// half draws its frame by the kind of list the keyboard drives, so a change
// of kind repaints the two pages' frames.
void MakeKeyboardList(CGrid* grid);
