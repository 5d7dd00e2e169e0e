// The result grid's state that the main window shell reads and sets. The
// grid's drawing, layout and interaction come with the result lists; until
// then a grid is this record of its selection and highlight.
#pragma once

// One result grid: the cast, the filmography, the four search grids and a
// video editor's pack elements.
class CGrid {
public:
    explicit CGrid(bool listsMovies) : m_ListsMovies(listsMovies) {}

    // Makes the row the grid's selection (-1: none) and repaints it.
    void SelectItem(int row) { m_SelectedItem = row; }
    // Flips the highlight that marks the keyboard's list, and repaints.
    void ToggleAndRefresh() { m_Highlight = !m_Highlight; }

    bool m_ListsMovies;
    bool m_Highlight = true;      // every grid starts highlighted
    bool m_ShowPriceSignal = false;
    int m_SelectedItem = -1;
    int m_HoverCell = -999;       // -999: no cell under the pointer
    int m_RowCount = 0;
};

// The six grids of the main panels (made by their panels).
extern CGrid* CastGrid;
extern CGrid* FilmographyGrid;
extern CGrid* MovieFilterGrid;
extern CGrid* TitleSearchGrid;
extern CGrid* PersonFilterGrid;
extern CGrid* PersonNameGrid;

// -1 until a search of that kind ran, 1 after a filtered search, 0 after a
// title or name search.
extern int LastMovieSearch;
extern int LastPersonSearch;
