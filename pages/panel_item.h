// CPanelItem, the movie page in the main window's right slot: the poster,
// the header (title, attribute line, action icons), the "Owned Videos" and
// "Existing Videos" boxes, the description box and the cast grid with its
// control bar. ShowMovie fills it for a movie row; LayoutPicture and
// LayoutMedias place the children for the page's size and contents.
#pragma once

#include "pages/movie_texts_logic.h"
#include "ui/panel.h"

#include "storage/mk4.h"

class CGridControls;
class CHeader;
class CItemDescription;
class CItemMedias;
class CPicture;
class wxPaintEvent;

// The SeriesId of the shown movie (0 for a film).
extern int CurrentSeriesId;

// The values the header's action icons show for the movie (the icons'
// m_Value): rating -1 none or 0 "awful" to 6 "excellent"; wish/order -1
// none, 0 wished, 1 ordered; loan -2 impossible (not owned), -1 not loaned,
// 0 loaned; video file -1 none, 0 a file to play.
struct MovieIconValues {
    int m_Rating = -1;
    int m_WishOrder = -1;
    int m_Loan = -2;
    int m_VideoFile = -1;
};

class CPanelItem : public CPanel {
public:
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
    // The "Not loaned anymore ?" confirmation: clears the loan and stores it.
    void EndLoan() {}

    void Draw(wxDC& dc);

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
    wxString m_BestPriceText;
    wxString m_BestPricePackText;
    MovieIconValues m_IconValues;
    wxString m_LoanBorrowerText;
    int m_LoanDateValue = 0;
    wxString m_LoanDateText;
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
