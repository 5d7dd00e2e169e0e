// The result grid's side of the picture pipeline, kept apart from the window
// so that tests reach it without a display: the state letter every cell of
// the drawn page keeps for each of its pictures, how a page drawing decides
// it from the missing lists, the queue and the cache, which pictures the
// idle step asks for, and how finished and failed downloads change the
// cells.
//
// The letters: '?' undecided (nothing cached, nothing asked for), 'd' asked
// for (the cell shows the placeholder and the download mark), 's' the small
// cached picture is shown, 'b' the big one is (no small one exists), 'n' no
// picture (known missing, failed, or for role pictures not tried).
//
// Everything here runs on the GUI thread; the source's queue lookups take
// the queue's own lock.
#pragma once

#include <wx/string.h>

#include <algorithm>
#include <string>
#include <vector>

// Which lists a grid shows, as far as pictures go.
enum class GridPictureKind {
    Movies,  // movie lists ("i")
    Videos,  // videos mode: the offer's movie ("i") and the group's cover ("m" or "k")
    Persons, // the person searches ("p")
    Cast,    // the movie page's cast: role pictures ("c") before the person's own
};

// One page cell as the picture logic sees it.
struct GridPictureCell {
    bool m_Valid = false;     // a row of the list that has arrived
    int m_Item = 0;           // the movie or the person
    // Videos mode: whether the line starts an offer group, and the group's
    // cover (the row's own CoverId, or the nearest earlier one) with whether
    // the row that gave it is a pack.
    bool m_GroupStart = false;
    int m_Cover = 0;
    bool m_Pack = false;
    // Cast rows: an acting role (profession code mod 10 is 1).
    bool m_ActingRole = false;
};

// What the letters depend on outside the grid: the queue, the missing lists,
// the cache and the picture index. The window's source reads the real ones;
// tests give a fake.
class GridPictureSource {
public:
    virtual ~GridPictureSource() = default;
    // The picture is in the missing list of its kind ('c': person and movie).
    virtual bool Missing(char kind, int row, int movieRow) const = 0;
    // The queue holds the kind letter followed by the id.
    virtual bool Pending(char kind, const wxString& id) const = 0;
    // The cached file of the picture in that size exists.
    virtual bool Cached(char kind, const wxString& id, bool big) const = 0;
    // The PictureDay of that cached file (-1 when it is missing).
    virtual int CachedDay(char kind, const wxString& id, bool big) const = 0;
    // The picture index is loaded.
    virtual bool IndexReady() const = 0;
    // The index's day of the server's picture ('i', 'p', and 'c' by the
    // person's row), or -1 when the index does not list it.
    virtual int IndexDay(char kind, int row) const = 0;
    // Appends a request (without its end mark) to the queue.
    virtual void Queue(const wxString& request) = 0;
    // The ids already asked for again in this run because their cached file
    // was out of date, each followed by ";" ('i', 'p', 'c').
    virtual wxString& Refreshed(char kind) = 0;
};

// The picture a cell draws, as the state resolution decided it.
struct GridCellPicture {
    char m_Letter = '?';      // the letter to draw by
    char m_Kind = 'i';        // the file's kind letter
    wxString m_Id;            // its id
    bool m_Role = false;      // a role picture: the "char" label goes over it
};

// The three state texts of a grid and the rules that change them. Page cell
// i is list entry m_DrawnBase x columns + i; in videos mode every line is
// one cell, so a line's cover letter has the same index.
class GridPictureStates {
public:
    GridPictureStates(GridPictureKind kind, std::string& main, std::string& cover, std::string& role)
        : m_Kind(kind), m_Main(main), m_Cover(cover), m_Role(role)
    {
    }

    // The state resolution of a cell drawn as part of a page: updates its
    // letters and returns what to draw for the main picture and, in videos
    // mode, for the cover (`coverPicture`, when not null). A stale cached
    // picture is asked for again once per run; its letter does not change.
    GridCellPicture Resolve(int cell, const GridPictureCell& c, int currentMovie, GridPictureSource& source,
                            GridCellPicture* coverPicture = nullptr);

    // The idle step's requests for the page's undecided pictures: cells 0 to
    // min(main letters, `cells`) - 1. Returns how many requests were queued.
    template <class CellAt>
    int RequestMissing(int cells, const CellAt& cellAt, int currentMovie, GridPictureSource& source);

    // A finished or failed request (its whole text, with or without the end
    // mark): the cells that must be drawn again (in page, without their
    // background). A failed role picture asks for the person's own picture.
    template <class CellAt>
    std::vector<int> Downloaded(const wxString& request, const CellAt& cellAt);
    template <class CellAt>
    std::vector<int> Failed(const wxString& request, const CellAt& cellAt, GridPictureSource& source);

    // Whether some cell waits for its main picture, or for its cover.
    bool Downloading() const { return m_Main.find('d') != std::string::npos; }
    bool CoverDownloading() const { return m_Cover.find('d') != std::string::npos; }

    // The ids of a cell's pictures.
    static wxString Id(int row);
    static wxString RoleId(int person, int movie);

private:
    // Step 3 of the resolution for one picture: missing, pending, small,
    // big, else unchanged.
    static char ResolveFile(char letter, char kind, int row, int movieRow, const wxString& id,
                            GridPictureSource& source);
    void RefreshIfStale(char letter, char kind, int row, const wxString& id, GridPictureSource& source);
    int RequestOne(int cell, const GridPictureCell& c, int currentMovie, GridPictureSource& source);
    // The request's kind, size and rows; false for a text of another form.
    struct Request {
        bool m_Big = false;
        char m_Kind = 0;
        int m_Row = 0;
        int m_MovieRow = 0;
    };
    static bool Parse(const wxString& text, Request& r);
    // Whether the cell shows the request's picture: its person ('c', the
    // role picture in the shown movie), its item ('i', 'p'), or the cover
    // of the group it starts, a pack's for 'k'.
    static bool Shows(const GridPictureCell& c, const Request& r)
    {
        if (r.m_Kind == 'c' || r.m_Kind == 'i' || r.m_Kind == 'p')
            return c.m_Item == r.m_Row;
        return c.m_GroupStart && c.m_Cover == r.m_Row && c.m_Pack == (r.m_Kind == 'k');
    }
    char& LetterOf(char kind, int cell);
    int Cells() const { return static_cast<int>(m_Main.size()); }

    GridPictureKind m_Kind;
    std::string& m_Main;
    std::string& m_Cover;
    std::string& m_Role;
};

template <class CellAt>
int GridPictureStates::RequestMissing(int cells, const CellAt& cellAt, int currentMovie, GridPictureSource& source)
{
    const int n = std::min(Cells(), cells);
    int queued = 0;
    for (int i = 0; i < n; ++i) {
        const GridPictureCell c = cellAt(i);
        if (c.m_Valid)
            queued += RequestOne(i, c, currentMovie, source);
    }
    return queued;
}

template <class CellAt>
std::vector<int> GridPictureStates::Downloaded(const wxString& request, const CellAt& cellAt)
{
    std::vector<int> redraw;
    Request r;
    if (!Parse(request, r))
        return redraw;
    for (int i = 0; i < Cells(); ++i) {
        char& letter = LetterOf(r.m_Kind, i);
        // A big picture matters where the small one is shown, a small one
        // where it was asked for.
        if (letter != (r.m_Big ? 's' : 'd'))
            continue;
        const GridPictureCell c = cellAt(i);
        if (!c.m_Valid || !Shows(c, r))
            continue;
        if (r.m_Kind == 'c') {
            if (m_Main[i] == 'd')
                m_Main[i] = '?';
        } else if (r.m_Big) {
            letter = 'b';
        }
        redraw.push_back(i);
    }
    return redraw;
}

template <class CellAt>
std::vector<int> GridPictureStates::Failed(const wxString& request, const CellAt& cellAt, GridPictureSource& source)
{
    std::vector<int> redraw;
    Request r;
    if (!Parse(request, r))
        return redraw;
    for (int i = 0; i < Cells(); ++i) {
        char& letter = LetterOf(r.m_Kind, i);
        if (letter != 'd')
            continue;
        const GridPictureCell c = cellAt(i);
        if (!c.m_Valid || !Shows(c, r))
            continue;
        if (r.m_Kind == 'c') {
            letter = 'n';
            // No role picture: the person's own is asked for.
            const wxString id = Id(c.m_Item);
            if (m_Main[i] == 'd' && !source.Pending('p', id))
                source.Queue("sp" + id);
            continue; // the cell keeps showing its placeholder
        }
        letter = 'n';
        redraw.push_back(i);
    }
    return redraw;
}
