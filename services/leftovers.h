// The files a cut transfer leaves behind, and their removal.
//
// A transfer writes its body to "<file>.XXXXXX" (mkstemp: six letters and
// digits) beside its file and renames it over the file once judged; a
// transfer cut by a kill or a power loss leaves that temporary file for
// ever. Before a folder is written again, its leftovers go: only names of
// exactly that form whose <file> is a name the program itself writes there,
// so that nothing a user put in the folder is ever touched.
//
// Threads: a folder is swept only by the one thread that writes transfers
// into it (the probe for the index, the picture thread for the pictures),
// before it starts writing there, so that no transfer of its own is in
// progress in it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// True when `name` is "<file>." followed by six letters or digits; `file`
// is then set to the part before the dot.
bool IsTransferTemporaryName(std::string_view name, std::string_view& file);

// Removes from `folder` whatever bears a temporary name of a file
// `isOwnName` accepts: a file, a named pipe, a socket or a symbolic link
// (the link itself, never what it leads to), but no folder, which is not
// entered either. Returns how many went; a missing folder has none.
int RemoveLeftoverTransfers(const std::string& folder, const std::function<bool(std::string_view)>& isOwnName);

// Removes from `folder` whatever bears one of the names, or a temporary
// name of one of them, as RemoveLeftoverTransfers does. Returns how many
// went.
int RemoveOwnNames(const std::string& folder, const std::vector<std::string>& names);

// Whether `name` is a picture the program writes into the cache folder
// <table folder>/<sub> ("Items", "Persons", "Medias" or "MediaPacks"; the
// sub-folder is two digits): seven digits, fourteen for a role picture
// under "Persons", whose sixth and seventh are the sub-folder's, then "_b"
// for a big picture, then ".jpg".
bool IsCachedPictureName(std::string_view tableFolder, std::string_view sub, std::string_view name);
