// CNbResults: the result-count sentence window.
#include "search/nb_results.h"

#include "app/collection.h"
#include "app/records.h"
#include "app/schema.h"
#include "search/grid.h"
#include "search/input.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_person_filtered_search.h"
#include "search/result_sentence.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"
#include "ui/message_panel.h"
#include "ui/panel.h"
#include "search/search_globals.h"

#include <wx/bitmap.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/font.h>

#include <algorithm>

// Gathers what the search shows into a SentenceInput, has BuildResultSentence word it, and paints
// the sentence fitted to the window. Update does the gathering, keeps count, noun and text, and
// ends in Layout, which picks the font size and line breaks that OnPaint draws from. A new width
// therefore needs Layout alone, while new results or filters need Update, called once the grid has
// its rows.
wxBEGIN_EVENT_TABLE(CNbResults, wxWindow)
    EVT_ERASE_BACKGROUND(CNbResults::OnEraseBackground)
    EVT_PAINT(CNbResults::OnPaint)
    EVT_LEFT_DOWN(CNbResults::OnMouseDown)
    EVT_RIGHT_DOWN(CNbResults::OnMouseDown)
wxEND_EVENT_TABLE()

namespace {

wxFont SentenceFont(int points)
{
    return AtLayoutSize(wxFont(wxFontInfo(points).Family(wxFONTFAMILY_SWISS).FaceName("Tahoma").Bold()));
}

// Stops at the first movie with a video or pack link, so the full scan is paid by a collection
// that owns nothing. Row 0 is not looked at, and a count of 1 gives false.
bool CollectionOwnsAnything()
{
    for (int r = 1; r < CollectionMovieCount; ++r) {
        c4_RowRef rec = MovieRecord(r);
        if (col::FirstVideo(rec) != 0 || col::FirstPackLink(rec) != 0)
            return true;
    }
    return false;
}

} // namespace

CNbResults::CNbResults(CPanel* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel")
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(SentenceFont(10));
}

void CNbResults::Update()
{
    // The grid of the sentence's own panel, even while another list holds
    // the keyboard.
    const CSearchPanelBase* owner = dynamic_cast<const CSearchPanelBase*>(GetParent());
    const CGrid* list = owner ? owner->m_Grid : CurrentList;
    SentenceInput in;
    in.m_TextSearch = ActiveSearchInput != nullptr || m_OnTextSearchPanel;
    in.m_ChosenWords = ActiveSearchInput && !ActiveSearchInput->m_Chosen.empty();
    if (list) {
        in.m_ListsMovies = list->m_ListsMovies;
        in.m_VideosMode = list->m_VideosMode;
        in.m_RowCount = list->m_RowCount;
    }
    // The movie filters are gathered whichever panel owns the sentence; the person filters below
    // go into the person panel's own sentence alone.
    if (CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel) {
        in.m_VideoCount = panel->m_VideoCount;
        in.m_MovieFilters = panel->SentenceFilters();
    }
    if (CPanelPersonFilteredSearch* panel = PersonFilteredSearchPanel; panel && GetParent() == panel)
        panel->SentenceFilters(in.m_PersonFilters);
    in.m_CollectionOwnsAnything = CollectionOwnsAnything;
    ResultSentence s = BuildResultSentence(in);
    m_Count = s.m_Count;
    m_Noun = s.m_Noun;
    m_Sentence = s.m_Sentence;
    // The flag is set even when the main window is missing or hidden; the message is then skipped
    // until the sentence has changed to something else and back.
    if (s.m_NothingOwned && !m_NothingOwnedShown) {
        m_NothingOwnedShown = true;
        CFrameMainBase* main = MainFrame.load();
        if (main && main->IsShown()) {
            ++m_NothingOwnedMessages;
            ShowMessage("How to add an owned video", 12);
        }
    } else if (!s.m_NothingOwned) {
        m_NothingOwnedShown = false;
    }
    Layout();
}

bool CNbResults::Layout()
{
    wxClientDC dc(this);
    // Measures with the same SentenceFont that OnPaint draws with; another font here would let the
    // chosen lines overrun m_Width.
    auto measure = [&dc](int points) {
        return [&dc, points](const wxString& text) {
            dc.SetFont(SentenceFont(points));
            return dc.GetTextExtent(text).GetWidth();
        };
    };
    SentenceLines l = FitSentence(m_Sentence, m_Width, measure(10), measure(8));
    m_Points = l.m_Points;
    m_Line1 = l.m_Line1;
    m_Line2 = l.m_Line2;
    SetFont(SentenceFont(m_Points));
    Refresh(false);
    return true;
}

void CNbResults::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const int w = std::max(1, m_Width), h = std::max(1, m_Height);
    // The search background under the sentence, where the window lies on it.
    if (SearchPanelBackground.IsOk() && SearchPanelBackground.GetWidth() >= 10 + w &&
        SearchPanelBackground.GetHeight() >= 5 + h) {
        // The picture is shifted by (-10, -5), which is why the size test adds 10 and 5: at the
        // default height of 27 it must be at least 32 high.
        SearchPanelBackground.Paint(dc, wxRect(0, 0, w, h), wxPoint(-10, -5));
    } else {
        dc.SetBackground(wxBrush(wxColour(240, 240, 240)));
        dc.Clear();
    }
    dc.SetFont(SentenceFont(m_Points));
    dc.SetTextForeground(wxColour(47, 34, 136));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The lines keep the baseline Tahoma gave them (see TextTopShift).
    const int shift = TextTopShift(dc);
    // A single line starts at y 4; two 8-point lines start at 0 and 11 to share the same height.
    if (m_Points == 10 || m_Line2.empty()) {
        dc.DrawText(m_Line1, 4, 4 + shift);
    } else {
        dc.DrawText(m_Line1, 4, shift);
        dc.DrawText(m_Line2, 4, 11 + shift);
    }
}

void CNbResults::OnMouseDown(wxMouseEvent&)
{
    EndActiveComboEdit();
}
