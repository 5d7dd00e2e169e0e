// The file names of the local picture cache: one function names every
// picture (posters, portraits, role pictures, video and pack covers) so that
// it is looked for, written and deleted under one name.
#pragma once

#include "app/paths.h"

#include <wx/string.h>

// The table a picture belongs to; its folder in the cache.
enum PictureTable : int {
    PictureTableVideos = 0,  // "Medias": owned and existing videos
    PictureTablePacks = 1,   // "MediaPacks"
    PictureTableMovies = 2,  // "Items": movies and series
    PictureTablePersons = 3, // "Persons": persons and persons in one movie
};

// 0 small, 1 big.
enum PictureSize : int { PictureSmall = 0, PictureBig = 1 };

// The folder name of a table; an unknown code gives the empty text.
wxString PictureTableFolder(int table);
// "_b" for the big size, the empty text for any other value.
wxString BigPictureSuffix(int size);

// Picture ids: a row as seven digits, a role picture as the person's seven
// digits followed by the movie's.
wxString PictureId(int row);
wxString RolePictureId(int personRow, int movieRow);

// The cached file of a picture: the picture folder / the table's folder /
// the sub-folder / the id, then the size suffix and ".jpg". An empty
// sub-folder means the id's last two characters; role pictures pass the id's
// sixth and seventh characters so that they lie beside the person's own
// picture. Builds a name only: nothing is created or tested.
wxString GetPictureFileName(const wxString& id, int table, int size, const wxString& subFolder);
// The same below a given cache root (GetPictureFileName uses GetPictureFolder).
wxString GetPictureFileNameIn(const Path& pictureFolder, const wxString& id, int table, int size,
                              const wxString& subFolder);
