// CGridControls, the strip under (or above) a result grid with its sort box,
// the minus and plus buttons of thumbnail size, columns and style, and their
// labels; COrderedBy, the sort box of three of the bars. The layout and the
// commands are plain (search/grid_controls_layout.h); this paints and
// forwards.
#pragma once

#include "search/grid_controls_layout.h"

#include <wx/window.h>

#include <functional>

class CButton;
class CGrid;
class CPanel;
class wxCommandEvent;
class wxEraseEvent;
class wxMouseEvent;
class wxPaintEvent;

// SortOrder codes a sort box shows.
enum SortOrder { SortTitle = 0, SortYear = 1, SortName = 2, SortProfession = 5, SortPopularity = 8,
                 SortImdbRating = 9, SortPersonalRating = 10 };
wxString SortOrderLabel(int order);

class CGridControls;

// The bar's picture-wall icon is a page action icon (CIcon, which the pages
// own): the pages make it and place it for the bar through these, filled
// once at start before the panels are made. A bar made without them has no
// icon. The bar itself hears the icon's clicks and runs the export.
struct GridBarIconLinks {
    // A new icon of the kind (the bar's kind) on the bar, 23 x 24, with its
    // tool tip.
    std::function<wxWindow*(wxWindow* bar, int kind)> m_MakeWallIcon;
    // Moves the icon to (x, y) on the bar, where it copies the bar's
    // background from.
    std::function<void(wxWindow* icon, int x, int y)> m_PlaceWallIcon;
};
extern GridBarIconLinks TheGridBarIconLinks;

// The sort box: its order comes from "order1", "order2" or "order3" (the
// cast, filmography and movie filter bars); hovering it opens the sort menu.
class COrderedBy : public wxWindow {
public:
    COrderedBy(CGridControls* bar, int kind);

    // Makes the order current, repaints and stores it under the box's key.
    void SetOrder(int order);
    // The label from the order; a code without a label keeps the old one.
    void UpdateLabel();

    int m_Kind;
    int m_SortOrder = 0;
    wxString m_Label;

private:
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};

class CGridControls : public wxWindow {
public:
    // withOrderBox: the bar has a sort box (the cast, filmography and movie
    // filter bars); onSearchPanel: it lies on a search panel's background.
    CGridControls(CPanel* owner, CGrid* grid, int kind, int width, bool withOrderBox, bool onSearchPanel);

    void Layout(int width);

    CGrid* m_Grid;
    int m_Kind;
    COrderedBy* m_OrderBox = nullptr;
    bool m_OnSearchPanel = false;
    CButton* m_Buttons[6] = {}; // 210, 104, 211, 105, 212, 106
    wxWindow* m_WallIcon = nullptr; // none without TheGridBarIconLinks
    GridLabelWidths m_LabelWidths;
    GridControlsLayout m_Layout;
    int m_Width = 0;
    int m_Gap = 0;
    int m_Compaction = 0;

    CButton* Button(int id) const;
    // "   Title", "   Name", "   Price" or nothing after the first label.
    wxString OrderSuffix() const;

    // The grid the bar's picture wall shows: the bar's own grid for the cast
    // and the filmography; for the movie and the person searches the filter
    // panel's grid, also from the title and name search bars (a typed
    // search's few rows make no wall of their own).
    CGrid* WallGrid() const;

    // The picture wall of WallGrid (search/grid_wall.h): writes the pages
    // into the Tmp folder and opens the viewer on the page of that grid's
    // current row. False, with the ding, for a grid with nothing to show,
    // and after the message when a page could not be written.
    bool ExportPictureWall(wxString* openedAddress = nullptr);

private:
    void OnEraseBackground(wxEraseEvent&) {}
    void OnPaint(wxPaintEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnWallIconUp(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};
