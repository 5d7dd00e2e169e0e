// CNbResults, the sentence above each search grid that counts its results
// and repeats the filters in force. The words come from BuildResultSentence
// (search/result_sentence.h); this window gathers the state and paints.
#pragma once

#include <wx/string.h>
#include <wx/window.h>

class CPanel;
class wxMouseEvent;
class wxPaintEvent;
class wxEraseEvent;

class CNbResults : public wxWindow {
public:
    explicit CNbResults(CPanel* parent);

    // Builds the sentence from the current list and the filter panels,
    // then lays it out.
    void Update();
    // Fits the sentence into m_Width (10 points, 8 points, or two lines at
    // 8 points) and repaints.
    bool Layout() override;

    int m_Width = 0;
    int m_Height = 27;
    int m_Count = 0;
    wxString m_Sentence;
    wxString m_Line1, m_Line2;
    wxString m_Noun;
    int m_Points = 10;
    // The "How to add an owned video" message opens when the sentence turns
    // to "You don't own any video at all", not again while it stays so.
    bool m_NothingOwnedShown = false;
    int m_NothingOwnedMessages = 0;
    // The sentence of a title or name search panel: it counts in the words
    // of the text search (the search box that decides it comes with the
    // word search).
    bool m_OnTextSearchPanel = false;

private:
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);
    void OnMouseDown(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};
