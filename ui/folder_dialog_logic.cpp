// FolderOfLocationText, the plain half of the folder dialog.
#include "ui/folder_dialog.h"

#include <wx/arrstr.h>

#include <vector>

// Makes one absolute path by joining strings, then rebuilds it from its parts without asking the
// disk, so ".." drops the part before it even where that is a symbolic link.
wxString FolderOfLocationText(const wxString& text, const wxString& base, const wxString& home)
{
    if (text.empty())
        return wxString();
    wxString path;
    if (text.StartsWith("/"))
        path = text;
    else if (text == "~" || text.StartsWith("~/"))
        path = home + "/" + text.Mid(1);
    else
        path = base + "/" + text;
    std::vector<wxString> parts;
    // The null escape character turns off wxSplit's default backslash escape, so a backslash in a
    // folder's name survives.
    for (const wxString& part : wxSplit(path, '/', '\0')) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // At the root ".." has nothing to drop: "/../a" gives "/a".
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    wxString folder;
    for (const wxString& part : parts)
        folder += "/" + part;
    return folder.empty() ? wxString("/") : folder;
}
