// CItemMedias, one of the two video boxes under the movie page's header:
// "Owned Videos" lists the media types of the user's videos and packs of the
// shown movie, "Existing Videos" those known in stores. Each line shows a
// badge or the type's name, the count and a pack note; the owned box has an
// "ADD" button. A click opens the pop-up menu of the box's videos (or, with
// one video, that video at once). The lines are plain (pages/medias_logic.h).
#pragma once

#include "pages/medias_logic.h"

#include <wx/font.h>
#include <wx/window.h>

#include <string>
#include <vector>

class wxEraseEvent;
class wxMouseEvent;
class wxPaintEvent;
class wxDC;

class CItemMedias : public wxWindow {
public:
    CItemMedias(wxWindow* parent, bool ownedForm);

    // Builds the lines from the two summaries (CountPairs texts). The owned
    // box first checks a non-empty summary against the owned videos and
    // packs of CurrentMovieRecord, and stores and saves a corrected one; the
    // existing box leaves out the hidden media types ("filter").
    void SetItem(std::string videos, std::string packs);

    // Mouse steps (the event handlers forward to them; the tests call them).
    void PointerEntered();
    void PointerLeft();
    void ButtonDown();
    void PointerMoved(int x, int y);
    // What the button's release does, for the tests: 0 nothing (not
    // hovered), 1 the add menu, 2 a new video, 3 the box's menu, 4 the one
    // video at once.
    int ButtonUp(int screenX, int screenY);

    void Draw(wxDC& dc);

    bool m_Owned;
    bool m_Pressed = false;
    bool m_OverAdd = false;
    bool m_Hovered = false;
    int m_BoxWidth = 0;
    int m_BoxHeight = 0;
    int m_TitleWidth = 0;
    int m_BadgeShift = 0;
    bool m_SingleVideo = false;
    wxString m_Title;
    std::vector<MediaLine> m_Lines;
    // The page's other box (the owned box's "ADD" looks at the existing one).
    CItemMedias* m_Other = nullptr;

    static const char* const OwnedTitle;
    static const char* const ExistingTitle;

private:
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnDown(wxMouseEvent& event);
    void OnUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void DrawLine(wxDC& dc, const MediaLine& line, int y);

    wxFont m_Font;

    wxDECLARE_EVENT_TABLE();
};

// The true count of the movie's store videos of that media-type row, for a
// summary whose stored count is saturated (the stored count otherwise).
int StoreVideoCount(int movieRow, int key, int stored);
