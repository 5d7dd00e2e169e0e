// CPanelPrintResults, the export panel of a result list, and the list texts
// it writes.
#include "search/panel_print_results.h"

#include "ui/bitmaps.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/startup.h"
#include "platform/platform.h"
#include "search/grid.h"
#include "search/nb_results.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_person_filtered_search.h"
#include "search/print_text.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/combo.h"
#include "ui/frame.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"
#include "ui/message_panel.h"
#include "search/search_globals.h"

#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/utils.h>

#include <climits>
#include <functional>
#include <unordered_set>
#include <vector>

namespace {

// Lets the user export a result list as a text file or as notes. OpenPrintResults opens the frame
// for a list kind, and the panel collects the file name and format. On OK, Print has PrintListText
// build the text, from the person panel or from the movie grid, passes it to ExportListText and
// opens the result. The text is built at that moment, so it follows the grid's rows as they stand
// then, not as they were when the frame opened.
constexpr int kPanelHeight = 120;
// The file-name box's width, and the room right of it.
constexpr int kFileNameWidth = 100;
constexpr int kRightMargin = 10;

// The caller supplies the measuring function because the constructor measures through the window,
// while Draw measures through the device context it paints on.
wxString ExportFolderText(int width, const std::function<int(const wxString&)>& measure)
{
    return ExportFolderCaption(GetDir(FolderKind::Export).GetString(), wxGetHomeDir(), width, measure);
}

} // namespace

CFrame* OpenPrintResults(int listKind)
{
    CFrame* frame = new CFrame(MainFrame.load(), "Choose file name and type", FramePrintResults, listKind, 0, 0);
    frame->Show();
    return frame;
}

wxString MovieFilterListText()
{
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    CGrid* grid = MovieFilterGrid;
    // Without a panel or grid there is no list, and the text is empty.
    if (!panel || !grid)
        return wxString();
    const wxString sentence = panel->m_Sentence ? panel->m_Sentence->m_Sentence : wxString();
    const int count = grid->AvailableRows();
    if (grid->m_VideosMode) {
        // Offer rows: the movie of each offer once, where its first offer
        // runs (a movie's single videos and packs are groups of their own,
        // not always side by side).
        std::vector<int> movies;
        movies.reserve(static_cast<size_t>(count));
        std::unordered_set<int> listed;
        for (int i = 0; i < count; ++i) {
            const int movie = grid->ItemAt(i);
            // insert reports true only for an id not met before, so offers of movies 5, 5, 9, 5
            // list 5 and then 9. Rows without a positive movie id are skipped.
            if (movie > 0 && listed.insert(movie).second)
                movies.push_back(movie);
        }
        return BuildMovieListText(
            sentence, static_cast<int>(movies.size()),
            [&movies](int i) { return ReadPrintMovie(movies[static_cast<size_t>(i)]); }, PrintGrouping::Plain);
    }
    // The grouping follows the list code and value kept by the last filter search, not the combos'
    // present values.
    const PrintGrouping grouping = MovieListGrouping(panel->m_Filter.m_ListCode, panel->m_Filter.m_ListValue);
    return BuildMovieListText(sentence, count, [grid](int i) { return ReadPrintMovie(grid->RowIdAt(i)); },
                              grouping);
}

// Each kind other than PrintPersonList gives the movie list.
wxString PrintListText(int listKind)
{
    if (listKind == PrintPersonList) {
        wxString out;
        if (PersonFilteredSearchPanel)
            PersonFilteredSearchPanel->BuildPrintText(out);
        return out;
    }
    return MovieFilterListText();
}

// ---- The panel ------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(CPanelPrintResults, CPanel)
    EVT_PAINT(CPanelPrintResults::OnPaint)
    EVT_BUTTON(wxID_ANY, CPanelPrintResults::OnButton)
    EVT_CHECKBOX(wxID_ANY, CPanelPrintResults::OnCheckBox)
wxEND_EVENT_TABLE()

CPanelPrintResults::CPanelPrintResults(CFrame* frame, int listKind)
    : CPanel(frame, 0, 0, 0, 0), m_ListKind(listKind)
{
    SetFont(ProgramFont(10));
    // The panel is as wide as the whole folder's name needs, within bounds.
    const auto measure = [this](const wxString& s) { return GetTextExtent(s).GetWidth(); };
    // INT_MAX asks for the caption at unlimited width. The name box is placed from that
    // measurement and the panel's width follows from the box: at x = 200 the panel is 200 + 100 +
    // 10 = 310 wide.
    m_FileNameX = ExportNameBoxX(measure(ExportFolderText(INT_MAX, measure)));
    m_Width = m_FileNameX + kFileNameWidth + kRightMargin;
    m_Height = kPanelHeight;
    FitFrameCentred();

    m_FileName = new CCombo(this, ComboFreeText, ExportFileName, m_FileNameX, 20, kFileNameWidth);
    m_FileName->m_Highlighted = true; // the white look of a box being typed into
    m_TxtBox = new CCheckBox(this, 0, wxPoint(64, 54), true);
    m_NotesBox = new CCheckBox(this, 1, wxPoint(184, 54));
    m_Ok = new CButton(this, ButtonConfirm, "OK", true);
    // The buttons stand 10 pixels apart around the middle. In a panel 310 wide, OK ends at 150 and
    // Cancel starts at 160.
    m_Ok->Move(m_Width / 2 - m_Ok->m_Width - 5, m_Height - 30);
    m_Cancel = new CButton(this, ButtonCancel, "Cancel", false);
    m_Cancel->Move(m_Width / 2 + 5, m_Height - 30);
    // The name box blinks its caret from the start; the frame's keys edit it.
    m_FileName->StartEdit();
}

// The bold look of OK is itself the record of which button Enter will press; no other field holds
// it.
bool CPanelPrintResults::OkHighlighted() const { return m_Ok->m_Bold; }

bool CPanelPrintResults::TextFileChosen() const { return m_TxtBox->GetValue(); }

// Sets both buttons together so that exactly one is bold.
void CPanelPrintResults::SetHighlight(bool ok)
{
    m_Ok->m_Bold = ok;
    m_Cancel->m_Bold = !ok;
    m_Ok->Redraw();
    m_Cancel->Redraw();
}

void CPanelPrintResults::OnChar(int keyCode)
{
    // Tab moves the highlight, Enter presses the highlighted button and Escape cancels. Any other
    // key goes to the name box, whichever button is highlighted.
    switch (keyCode) {
    case 9: SetHighlight(!OkHighlighted()); break;
    case 13:
        if (OkHighlighted())
            Print();
        else
            Cancel();
        break;
    case 27: Cancel(); break;
    default: m_FileName->OnChar(static_cast<unsigned>(keyCode)); break;
    }
}

// Makes the two boxes act as a pair: the one not clicked takes the opposite of the clicked one's
// value. Unticking the text box therefore ticks the notes box, and one format is always chosen
// after a click.
void CPanelPrintResults::CheckBoxClicked(int id)
{
    if (id == 0)
        m_NotesBox->SetValue(!m_TxtBox->GetValue());
    else
        m_TxtBox->SetValue(!m_NotesBox->GetValue());
}

void CPanelPrintResults::CloseFrame()
{
    // Close(false) lets a close handler refuse, unlike a forced close.
    if (m_Frame)
        m_Frame->Close(false);
}

void CPanelPrintResults::Cancel() { CloseFrame(); }

void CPanelPrintResults::Print()
{
    // The name stays remembered even when the write fails.
    const wxString name = m_FileName->m_Text;
    ExportFileName = name;
    wxString settingsMessage;
    // A failure here does not stop the export; its message is kept until the frame has been
    // closed.
    WriteTextSetting("print", name, &settingsMessage);

    const ExportKind kind = TextFileChosen() ? ExportKind::TextFile : ExportKind::Notes;
    // The format and list kind are read from the panel while its frame is still open. After
    // CloseFrame, Print works only with its local variables.
    const wxString text = PrintListText(m_ListKind);
    const ExportOutcome outcome = ExportListText(GetDir(FolderKind::Export).GetString(), name, text, kind);
    // The frame goes first, so that a message is not disabled behind it.
    CloseFrame();
    if (!outcome.m_Written) {
        ShowMessageLines("The list could not be exported", outcome.m_Error);
        return;
    }
    // Reached only when the list was written, so there is something to open.
    Platform().OpenPath(outcome.m_Open);
    if (!settingsMessage.empty())
        ShowMessageLines("The settings could not be saved", settingsMessage);
}

// ---- Events and painting ----------------------------------------------------------

void CPanelPrintResults::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == ButtonConfirm)
        Print();
    else if (event.GetId() == ButtonCancel)
        Cancel();
}

void CPanelPrintResults::OnCheckBox(wxCommandEvent& event) { CheckBoxClicked(event.GetId()); }

void CPanelPrintResults::Draw(wxDC& dc)
{
    TileBackground(dc, BackgroundTile, m_Width, m_Height);
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The texts keep the baseline Tahoma gave them (see TextTopShift).
    const int shift = TextTopShift(dc);
    // The caption starts at x = 10 and may be m_FileNameX - 15 wide, so it ends at least 5 pixels
    // before the name box, and a long folder name is fitted to that room.
    dc.DrawText(ExportFolderText(m_FileNameX - 15, [&dc](const wxString& s) { return dc.GetTextExtent(s).GetWidth(); }),
                10, 22 + shift);
    dc.DrawText("txt file", 87, 52 + shift);
    dc.DrawText("iPod notes", 204, 52 + shift);
}

void CPanelPrintResults::OnPaint(wxPaintEvent&)
{
    // A paint handler must create a wxPaintDC, or the window may go on being asked to repaint.
    wxPaintDC dc(this);
    Draw(dc);
}
