// The picture-wall export of a grid bar's icon, without a window: which rows
// of the grid go out, the items they make (a run of rows of one person or
// movie is one item), and the linked Media RSS pages of 15 items that the
// outside 3D wall viewer reads from the Tmp folder. The window side
// (grid_wall_export.cpp) reads the rows from the views, writes the pages and
// opens the viewer.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

// The bar kinds, also the icons' kinds (GridControlsKind).
enum WallKind { WallCast = 10, WallFilmography = 11, WallMovies = 12, WallPersons = 13 };

// The rows of a grid of `count` rows that go out around the current row:
// every row for the cast and the filmography, at most 2000 on each side of
// the current row for the two filter lists.
struct WallRange {
    int m_First = 0;
    int m_Last = -1; // empty when below m_First
};
WallRange WallExportRange(int kind, int currentRow, int count);

// What the export needs of one grid row.
struct WallRow {
    int m_Key = 0;           // cast and filmography: the person or movie; a run of one key is one item
    wxString m_Caption;      // the name, "Title (year)", or "$price    media type"
    wxString m_Profession;   // cast and filmography: the credit's profession
    wxString m_Folder;       // "Persons/", "Items/", "Medias/" or "MediaPacks/"
    wxString m_PictureId;    // the picture's id (7 digits, 14 for a role picture)
    bool m_Exported = true;  // false: an offer without a price gives no item
};

struct WallItem {
    wxString m_Caption; // escaped for the feed
    wxString m_Folder;
    wxString m_PictureId;
    int m_FirstRow = 0, m_LastRow = 0;
};

// The items of the rows first..last (rowAt gives grid row r); runs of one key
// are joined for the cast and the filmography: "name - director, writer".
std::vector<WallItem> WallItems(int kind, const WallRange& range, const std::function<WallRow(int)>& rowAt);

// "&", "<" and ">" as the feed's XML needs them.
wxString EscapeWallText(const wxString& text);

// The item's text; pictureBase is a picture server's address ending in
// "RivuzoDev/".
wxString WallItemText(const WallItem& item, const wxString& pictureBase);

// The pages of an export: at most 15 items a page, a page ending before the
// item that holds the current row so that the current row begins a page, the
// pages linked to their neighbours "cooliris<n>.rss". m_Current is the page
// (0-based) of the first item that holds or follows the current row (the last
// page when none does); no pages without items.
struct WallPages {
    std::vector<wxString> m_Texts;
    int m_Current = -1;
};
WallPages BuildWallPages(const std::vector<WallItem>& items, int currentRow, const wxString& pictureBase);

// "cooliris<n>.rss", page n counted from 1.
wxString WallPageFileName(int n);

// The viewer's address for a page file: the viewer's site,
// "/tab/#cs=11&url=file:///" and the file's path (without its leading "/",
// "\" as "/", and every byte outside letters, digits and "-._~/:" of its
// UTF-8 form percent-encoded, so that no "&" or "#" of a folder name ends
// the address's parameter).
wxString WallViewerAddress(const wxString& viewerSite, const wxString& pagePath);

// The viewer's site: the setting "wall" when it is an http or https address
// (read when present, never added), else DefaultWallViewerSite; no trailing "/".
extern const char* const DefaultWallViewerSite;
wxString WallViewerSite();
