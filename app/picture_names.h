// The file names of the local picture cache: one function names every
// picture (posters, portraits, role pictures, video and pack covers) so that
// it is looked for, written and deleted under one name.
#pragma once

#include "app/paths.h"

#include <wx/string.h>

#include <string>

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

// Whether a file of the picture cache exists (a regular file, a link
// followed), answered from a listing of its folder read at the first
// question about it: a grid asks after two files for every cell it draws,
// and a page of new cells spent more on those lookups than on drawing its
// pictures. The program's own writes and removals of cache files keep the
// listings right (PictureFileWritten, PictureFileRemoved, called once the
// file is in place or gone); ForgetPictureFolders reads every folder anew.
// Any thread; `path` as the file system names it (UTF-8).
bool PictureFileExists(const std::string& path);
void PictureFileWritten(const std::string& path);
void PictureFileRemoved(const std::string& path);
void ForgetPictureFolders();

// Removes a file of the picture cache and tells the listings, once the file
// is gone (also when it was not there at all). True then; false when it is
// still there, with the file and the system's reason in `why` or, when the
// caller passes none (a paint handler has no one to tell), in the log.
bool RemovePictureFile(const wxString& path, wxString* why = nullptr);
