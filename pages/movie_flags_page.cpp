// The movie page's storing of its header marks: the rating, the wish or
// order mark and the loan, with every list that shows the movie.
#include "pages/panel_item.h"

#include "app/movie_flags.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/settings.h"
#include "pages/icon.h"
#include "pages/page_common.h"
#include "pages/panel_media.h"
#include "pages/panel_person.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/panel_item_filtered_search.h"
#include "ui/context_menu.h"
#include "ui/globals.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"

namespace {

constexpr int kNoOverride = -3;

// UpdateUserFlags, with the loan's value given when the page has no loan icon.
void StoreMarks(CPanelItem* page, int what, int loanValue)
{
    // An icon the header does not hold keeps the stored state of its mark.
    const int stored = MovieFlagWord(CurrentMovie);
    MovieFlagChange change;
    change.m_What = what;
    change.m_RatingValue = RatingIconValue(stored);
    change.m_MarkValue = MarkIconValue(stored);
    change.m_LoanValue = FlagIsLoaned(stored) ? IconValueLoaned : IconNone;
    if (CIcon* icon = FindIcon(page, IconKindMovieRating))
        change.m_RatingValue = icon->m_Value;
    if (CIcon* icon = FindIcon(page, IconKindMark))
        change.m_MarkValue = icon->m_Value;
    if (CIcon* icon = FindIcon(page, IconKindLoan))
        change.m_LoanValue = icon->m_Value;
    if (loanValue != kNoOverride)
        change.m_LoanValue = loanValue;
    change.m_Borrower = LoanBorrowerText;
    change.m_LoanDate = LoanDateValue;
    const MovieFlagResult result = StoreMovieFlags(CurrentMovie, change);

    // The person page's filmography: re-sorted when it is ordered by the
    // personal rating and the rating changed, else the movie's cells redrawn.
    if (GridShows(FilmographyGrid, CurrentMovie)) {
        if (GridOrder(FilmographyGrid) == SortPersonalRating && result.m_RatingChanged && PersonPanel) {
            PersonPanel->Fill();
            ResetGrid(FilmographyGrid);
        } else {
            FilmographyGrid->RedrawItem(CurrentMovie);
        }
    }

    // The movie filter: searched again when its result may have changed.
    bool rerun = false;
    if (CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel) {
        const int status = panel->m_StatusValue;
        rerun = (result.m_RatingChanged && panel->RatingFilterSet()) ||
                (result.m_LoanChanged && status == StatusLoaned) ||
                (result.m_MarkChanged && (status == StatusWished || status == StatusOrdered ||
                                          status == StatusWishedInStores));
        if (rerun)
            panel->m_Filter.InvalidateCandidates();
        if (rerun && panel->IsShown())
            panel->Search(true);
    }
    if (!rerun && MovieFilterGrid && MovieFilterGrid->m_RowCount > 0)
        MovieFilterGrid->RedrawItem(CurrentMovie);

    // Editors that show a store pack list the movie among its elements.
    c4_View& packEditors = OpenEditorLists[1];
    for (int r = 0; r < packEditors.GetSize(); ++r) {
        auto* editor = dynamic_cast<CPanelMedia*>(wxWindow::FindWindowById(col::WindowId(packEditors[r])));
        if (editor && editor->m_ElementGrid && editor->m_ElementGrid->m_RowCount > 0)
            editor->m_ElementGrid->RedrawItem(CurrentMovie);
    }

    SaveCollection();
}

} // namespace

void CPanelItem::UpdateUserFlags(int what) { StoreMarks(this, what, kNoOverride); }

void CPanelItem::EndLoan()
{
    if (CIcon* loan = FindIcon(this, IconKindLoan)) {
        loan->m_Value = IconNone;
        const bool pointed = loan->IsShownOnScreen() &&
                             wxRect(loan->GetClientSize()).Contains(loan->ScreenToClient(wxGetMousePosition()));
        if (pointed) {
            loan->UpdateToolTip();
        } else {
            loan->m_Hover = IconNone;
            loan->Refresh(false);
        }
    }
    StoreMarks(this, 4, IconNone);
}
