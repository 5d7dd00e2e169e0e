// What the title-search and name-search panels share: the search box and
// its suggestion list above the result grid, their layout, activation and
// the start of a search. The two panels differ only in the kind they search
// and the half of the main window they take.
#pragma once

#include "search/search_panel_base.h"

class CInput;
class CInputPopdown;

class CStringSearchPanel : public CSearchPanelBase {
public:
    CStringSearchPanel(CFrame* frame, int x, int y, int width, int height, bool listsMovies);
    ~CStringSearchPanel() override;

    // Lays the sentence, box, suggestion list, bar and grid out for the
    // panel's size; full: the grid's selection is cleared and the list laid
    // out anew.
    void Layout(bool full);
    // Brings the panel into its half in place of its filter twin or of the
    // page it covers, and makes its box, list, grid and sentence the active
    // ones.
    void Activate();
    // Starts a search afresh with the typed character ('\n': only shows the
    // panel with the whole list, without suggestions).
    void StartSearch(int c);
    // The box's caret (the panels that hide this one stop it).
    void StopCaretTimer();

    CInput* m_Input = nullptr;
    CInputPopdown* m_Popdown = nullptr;

private:
    bool m_ListsMovies;
};
