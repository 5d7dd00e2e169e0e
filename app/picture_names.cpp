// The picture cache's file names.
#include "app/picture_names.h"

#include "app/format.h"

#include <wx/log.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <mutex>
#include <unordered_map>
#include <unordered_set>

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

namespace {

// The listed folders: the names of their regular files, or none for a
// folder that did not exist when it was listed.
class PictureFolders {
public:
    bool Exists(const std::string& path)
    {
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return Stat(path);
        std::string folder = path.substr(0, slash);
        std::lock_guard<std::mutex> hold(m_Lock);
        auto it = m_Folders.find(folder);
        if (it == m_Folders.end()) {
            Names names = List(folder);
            it = m_Folders.emplace(std::move(folder), std::move(names)).first;
        }
        return it->second.count(path.substr(slash + 1)) != 0;
    }

    // The folder of the file is read anew at the next question. Every listing
    // of a folder of that table and sub-folder goes: the writer may spell
    // the cache root otherwise than the readers (a link, a doubled
    // separator), and a listing too many read again costs one folder read.
    void Changed(const std::string& path)
    {
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return;
        const std::string tail = TableAndSub(path.substr(0, slash));
        std::lock_guard<std::mutex> hold(m_Lock);
        for (auto it = m_Folders.begin(); it != m_Folders.end();) {
            if (TableAndSub(it->first) == tail)
                it = m_Folders.erase(it);
            else
                ++it;
        }
    }

    void Forget()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Folders.clear();
    }

private:
    using Names = std::unordered_set<std::string>;

    // The last two components of a folder's path ("Items/07").
    static std::string TableAndSub(const std::string& folder)
    {
        const size_t sub = folder.rfind('/');
        if (sub == std::string::npos || sub == 0)
            return folder;
        const size_t table = folder.rfind('/', sub - 1);
        return table == std::string::npos ? folder : folder.substr(table + 1);
    }

    static bool Stat(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    static Names List(const std::string& folder)
    {
        Names names;
        DIR* dir = opendir(folder.c_str());
        if (!dir)
            return names;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (entry->d_type == DT_REG || ((entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) &&
                                            Stat(folder + "/" + name)))
                names.insert(name);
        }
        closedir(dir);
        return names;
    }

    std::mutex m_Lock;
    std::unordered_map<std::string, Names> m_Folders;
};

PictureFolders& Folders()
{
    static PictureFolders folders;
    return folders;
}

} // namespace

bool PictureFileExists(const std::string& path) { return Folders().Exists(path); }
void PictureFileWritten(const std::string& path) { Folders().Changed(path); }
void PictureFileRemoved(const std::string& path) { Folders().Changed(path); }
void ForgetPictureFolders() { Folders().Forget(); }

bool RemovePictureFile(const wxString& path, wxString* why)
{
    const std::string name = path.utf8_string();
    if (unlink(name.c_str()) != 0 && errno != ENOENT) {
        const int error = errno;
        const wxString reason = "The picture " + path + " could not be removed: " + strerror(error);
        if (why)
            *why = reason;
        else
            wxLogWarning("%s", reason);
        return false;
    }
    PictureFileRemoved(name);
    return true;
}
