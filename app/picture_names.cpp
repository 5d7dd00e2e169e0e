// The picture cache's file names.
#include "app/picture_names.h"

#include "app/format.h"

wxString PictureTableFolder(int table)
{
    switch (table) {
    case PictureTableVideos: return "Medias";
    case PictureTablePacks: return "MediaPacks";
    case PictureTableMovies: return "Items";
    case PictureTablePersons: return "Persons";
    default: return wxString();
    }
}

wxString BigPictureSuffix(int size)
{
    return size == PictureBig ? wxString("_b") : wxString();
}

// Written straight into the text: a grid page names a picture for every cell
// it draws, and wxString::Format cost more than the rest of a cell's picture
// state.
wxString PictureId(int row)
{
    wxString id;
    AppendDecimal(id, row, 7);
    return id;
}

wxString RolePictureId(int personRow, int movieRow)
{
    wxString id;
    AppendDecimal(id, personRow, 7);
    AppendDecimal(id, movieRow, 7);
    return id;
}

wxString GetPictureFileNameIn(const Path& pictureFolder, const wxString& id, int table, int size,
                              const wxString& subFolder)
{
    const wxString sub = subFolder.empty() ? id.Right(2) : subFolder;
    Path path = pictureFolder;
    path / PictureTableFolder(table) / sub / (id + BigPictureSuffix(size) + ".jpg");
    return path;
}

wxString GetPictureFileName(const wxString& id, int table, int size, const wxString& subFolder)
{
    return GetPictureFileNameIn(GetPictureFolder(), id, table, size, subFolder);
}
