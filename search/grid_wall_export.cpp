// The grid bar's picture wall: the rows of its grid read from the views,
// written as the feed's pages into the Tmp folder, and the viewer opened on
// the page that holds the grid's current row.
#include "search/grid_controls.h"

#include "app/app.h"
#include "app/file_ops.h"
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
        if (!InRange(id, PriceChanges.GetSize()))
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
    if ((kind == WallCast || kind == WallFilmography) && !grid.m_BoundList && g < grid.m_Rows.GetSize())
        row.m_Profession = TextOf(ProfessionTable, col::Profession(grid.m_Rows[g]));
    return row;
}

wxString PictureServerBase()
{
    wxString base = PictureMirrors[0].empty() ? wxString(DefaultPictureMirrors[0]) : PictureMirrors[0];
    if (!base.EndsWith("/"))
        base += "/";
    return base;
}

} // namespace

bool CGridControls::ExportPictureWall(wxString* openedAddress)
{
    if (!m_Grid)
        return false;
    const CGrid& grid = *m_Grid;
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
        if (WriteFileAtomically(path, std::string(utf8.data(), utf8.length()), &error) == ReplaceResult::Failed) {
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
