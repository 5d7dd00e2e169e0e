// CPanelPerson, the person page in the main window's left slot: the
// person's picture beside the header in its person form (the name, the age
// or death sentence, the rating, IMDb and interviews icons), over the
// filmography grid with its bar.
#pragma once

#include "pages/filmography_logic.h"
#include "pages/icon.h"
#include "ui/panel.h"

#include "storage/mk4.h"

#include <wx/timer.h>

#include <vector>

class CGridControls;
class CHeader;
class CPicture;
class wxPaintEvent;

// The row shown instead of a remembered person row beyond the database.
constexpr int kDefaultPersonRow = 453;
// A person row that exists: the row itself, else 453, else 1 (0 when the
// database holds no person).
int ValidPersonRow(int row, int personRows);

class CPanelPerson : public CPanel {
public:
    // A click on the person page makes the filmography the keyboard's list.
    void OnMouseDown(wxMouseEvent& event) override;
    CPanelPerson(CFrame* frame, int x, int y, int width, int height);
    ~CPanelPerson() override;

    // Shows the person row (see ValidPersonRow) and makes it CurrentPerson.
    void ShowPerson(int row);
    // Places the picture and the header beside it, and fills the header.
    void UpdateLayout();
    // Places the grid and its bar (only when the filmography has rows).
    void LayoutGrid();
    // Wraps the header's texts again (after a skin change).
    void SetHeaderItem();
    // Orders the shown person's credits into the filmography grid by the
    // order of its sort box.
    void Fill();
    // Stores the person rating icon's value (after a click on it), moves
    // the counter, follows in the cast and person filter grids and saves.
    void UpdatePersonRating();
    // False until a person was shown.
    bool HasTitle() const { return !m_TitleLine.empty(); }
    // Whether the pointer's leaving dimmed the header's icons; lights them;
    // dims them.
    bool HeaderIconsDimmed() const;
    void LightHeaderIcons();
    void DimHeaderIcons();

    void Draw(wxDC& dc);

    // The warm-up of the page before its first show. The first show of the
    // person page, by a click on a person of the movie page's cast, costs
    // more than every later one for what it meets the first time: the
    // cast persons' credits and their movies in the database's file (its
    // pages are mapped in on their first read), and the filmography grid's
    // first drawing, at its fonts, into a buffer of its size. BeginWarmUp
    // does that work ahead, once: after a pause, in short steps on timer
    // ticks (input is served between them), it reads for each person of
    // the cast what a click on them reads, then lays the hidden page's
    // filmography out once more. It changes nothing that is shown or
    // remembered, it ends at once when the page is shown, and its timer
    // goes with the page. Each step reads the tables bound at that moment,
    // within their sizes: a database replaced meanwhile is read as it is.
    void BeginWarmUp();
    // Begun and not ended; begun and ended.
    bool WarmingUp() const { return m_WarmUpTimer.IsRunning(); }
    bool WarmedUp() const { return m_WarmUpStep >= 0 && !m_WarmUpTimer.IsRunning(); }

    // The person's name and the age or death sentence, as the header shows
    // them.
    wxString m_TitleLine;
    wxString m_Subtitle;
    CHeader* m_Header = nullptr;
    CPicture* m_Picture = nullptr;
    int m_PictureWidth = 0;
    // The header's icons.
    CIcon* m_RatingIcon = nullptr;
    CIcon* m_ImdbIcon = nullptr;
    CIcon* m_InterviewsIcon = nullptr;
    CGridControls* m_Controls = nullptr;
    // The shown person's credits in database order, and the grid's rows in
    // the chosen order (RowId = the movie, Profession, ProfessionDetail).
    std::vector<FilmographyCredit> m_FilmographyRows;
    c4_View m_FilmographyView;
    int m_FilmographyCount = 0;

private:
    void OnPaint(wxPaintEvent& event);
    void WarmUpStep();

    wxTimer m_WarmUpTimer;
    int m_WarmUpStep = -1; // -1 before BeginWarmUp
    int m_WarmUpRead = 0;  // what the steps read, kept so that the reads are made

    wxDECLARE_EVENT_TABLE();
};
