// CPanelPerson, the person page in the main window's left slot: the
// person's picture beside the header in its person form (the name, the age
// or death sentence, the rating, IMDb and interviews icons), over the
// filmography grid with its bar.
#pragma once

#include "pages/filmography_logic.h"
#include "pages/icon.h"
#include "ui/panel.h"
#include "ui/timer.h"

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

    // The work that the page's first show meets, done ahead. The first
    // show of the person page, by a click on a person of the movie page's
    // cast, costs more than every later one for what it meets the first
    // time: the filmography grid's first drawing, at its fonts, into a
    // buffer of its size, and the person's credits and their movies in the
    // database's file, whose pages are mapped in on their first read.
    //
    // BeginWarmUp (the main window's first paint calls it) lays the hidden
    // page's filmography out once more after a pause, on a timer tick; a
    // page shown by then is left as it is. Once only; the timer goes with
    // the page. The same tick has the display set up what a picture of the
    // main window's size needs, as the first page shown of any kind would
    // (WarmUpPictureUploads), has the grids' fonts learn what drawing
    // their texts from kept glyphs needs (LearnGridTexts) and sets the
    // title search box's fonts and pictures up (WarmUpSearchBox).
    void BeginWarmUp();
    // Begun and not ended; begun and ended; that picture sent; the search
    // box's fonts measured on the window.
    bool WarmingUp() const { return m_WarmUpTimer.IsRunning(); }
    bool WarmedUp() const { return m_WarmedUp; }
    bool PicturesWarmedUp() const { return m_PicturesWarmedUp; }
    bool SearchBoxWarmedUp() const { return m_SearchBoxWarmedUp; }
    // The pointer moved over the cast: on the next timer tick the person
    // under it, when another than the last, has read what showing them
    // reads (a hand rests on a name a moment before the click; reading the
    // cast's every person at start would map their pages whether or not
    // anyone clicks). It reads the tables bound at that moment.
    void CastPointed();
    int ReadAheadPerson() const { return m_ReadAheadPerson; }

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
    void WarmUp();
    void ReadAheadPointedPerson();

    CTimer m_WarmUpTimer;
    bool m_WarmedUp = false;
    bool m_PicturesWarmedUp = false;
    bool m_SearchBoxWarmedUp = false;
    CTimer m_ReadAheadTimer;
    int m_ReadAheadPerson = 0;
    int m_ReadAheadSum = 0; // what was read, kept so that the reads are made

    wxDECLARE_EVENT_TABLE();
};
