// CHeader, the header at the top of the movie page and of the person page,
// beside the poster or portrait: the title (a movie's title line or a
// person's name) wrapped and centred in the skin's large letters with a
// shadow, one or two attribute lines in small letters, the red "series" tag
// of a series, and the row of action icons below. The page sets the texts,
// then SetItem lays them out (pages/header_logic.h) and places the icons;
// the paint handler draws the texts over the page background.
#pragma once

#include "pages/header_logic.h"
#include "pages/icon.h"

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/window.h>

#include <vector>

class wxDC;
class wxEraseEvent;
class wxMouseEvent;
class wxPaintEvent;

class CHeader : public wxWindow, public CIconOwner {
public:
    // Creates the icons of the form: person rating, IMDb and interviews;
    // movie rating, wish/order, loan, video file, best price, episode guide,
    // IMDb (which never dims) and trailers.
    CHeader(wxWindow* page, bool personForm);

    // The header's icon of that kind, null when the form has none.
    CIcon* Icon(int kind) const;

    // Applies the skin font, wraps the texts for the present size and
    // places the icons; then repaints.
    void SetItem();
    // Places the header on its page; the header copies the page background
    // from its own x on the page.
    void Place(int x, int y, int width, int height);

    // Pointer steps of the header (the icons forward theirs here): entering
    // lights the icons that dim, leaving the header's rectangle dims them.
    void PointerEntered();
    void PointerLeft();
    bool IconsDimmed() const;
    // Dims or lights the icons that dim (not the best price, nor the movie
    // form's IMDb icon); repaints.
    void SetIconsDimmed(bool dimmed);
    void OnIconEnter(CIcon& icon) override { PointerEntered(); }
    void OnIconLeave(CIcon& icon) override { PointerLeft(); }

    void Draw(wxDC& dc);

    bool m_PersonForm;
    bool m_Owned = false;
    wxString m_TitleText;
    wxString m_AttributeText;
    int m_SeriesTagWidth = 0;
    int m_PageX = 0;
    int m_Width = 0;
    int m_Height = 0;
    // The results of the last SetItem.
    HeaderLayout m_Layout;
    std::vector<CIcon*> m_Icons;

private:
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnMouseDown(wxMouseEvent& event);

    wxFont m_TitleFont;
    wxColour m_TextColour;
    wxColour m_ShadowColour;
    std::vector<int> m_LineHeights;

    wxDECLARE_EVENT_TABLE();
};
