// Removing what cut transfers left behind.
#include "services/leftovers.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plain ASCII ranges, so the answer does not depend on the locale and a byte of a UTF-8 character
// is refused.
bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// An empty text is refused too, so a name with no digits left before its ending never passes.
bool AllDigits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return !text.empty();
}

// Unlinks whatever bears the path but a folder: unlink takes a symbolic
// link itself, never what it leads to, and opens nothing.
bool RemoveUnlessFolder(const std::string& path)
{
    // A missing name fails at lstat and gives false, so callers count only what really went.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && unlink(path.c_str()) == 0;
}

} // namespace

bool IsTransferTemporaryName(std::string_view name, std::string_view& file)
{
    constexpr size_t suffix = 7; // "." and the six characters of mkstemp
    // At least one character must stand before the dot: "a.jpg.Ab12Cd" has 12, its dot is at 5 and
    // `file` becomes "a.jpg", while ".Ab12Cd" is refused.
    if (name.size() <= suffix || name[name.size() - suffix] != '.')
        return false;
    for (size_t i = name.size() - suffix + 1; i < name.size(); ++i)
        if (!IsLetterOrDigit(name[i]))
            return false;
    // A view into the caller's characters, valid only as long as they are; on false `file` is left
    // as it was.
    file = name.substr(0, name.size() - suffix);
    return true;
}

int RemoveLeftoverTransfers(const std::string& folder, const std::function<bool(std::string_view)>& isOwnName)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        std::string_view file;
        // `file` is set only once the form matched, so the test of the form must come first. It
        // points into the entry, which the next readdir may overwrite.
        if (!IsTransferTemporaryName(entry->d_name, file) || !isOwnName(file))
            continue;
        if (RemoveUnlessFolder(prefix + entry->d_name))
            ++removed;
    }
    closedir(dir);
    return removed;
}

int RemoveOwnNames(const std::string& folder, const std::vector<std::string>& names)
{
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    int removed = 0;
    for (const std::string& name : names)
        if (RemoveUnlessFolder(prefix + name))
            ++removed;
    // A name listed twice is counted once, as its second removal finds nothing.
    auto own = [&names](std::string_view file) {
        for (const std::string& name : names)
            if (file == name)
                return true;
        return false;
    };
    return removed + RemoveLeftoverTransfers(folder, own);
}

bool IsCachedPictureName(std::string_view tableFolder, std::string_view sub, std::string_view name)
{
    if (sub.size() != 2 || !AllDigits(sub))
        return false;
    if (tableFolder != "Items" && tableFolder != "Persons" && tableFolder != "Medias" && tableFolder != "MediaPacks")
        return false;
    constexpr std::string_view jpg = ".jpg", big = "_b";
    if (name.size() <= jpg.size() || name.substr(name.size() - jpg.size()) != jpg)
        return false;
    std::string_view id = name.substr(0, name.size() - jpg.size());
    if (id.size() > big.size() && id.substr(id.size() - big.size()) == big)
        id.remove_suffix(big.size());
    // The length is settled before the substr below, which would throw on an id shorter than five.
    // "0012345_b.jpg" leaves "0012345", which belongs in "45".
    if (!AllDigits(id) || !(id.size() == 7 || (id.size() == 14 && tableFolder == "Persons")))
        return false;
    return id.substr(5, 2) == sub;
}
