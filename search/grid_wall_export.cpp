// The grid bar's picture wall: the rows of its grid read from the views,
// written as the feed's pages into the Tmp folder, and the viewer opened on
// the page that holds the grid's current row.
#include "search/grid_controls.h"

#include "ui/app_support.h"
#include "app/format.h"
#include "app/paths.h"
#include "app/picture_names.h"
#include "app/schema.h"
#include "app/textkeys.h"
#include "platform/platform.h"
#include "search/grid.h"
#include "search/grid_wall.h"
#include "services/picture_probe.h"
#include "ui/globals.h"
#include "ui/message_panel.h"

#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

wxString TextOf(c4_View& view, int row)
{
    return InRange(row, view.GetSize()) ? latin1::ToWx(col::Text(view[row])) : wxString();
}

wxString MovieCaption(int movie)
{
    if (!InRange(movie, MovieTable.GetSize()))
        return wxString();
    c4_RowRef m = MovieTable[movie];
    return DisplayTitle(latin1::ToWx(col::Title(m))) + " (" + FormatNumberOrUnknown(col::Year(m)) + ")";
}

// The role picture goes out when the cache holds it, else the person's own.
wxString CastPictureId(int person)
{
    const wxString role = RolePictureId(person, CurrentMovie);
    const wxString sub = role.Mid(5, 2);
    for (int size : {PictureSmall, PictureBig})
        if (wxFileName::FileExists(GetPictureFileName(role, PictureTablePersons, size, sub)))
            return role;
    return PictureId(person);
}

WallRow ReadWallRow(const CGrid& grid, int kind, int g)
{
    WallRow row;
    const int id = grid.RowIdAt(g);
    row.m_Key = id;
    if (grid.m_VideosMode) {
        row.m_Exported = false;
        // Offer rows count from 0: the first offer is a real one.
        if (id < 0 || id >= PriceChanges.GetSize())
            return row;
        c4_RowRef offer = PriceChanges[id];
        const int cents = col::PriceCents(offer);
        if (cents == 0)
            return row;
        row.m_Exported = true;
        row.m_Caption = wxString::Format("$%d.%02d    ", cents / 100, cents % 100) +
                        TextOf(MediaTypeTable, col::MediaType(offer));
        row.m_Folder = col::PackRef(offer) > 0 ? "MediaPacks/" : "Medias/";
        row.m_PictureId = PictureId(col::CoverId(offer));
        return row;
    }
    const bool persons = kind == WallCast || kind == WallPersons;
    if (persons) {
        row.m_Caption = TextOf(PersonTable, id);
        row.m_Folder = "Persons/";
        row.m_PictureId = kind == WallCast ? CastPictureId(id) : PictureId(id);
    } else {
        row.m_Caption = MovieCaption(id);
        row.m_Folder = "Items/";
        row.m_PictureId = PictureId(id);
    }
    if ((kind == WallCast || kind == WallFilmography) && !grid.m_BoundList && g < grid.m_Rows.GetSize()) {
        // Row 0 is a profession too (the sample's directors).
        const int profession = col::Profession(grid.m_Rows[g]);
        if (profession >= 0 && profession < ProfessionTable.GetSize())
            row.m_Profession = latin1::ToWx(col::Text(ProfessionTable[profession]));
    }
    return row;
}

// The pages are scratch files that every export writes again: each is
// written beside its name and renamed into place, so that the viewer never
// reads half a page, but not flushed to the disk (an export of a long list
// flushing its few hundred pages would hold the window for seconds).
bool WritePage(const wxString& path, const wxScopedCharBuffer& bytes, wxString* error)
{
    const std::string target = path.utf8_string();
    const std::string temporary = target + ".part";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool written = fd >= 0;
    for (size_t done = 0; written && done < bytes.length();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.length() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            done += static_cast<size_t>(n);
    }
    int reason = written ? 0 : errno;
    if (fd >= 0 && ::close(fd) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
        written = false;
        reason = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        *error = wxString::FromUTF8(std::strerror(reason));
    }
    return written;
}

wxString PictureServerBase()
{
    wxString base = PictureMirrors[0].empty() ? wxString(DefaultPictureMirrors[0]) : PictureMirrors[0];
    if (!base.EndsWith("/"))
        base += "/";
    return base;
}

} // namespace

CGrid* CGridControls::WallGrid() const
{
    if (m_Kind == WallMovies)
        return MovieFilterGrid;
    if (m_Kind == WallPersons)
        return PersonFilterGrid;
    return m_Grid;
}

bool CGridControls::ExportPictureWall(wxString* openedAddress)
{
    const CGrid* wallGrid = WallGrid();
    if (!wallGrid) {
        PlayDingSound(); // no filter panel, no rows to show
        return false;
    }
    const CGrid& grid = *wallGrid;
    const int count = std::max(0, std::min(grid.m_RowCount, grid.AvailableRows()));
    const int current = std::clamp(grid.m_Selection, 0, std::max(0, count - 1));
    const WallRange range = WallExportRange(m_Kind, current, count);
    const std::vector<WallItem> items =
        WallItems(m_Kind, range, [&](int g) { return ReadWallRow(grid, m_Kind, g); });
    const WallPages pages = BuildWallPages(items, current, PictureServerBase());
    if (pages.m_Texts.empty()) {
        PlayDingSound(); // nothing to show on a wall
        return false;
    }
    const Path folder = GetDir(FolderKind::Tmp);
    wxString currentPath;
    for (size_t p = 0; p < pages.m_Texts.size(); ++p) {
        const wxString path = (Path(folder) / WallPageFileName(static_cast<int>(p) + 1)).GetString();
        wxString error;
        const wxScopedCharBuffer utf8 = pages.m_Texts[p].utf8_str();
        if (!WritePage(path, utf8, &error)) {
            ShowMessageLines("The picture wall could not be written", path, error);
            return false;
        }
        if (static_cast<int>(p) == pages.m_Current)
            currentPath = path;
    }
    const wxString address = WallViewerAddress(WallViewerSite(), currentPath);
    if (openedAddress)
        *openedAddress = address;
    Platform().OpenAddress(address);
    return true;
}
