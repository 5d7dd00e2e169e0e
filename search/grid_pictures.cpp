// The grid's picture state letters and the rules that change them.
#include "search/grid_pictures.h"

#include "app/picture_names.h"

#include <algorithm>

wxString GridPictureStates::Id(int row) { return PictureId(row); }

wxString GridPictureStates::RoleId(int person, int movie) { return RolePictureId(person, movie); }

char& GridPictureStates::LetterOf(char kind, int cell)
{
    static char none;
    std::string& text = kind == 'c' ? m_Role : kind == 'i' || kind == 'p' ? m_Main : m_Cover;
    if (cell < 0 || cell >= static_cast<int>(text.size())) {
        none = 'x'; // matches no rule
        return none;
    }
    return text[cell];
}

bool GridPictureStates::Parse(const wxString& text, Request& r)
{
    wxString t = text;
    if (t.EndsWith("|"))
        t.RemoveLast();
    if (t.length() < 9)
        return false;
    const wxUniChar size = t[0], kind = t[1];
    if ((size != 's' && size != 'b') || !wxString("ipcmk").Contains(kind))
        return false;
    const size_t digits = kind == 'c' ? 14 : 7;
    if (t.length() != 2 + digits)
        return false;
    for (size_t k = 2; k < t.length(); ++k)
        if (t[k] < '0' || t[k] > '9')
            return false;
    long row = 0, movie = 0;
    t.Mid(2, 7).ToLong(&row);
    if (kind == 'c')
        t.Mid(9, 7).ToLong(&movie);
    r.m_Big = size == 'b';
    r.m_Kind = static_cast<char>(kind.GetValue());
    r.m_Row = static_cast<int>(row);
    r.m_MovieRow = static_cast<int>(movie);
    return true;
}

char GridPictureStates::ResolveFile(char letter, char kind, int row, int movieRow, const wxString& id,
                                    GridPictureSource& source)
{
    if (source.Missing(kind, row, movieRow))
        return 'n';
    if (source.Pending(kind, id))
        return letter;
    if (source.Cached(kind, id, false))
        return 's';
    if (source.Cached(kind, id, true))
        return 'b';
    return letter;
}

void GridPictureStates::RefreshIfStale(char letter, char kind, int row, const wxString& id, GridPictureSource& source)
{
    if ((letter != 's' && letter != 'b') || (kind != 'i' && kind != 'p' && kind != 'c') || !source.IndexReady())
        return;
    const int day = source.IndexDay(kind, row);
    if (day < 0 || day <= source.CachedDay(kind, id, letter == 'b'))
        return;
    // Role pictures are remembered by the person.
    const wxString key = (kind == 'c' ? Id(row) : id) + ";";
    wxString& refreshed = source.Refreshed(kind);
    if (refreshed.Contains(key))
        return;
    refreshed += key;
    source.Queue(wxString(letter) + kind + id);
}

GridCellPicture GridPictureStates::Resolve(int cell, const GridPictureCell& c, int currentMovie,
                                           GridPictureSource& source, GridCellPicture* coverPicture)
{
    GridCellPicture shown;
    if (!c.m_Valid || cell < 0 || cell >= Cells())
        return shown;

    if (m_Kind == GridPictureKind::Videos && cell < static_cast<int>(m_Cover.size())) {
        char& cover = m_Cover[cell];
        const char kind = c.m_Pack ? 'k' : 'm';
        const wxString id = Id(c.m_Cover);
        // Only a group's first line shows the cover; a group without one
        // has none to ask for.
        if (!c.m_GroupStart || c.m_Cover <= 0)
            cover = 'n';
        else if (cover != 'n')
            cover = ResolveFile(cover, kind, c.m_Cover, 0, id, source);
        if (coverPicture) {
            coverPicture->m_Letter = cover;
            coverPicture->m_Kind = kind;
            coverPicture->m_Id = id;
        }
    }

    char& main = m_Main[cell];
    const bool persons = m_Kind == GridPictureKind::Persons || m_Kind == GridPictureKind::Cast;
    const char kind = persons ? 'p' : 'i';
    const wxString id = Id(c.m_Item);
    shown.m_Kind = kind;
    shown.m_Id = id;
    char working = main;
    char* role = m_Kind == GridPictureKind::Cast && cell < static_cast<int>(m_Role.size()) ? &m_Role[cell] : nullptr;

    if (role && c.m_ActingRole) {
        // The person in this movie comes before the person's own picture.
        const wxString roleId = RoleId(c.m_Item, currentMovie);
        const bool missing = source.Missing('c', c.m_Item, currentMovie);
        const bool pending = !missing && source.Pending('c', roleId);
        if (pending && (*role == 'n' || *role == '?')) {
            // Asked for before this line was drawn afresh: the cell waits
            // for that answer as the request left it, so that the answer is
            // taken when it comes, and asks for the person's own picture
            // only if the role picture turns out not to exist.
            *role = 'd';
            if (main == '?')
                main = 'd';
        }
        if (!missing && !pending) {
            if (source.Cached('c', roleId, false)) {
                working = 's';
                shown.m_Role = true;
                shown.m_Kind = 'c';
                shown.m_Id = roleId;
                RefreshIfStale('s', 'c', c.m_Item, roleId, source);
            }
            // Without a role file the role letter takes the main one, but
            // never a shown picture's: that would hide the role picture
            // from the requests and send the zoom to a file that is not
            // there.
            *role = working == 's' && shown.m_Role ? 's' : working == 's' || working == 'b' ? '?' : working;
        }
    }
    if (shown.m_Role) {
        // The cell shows its picture and waits for none: a mark left by a
        // request whose answer did not reach it goes.
        if (main == 'd')
            main = '?';
        shown.m_Letter = 's';
        return shown;
    }
    if (working == 'n') {
        shown.m_Letter = 'n';
        return shown;
    }
    working = ResolveFile(working, kind, c.m_Item, 0, id, source);
    RefreshIfStale(working, kind, c.m_Item, id, source);
    if (working != '?' && working != 'd' && (!role || *role == 'n' || *role == '?' || *role == 'd'))
        main = working;
    shown.m_Letter = working;
    return shown;
}

int GridPictureStates::RequestOne(int i, const GridPictureCell& c, int currentMovie, GridPictureSource& source)
{
    int queued = 0;
    auto ask = [&](char kind, const wxString& id) {
        if (!source.Pending(kind, id)) {
            source.Queue(wxString('s') + kind + id);
            ++queued;
        }
    };
    char& main = m_Main[i];
    const wxString id = Id(c.m_Item);
    switch (m_Kind) {
    case GridPictureKind::Movies:
        if (main == '?') {
            main = 'd';
            ask('i', id);
        }
        break;
    case GridPictureKind::Videos:
        if (main == '?') {
            main = 'd';
            ask('i', id);
        }
        if (i < static_cast<int>(m_Cover.size()) && m_Cover[i] == '?') {
            m_Cover[i] = 'd';
            ask(c.m_Pack ? 'k' : 'm', Id(c.m_Cover));
        }
        break;
    case GridPictureKind::Persons:
        if (main == '?') {
            main = 'd';
            ask('p', id);
        }
        break;
    case GridPictureKind::Cast: {
        char role = i < static_cast<int>(m_Role.size()) ? m_Role[i] : 'n';
        if (role == '?') {
            m_Role[i] = 'd';
            if (main == '?')
                main = 'd';
            ask('c', RoleId(c.m_Item, currentMovie));
        } else if (main == '?' && role == 'n') {
            // The person's own picture only once the role picture is known
            // not to exist (or the row is no acting role).
            main = 'd';
            ask('p', id);
        }
        break;
    }
    }
    return queued;
}
