// CPanelItem, the movie page in the main window's right slot. For now it
// shows the movie's title line on the page background; its header icons,
// picture, video boxes, description and cast grid come with the pages.
#pragma once

#include "ui/panel.h"

class wxPaintEvent;

// The SeriesId of the shown movie (0 for a film).
extern int CurrentSeriesId;

class CPanelItem : public CPanel {
public:
    CPanelItem(CFrame* frame, int x, int y, int width, int height);
    ~CPanelItem() override;

    // Shows the movie row (a row outside MovieTable shows nothing) and makes
    // it CurrentMovie.
    void ShowMovie(int row);
    // Lay the page out again for m_Width x m_Height.
    void LayoutPicture();
    void LayoutMedias();
    // Fills the header again from its row.
    void SetHeaderItem();
    // The header's title line, as the video editor's title takes it.
    const wxString& TitleLine() const { return m_TitleLine; }
    // Whether a pointer hover dimmed the header's icons; lights them again.
    bool HeaderIconsDimmed() const { return false; }
    void LightHeaderIcons() {}
    // Stores the state of the header's rating (what 0), wish/order (2) or
    // loan (4) icon that just changed into the shown movie's record, moves
    // the counters, brings the lists that show the movie up to date and
    // saves the collection (pages/movie_flags_page.cpp).
    void UpdateUserFlags(int what);
    // The "Not loaned anymore ?" confirmation: the loan icon back to "not
    // loaned", the loan ended and stored.
    void EndLoan();

    void Draw(wxDC& dc);

    wxString m_TitleLine;

private:
    void OnPaint(wxPaintEvent& event);

    wxDECLARE_EVENT_TABLE();
};
