// The rows of the pop-up menu for every MenuKind, with the sizes each kind
// gives the menu: the sort orders, the search, tool, help, filter and
// add-video menus, and the video and video-file lists of a movie built from
// the movie database, the collection and the prices. Plain logic: texts are
// measured through a function the window supplies, so that the tests run
// without a display.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

// MenuKind: which rows the menu shows.
enum MenuKind : int {
    MenuCastOrder = 0,
    MenuFilmographyOrder = 1,
    MenuResultsOrder = 2,
    MenuMovieSearch = 3,
    MenuPersonSearch = 4,
    MenuTools = 5,
    MenuHelp = 6,
    MenuMoreFilters = 7,
    MenuLessFilters = 8,
    MenuAddVideo = 9,
    MenuVideoFiles = 10,
    MenuOwnedVideos = 11,
    MenuExistingVideos = 12,
    MenuAddFromExisting = 13,
};

// MenuItemState: 0 an item, 1 a heading (never chosen), 2 an item showing a
// count.
enum MenuItemState : int { MenuItemPlain = 0, MenuItemHeading = 1, MenuItemCounted = 2 };

// One row of the menu.
struct MenuItem {
    wxString m_Text;
    int m_State = MenuItemPlain;
    // Kinds 0 to 2: the row's SortOrder code; counted rows: their count.
    int m_Code = 0;
    // Kinds 11 to 13: the video, pack or pack-link row the row stands for
    // (for kinds 12 and 13 also the id of its picture); headings of packs:
    // the pack's row; other headings 0.
    int m_RecordId = 0;
    wxString m_MediaText; // kinds 11 to 13: "DVD R2", "BLU-RAY", ...
    wxString m_Barcode;   // kinds 12 and 13: "# " is drawn before it; empty: none
    int m_Price = 0;      // kinds 12 and 13: lowest price in cents, 0 none
    int m_MediaType = 0;  // kind 10: the media type of the video whose file it names
};

// The rows of one pop-up with the menu's size for them.
struct MenuRows {
    std::vector<MenuItem> m_Items;
    int m_RowHeight = 23;
    int m_Width = 0;
    int m_Height = 0;
    // Kinds 11 to 13: the first row that belongs to a pack.
    int m_FirstPackRow = 0;
    // Kinds 11 to 13: the widest text and price of the rows, before the
    // picture column's offset and the margins are added to the width.
    int m_ContentWidth = 0;

    int RowCount() const { return static_cast<int>(m_Items.size()); }
};

// The width of a text in the menu's font (8 points for kinds 0 to 2 and 11
// to 13, else 10), bold or not.
using MenuTextWidth = std::function<int(const wxString& text, bool bold)>;

// Font size of a kind's rows.
int MenuFontPoints(int kind);

// ---- Kinds 0 to 9 ------------------------------------------------------------

// The sort orders a sort menu offers (kind 0 cast, 1 filmography, 2
// results), in their order: (SortOrder code, text).
struct SortChoice {
    int m_Code;
    const char* m_Text;
};
std::vector<SortChoice> SortChoices(int kind);
// The orders of the kind except the current one, then the current one with
// the text its box shows, as the last row.
MenuRows SortMenuRows(int kind, int currentCode, const wxString& currentText);

// The counters of the movie and person search menus.
struct MenuCounts {
    int m_Rated = 0, m_Owned = 0, m_Playable = 0, m_Loaned = 0, m_Wished = 0, m_Ordered = 0;
    int m_RatedPersons = 0;
};
MenuCounts CollectionMenuCounts(); // from the collection's counters
MenuRows MovieSearchRows(const MenuCounts& counts);
MenuRows PersonSearchRows(const MenuCounts& counts);
MenuRows ToolRows();
MenuRows HelpRows();
// Kinds 7 and 8: the labels of the optional filters hidden (7) or shown (8).
MenuRows FilterRows(const std::vector<wxString>& labels);
MenuRows AddVideoRows();
// The help menu's rows above which a dotted line separates the groups.
bool HelpRowHasSeparator(int row);
// The page of the program's web site a help row opens ("" for the rows that
// show a message instead).
const char* HelpPage(int row);

// ---- Kinds 10 to 13 ----------------------------------------------------------

// Kind 10: "Associate a new video file to this movie", then the file paths
// among the locations of the record's owned videos, in the order of their
// sort keys.
MenuRows VideoFileRows(int movieRecord, const MenuTextWidth& width);

// Kinds 11 (owned, from the movie's record) and 12, 13 (on sale, from the
// movie's row), with the series flag and the media types left out of the
// lists on sale (PriceMediaFilter).
struct VideoMenuSource {
    int m_Kind = MenuExistingVideos;
    int m_MovieRow = 0;    // kinds 12, 13
    int m_MovieRecord = 0; // kind 11
    bool m_Series = false;
    wxString m_MediaFilter;
    int m_PictureColumnOffset = 0;
};
MenuRows VideoRows(const VideoMenuSource& source, const MenuTextWidth& width);

// The label of a group of a series' videos from its seasons text: "S3"
// "Season 3", "S10" "Season 10", "S2-4" "Seasons 2 to 4", "all" "Complete
// Series", anything else "Various Episodes".
wxString SeasonGroupLabel(const wxString& seasons);
// Whether a new group with this label opens before the existing heading
// (series or not), by the season rules or the titles' keys.
bool GroupLabelSortsBefore(const wxString& label, const wxString& heading, bool series);
// The barcode as the menu shows it: the twelve digits of the two halves with
// the EAN-13 check digit, a leading 0 shown as "(0)"; empty when the video
// has none (both halves 0).
wxString MenuBarcodeText(int high, int low);
// The extra width a price takes in its row.
int PriceColumnWidth(int cents);
// The languages of a video for its row: "silent" for a list starting with
// row 0, else the texts of the rows (repeats dropped; the list is rewritten)
// joined with ", ".
wxString BuildLanguagesText(std::string& idList, bool ownedVocabulary);
// A text shortened by four characters at a time, "..." appended, while its
// width is at or above the limit.
wxString CutToWidth(const wxString& text, int limit, bool bold, const MenuTextWidth& width);
