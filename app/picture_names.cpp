// The picture cache's file names.
#include "app/picture_names.h"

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

wxString PictureId(int row)
{
    return wxString::Format("%07d", row);
}

wxString RolePictureId(int personRow, int movieRow)
{
    return wxString::Format("%07d%07d", personRow, movieRow);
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
