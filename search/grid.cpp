// The six grids of the main panels and the last-search markers.
#include "search/grid.h"

CGrid* CastGrid = nullptr;
CGrid* FilmographyGrid = nullptr;
CGrid* MovieFilterGrid = nullptr;
CGrid* TitleSearchGrid = nullptr;
CGrid* PersonFilterGrid = nullptr;
CGrid* PersonNameGrid = nullptr;

int LastMovieSearch = -1;
int LastPersonSearch = -1;
