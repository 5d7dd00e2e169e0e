// CInputPopdown, the suggestion list under the search box of the title and
// name searches. It shows the entries of the bound level of its word search
// (search/word_search.h), draws them through the scrolled window's back
// buffer, and chooses the entry clicked; the main window's type-ahead calls
// its ShowSuggestions and Choose.
//
// While the suggestion pass still publishes level-0 entries, the list shows
// the entries there are and draws the others as they arrive, and a typed
// text that only a later entry can match waits for it: a 20 ms timer looks
// at the list and resumes the match (characters typed meanwhile wait in
// order behind it). The wait ends when the entries came or when no more can
// come (the pass ended, was stopped, or a newer search made it stale).
#pragma once

#include "search/search_box_layout.h"
#include "ui/scrolled_window.h"
#include "ui/timer.h"

#include <wx/timer.h>

#include <deque>
#include <functional>

class CInput;
class wxMouseEvent;
class wxPaintEvent;
class wxTimerEvent;

class CInputPopdown : public CScrolledWindow {
public:
    CInputPopdown(wxWindow* panel, CInput* box, bool listsMovies);
    ~CInputPopdown() override;

    bool Show(bool show = true) override;
    void Draw() override;

    // Level 0 for the first typed character.
    void StartSearch(wxUniChar c);
    // No suggestions: the list is emptied and hidden.
    void ClearSuggestions();
    // Selects the first entry from the match start that begins with t and
    // shows it; the ding when none does. While a match waits for the pass,
    // the text waits in order behind it.
    void ShowSuggestions(const wxString& t);
    // Chooses entry n as the next word (the ding when refused).
    void Choose(int n);
    // Backspace or Escape (the type-ahead's search-text editing).
    void TakeBack(bool escape);
    void Layout(bool full);

    // A key the type-ahead passes while a match waits for the pass: run in
    // order once it ended (a character is a further ShowSuggestions).
    // While the steps run, the steps behind the one running are no reason
    // for it to wait: it would queue itself behind them, and they behind it,
    // for ever.
    bool IsWaiting() const { return m_Search.HasPendingMatch() || (!m_Deferred.empty() && !m_RunningDeferred); }
    void Defer(std::function<void()> step) { m_Deferred.push_back(std::move(step)); }
    // Runs the waiting steps in order until one leaves a match waiting for
    // the pass again (the end of a match runs it; tests call it directly).
    void RunDeferred();

    WordSearch& Search() { return m_Search; }
    int Selected() const { return m_Search.m_Selected; }

    CInput* m_Box;
    int m_AvailableWidth = 0;
    int m_TextOffset = 0;
    bool m_ListsMovies;
    PopdownPlan m_Plan;
    // Dings played for refused text and choices (the tests read it).
    int m_Dings = 0;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent&) {}
    void OnWaitTimer(wxTimerEvent& event);

    void Ding();
    void Matched();
    void Apply(MatchResult result);
    void ShowOnGrid(const ChooseResult& result);
    int TextOffsetFor() const;

    WordSearch& m_Search;
    CTimer m_WaitTimer;
    int m_DrawnAvailable = 0; // entries there were when the page was drawn
    std::deque<std::function<void()>> m_Deferred;
    bool m_RunningDeferred = false;

    wxDECLARE_EVENT_TABLE();
};

// The two lists, made by their panels.
extern CInputPopdown* TitleSearchPopdown;
extern CInputPopdown* NameSearchPopdown;

// The ding of the word search (counted for the tests).
extern int SearchDingCount;
