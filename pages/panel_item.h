// CPanelItem, the movie page in the main window's right slot: the poster,
// the header (title, attribute line, action icons), the "Owned Videos" and
// "Existing Videos" boxes, the description box and the cast grid with its
// control bar. ShowMovie fills it for a movie row; LayoutPicture and
// LayoutMedias place the children for the page's size and contents.
#pragma once

#include "app/collection_state.h"
#include "pages/movie_texts_logic.h"
#include "ui/panel.h"

#include "storage/mk4.h"

class CGridControls;
class CHeader;
class CIcon;
class CItemDescription;
class CItemMedias;
class CPicture;
class wxPaintEvent;

class CPanelItem : public CPanel {
public:
    // A click on the movie page makes the cast the keyboard's list.
    void OnMouseDown(wxMouseEvent& event) override;
    CPanelItem(CFrame* frame, int x, int y, int width, int height);
    ~CPanelItem() override;

    // Shows the movie row (a row beyond the database shows the fallback
    // row, see MovieRowToShow) and makes it CurrentMovie.
    void ShowMovie(int row);
    // Place the poster and the header, then the boxes, the description and
    // the cast grid, for m_Width x m_Height.
    void LayoutPicture();
    void LayoutMedias();
    // Puts the credits of CastRows into the cast grid's rows in the order of
    // its sort box.
    void OrderCast();
    // Fills the header again from its texts.
    void SetHeaderItem();
    // The header's title line, as the video editor's title takes it.
    const wxString& TitleLine() const { return m_TitleLine; }
    // Whether the header's icons are dimmed; lights them again.
    bool HeaderIconsDimmed() const;
    void LightHeaderIcons();
    // Stores the state of the header's rating (what 0), wish/order (2) or
    // loan (4) icon that just changed into the shown movie's record, moves
    // the counters, brings the lists that show the movie up to date and
    // saves the collection (pages/movie_flags_page.cpp).
    void UpdateUserFlags(int what);
    // The "Not loaned anymore ?" confirmation: the loan icon back to "not
    // loaned", the loan ended and stored.
    void EndLoan();

    void Draw(wxDC& dc);

    // The header's icon of that kind.
    CIcon* Icon(int kind) const;

    // Children.
    CHeader* m_Header = nullptr;
    CPicture* m_Poster = nullptr;
    CItemMedias* m_OwnedBox = nullptr;
    CItemMedias* m_ExistingBox = nullptr;
    CItemDescription* m_Description = nullptr;
    CGridControls* m_CastControls = nullptr;

    // The shown movie.
    wxString m_TitleLine;
    int m_Mpaa = 0;
    int m_SilentBw = 0;
    int m_ImdbRating = 0;
    int m_Votes = 0;
    int m_Popularity = 0;
    ImdbTexts m_ImdbTexts;
    // The credits in database order (RowId the person, Profession,
    // ProfessionDetail), and the rows the cast grid shows.
    c4_View m_CastRows;
    c4_View m_CastView;
    int m_CastCount = 0;
    // Results of the last layout.
    int m_BoxHeight = 0;
    int m_BoxWidth = 0;
    int m_PosterWidth = 0;
    int m_DescriptionHeight = 0;
    int m_GridTop = 0;

private:
    void OnPaint(wxPaintEvent& event);
    void ShowCollectionRecord(int movieRow);

    wxDECLARE_EVENT_TABLE();
};
