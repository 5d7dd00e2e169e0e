// CPanelPersonFilteredSearch, the person filter panel of the right slot: four
// filter combos (rating, age, profession, profession detail), a "Print List"
// button and the grid of the persons that pass. The search itself is plain
// code (search/person_filter.h); the panel reads its combos, runs it and
// binds the grid and the result sentence.
#pragma once

#include "search/person_filter.h"
#include "search/search_panel_base.h"
#include "storage/mk4.h"
#include "ui/combo.h"

#include <map>
#include <vector>

class CButton;
struct SentenceFilter;
class wxCommandEvent;

class CPanelPersonFilteredSearch : public CSearchPanelBase, public CComboOwner {
public:
    CPanelPersonFilteredSearch(CFrame* frame, int x, int y, int width, int height);

    // Shows the panel in the right slot in place of the panel shown there.
    // (Named Activate like its twin: the toolkit's Refresh means a repaint.)
    void Activate();
    // Places the combos, the button, the sentence and the grid for the
    // panel's size; clearSelection leaves the grid with no selection.
    void Layout(bool clearSelection);
    // Runs the search with the combos' values and shows its result (force:
    // filter again; without it the last result is shown again once there is
    // one). Sets LastPersonSearch.
    void Search(bool force);
    // The shown list as the export writes it: the sentence, an empty line,
    // then the names, grouped under rating words for a rated list.
    void BuildPrintText(wxString& out) const;
    // The "Print List" button: the export frame for the person list.
    void OnPrintList();

    // Sets a filter combo (by its ComboKind, 1 to 4) to a value with its
    // text, without searching; value 0 is its "any" entry, and the detail
    // filter at 0 is hidden as well.
    void SetFilter(int comboKind, int value, const wxString& text);
    // A person's rating changed on the person page: with a rating filter
    // set after a person filter search, the candidates are built anew and,
    // when the panel is shown, the search runs again. True when it did
    // either (the page need not redraw the person's cells itself).
    bool PersonRatingChanged();

    // The search's input from the combos, with today's local date.
    PersonFilterValues FilterValues() const;
    // The four filters as the result sentence reads them, by ComboKind.
    void SentenceFilters(std::map<int, SentenceFilter>& filters) const;
    // The boxes that Tab and the track keys cycle through: rating, age,
    // profession and, when shown, the profession detail.
    std::vector<CCombo*> FilterBoxes() const;

    // A filter's list closed with a new value: the search runs.
    void ComboChanged(CCombo& combo) override;

    CCombo* m_RatingCombo = nullptr;     // ComboKind 4
    CCombo* m_AgeCombo = nullptr;        // ComboKind 1
    CCombo* m_ProfessionCombo = nullptr; // ComboKind 2
    CCombo* m_DetailCombo = nullptr;     // ComboKind 3, shown only for a profession with details
    CButton* m_PrintList = nullptr;      // id 10
    PersonFilterSearch m_Filter;
    // The rows bound to the grid when the result is not the whole list.
    c4_View m_FoundRows;

    // Today's local date for the age bands; tests fix it.
    static void (*ms_Today)(int& year, int& month, int& day);

private:
    void OnButton(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
