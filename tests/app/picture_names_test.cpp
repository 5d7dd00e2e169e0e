// Tests of the picture cache's file names.
#include "app/picture_names.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

namespace {

// Checks how an id, a table and a size become the path of a cached picture, and how the cache
// answers whether that picture exists. The first tests compare plain strings and touch no disk.
// The later ones build a real folder tree in a temporary directory, change it behind the cache's
// back, and then report the change through PictureFileWritten, PictureFileRemoved,
// RemovePictureFile or ForgetPictureFolders. Between such a change and its report the old answer
// is expected to stand, so the order of the steps matters.
TEST(PictureNames, file_names_by_table_size_and_sub_folder)
{
    const Path root("/cache/RivuzoDev");
    struct Case { wxString id; int table; int size; wxString sub; const char* path; const char* tag; };
    // With an empty sub, the sub-folder is the last two digits of the id: 345 becomes 0000345 and
    // goes to 45. A role id is two seven-digit numbers in a row, so 1234 and 54321 give
    // 00012340054321 and folder 21. Mid(5, 2) takes the last two digits of the first number
    // instead, which gives 34.
    const Case cases[] = {
        {PictureId(7), PictureTableMovies, PictureSmall, "", "/cache/RivuzoDev/Items/07/0000007.jpg", "movie small"},
        {PictureId(7), PictureTableMovies, PictureBig, "", "/cache/RivuzoDev/Items/07/0000007_b.jpg", "movie big"},
        {PictureId(345), PictureTableMovies, PictureBig, "", "/cache/RivuzoDev/Items/45/0000345_b.jpg", "345 big"},
        {RolePictureId(1234, 54321), PictureTablePersons, PictureSmall, "", "/cache/RivuzoDev/Persons/21/00012340054321.jpg",
         "role, sub-folder from the id's end"},
        {RolePictureId(1234, 54321), PictureTablePersons, PictureSmall, RolePictureId(1234, 54321).Mid(5, 2),
         "/cache/RivuzoDev/Persons/34/00012340054321.jpg", "role beside the person's picture"},
        {RolePictureId(678, 345), PictureTablePersons, PictureSmall, "78", "/cache/RivuzoDev/Persons/78/00006780000345.jpg",
         "role 678 in 345"},
        {PictureId(12), PictureTableVideos, 2, "", "/cache/RivuzoDev/Medias/12/0000012.jpg", "size 2 has no suffix"},
        {PictureId(99), PictureTablePacks, PictureSmall, "", "/cache/RivuzoDev/MediaPacks/99/0000099.jpg", "pack"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPictureFileNameIn(root, c.id, c.table, c.size, c.sub), wxString(c.path)) << c.tag;
}

TEST(PictureNames, folders_and_suffixes)
{
    EXPECT_EQ(PictureTableFolder(0), "Medias");
    EXPECT_EQ(PictureTableFolder(1), "MediaPacks");
    EXPECT_EQ(PictureTableFolder(2), "Items");
    EXPECT_EQ(PictureTableFolder(3), "Persons");
    // Table 4 lies past the four known folders and gives an empty name.
    EXPECT_EQ(PictureTableFolder(4), "");
    EXPECT_EQ(BigPictureSuffix(1), "_b");
    EXPECT_EQ(BigPictureSuffix(0), "");
    // Size 1 alone gets the suffix here; 2 is treated like the small picture, as the path cases
    // above also expect.
    EXPECT_EQ(BigPictureSuffix(2), "");
    EXPECT_EQ(PictureId(0), "0000000");
}

TEST(PictureNames, ids_are_the_rows_in_seven_digits_as_printf_writes_them)
{
    // Seven is a least width, not a limit: 12345678 keeps its eight digits. The minus sign counts
    // towards the width, so -5 gives -000005. INT_MIN is in the list because its positive
    // counterpart does not fit an int, so code that simply negates the row would fail on it.
    for (int row : {0, 7, 99, 1234567, 9999999, 12345678, INT_MAX, -5, INT_MIN}) {
        EXPECT_EQ(PictureId(row), wxString::Format("%07d", row)) << row;
        EXPECT_EQ(RolePictureId(row, 345), wxString::Format("%07d%07d", row, 345)) << row;
        EXPECT_EQ(RolePictureId(345, row), wxString::Format("%07d%07d", 345, row)) << row;
    }
}

TEST(PictureNames, a_sub_folder_with_a_separator_is_refused)
{
    // The guard must stand before the call whose asserts it counts.
    testsupport::ExpectAsserts guard;
    const wxString name = GetPictureFileNameIn(Path("/cache"), "0000001", PictureTableMovies, 0, "../x");
    EXPECT_GE(guard.count(), 1);
    // The assert alone is not enough: the name that comes back must not climb out of the cache
    // folder either.
    EXPECT_EQ(name.Find(".."), wxNOT_FOUND);
}

TEST(PictureNames, names_lie_in_the_picture_folder)
{
    testsupport::TempDir dir;
    // Both directories end in a slash. The expected name shows that Images/RivuzoDev is put
    // between that directory and the table's folder.
    ProgramPaths::Init(dir.path() + "/", dir.path() + "/");
    const wxString name = GetPictureFileName(PictureId(345), PictureTableMovies, PictureBig, "");
    EXPECT_EQ(name, wxString(dir.path()) + "/Images/RivuzoDev/Items/45/0000345_b.jpg");
}

// The listings that answer whether a cached picture exists: read at the
// first question about a folder, then told of the program's own writes and
// removals, also when the writer names the cache root another way.
TEST(PictureNames, cache_files_are_known_from_their_folder_and_from_the_writes_and_removals_told)
{
    testsupport::TempDir dir;
    const std::string items = dir.path() + "/RivuzoDev/Items";
    std::filesystem::create_directories(items + "/07");
    std::filesystem::create_directories(items + "/45/0000345.jpg"); // a folder, not a picture
    testsupport::WriteFile(items + "/07/0000007.jpg", "x");
    std::filesystem::create_symlink(items + "/07/0000007.jpg", items + "/07/0000107.jpg");
    // The target gone.jpg is not created, so the folder has an entry of this name that leads to no
    // file.
    std::filesystem::create_symlink(items + "/07/gone.jpg", items + "/07/0000207.jpg");
    // The same root by a link, as another part of the program may name it.
    std::filesystem::create_directory_symlink(dir.path() + "/RivuzoDev", dir.path() + "/linked");
    const std::string linked = dir.path() + "/linked/Items";

    EXPECT_TRUE(PictureFileExists(items + "/07/0000007.jpg"));
    EXPECT_TRUE(PictureFileExists(items + "/07/0000107.jpg")) << "a link to a picture";
    EXPECT_FALSE(PictureFileExists(items + "/07/0000207.jpg")) << "a link to nothing";
    EXPECT_FALSE(PictureFileExists(items + "/07/0000007_b.jpg"));
    EXPECT_FALSE(PictureFileExists(items + "/45/0000345.jpg")) << "a folder of that name";
    // This "no" is remembered too, which is what the check after the folder is made relies on.
    EXPECT_FALSE(PictureFileExists(items + "/12/0000012.jpg")) << "a sub-folder not made yet";
    EXPECT_TRUE(PictureFileExists(linked + "/07/0000007.jpg"));

    // A download makes the sub-folder and renames its file into place.
    std::filesystem::create_directories(items + "/12");
    testsupport::WriteFile(items + "/12/0000012.jpg", "x");
    EXPECT_FALSE(PictureFileExists(items + "/12/0000012.jpg")) << "not told yet: the listing holds";
    // The write is told by the linked root while the next question uses the direct one, so both
    // spellings must reach the same listing.
    PictureFileWritten(linked + "/12/0000012.jpg");
    EXPECT_TRUE(PictureFileExists(items + "/12/0000012.jpg"));
    EXPECT_TRUE(PictureFileExists(linked + "/12/0000012.jpg"));

    testsupport::WriteFile(items + "/07/0000007_b.jpg", "x");
    PictureFileWritten(items + "/07/0000007_b.jpg");
    // The file goes from disk first and is reported afterwards, again by the other spelling of the
    // root.
    std::filesystem::remove(items + "/07/0000007.jpg");
    PictureFileRemoved(linked + "/07/0000007.jpg");
    EXPECT_TRUE(PictureFileExists(items + "/07/0000007_b.jpg"));
    EXPECT_FALSE(PictureFileExists(items + "/07/0000007.jpg"));
    EXPECT_FALSE(PictureFileExists(linked + "/07/0000007.jpg"));

    // What another program does is seen once the listings are read anew.
    testsupport::WriteFile(items + "/07/0000307.jpg", "x");
    // Without this call the new file would stay unknown, just as 0000012.jpg did before it was
    // reported.
    ForgetPictureFolders();
    EXPECT_TRUE(PictureFileExists(items + "/07/0000307.jpg"));
}

} // namespace

// A removal the program makes tells the listings only once the file is
// gone, also when something else took it first; one that fails says which
// file and why, to the caller that asks or else to the log.
TEST(PictureNames, a_removed_picture_is_told_to_the_listings_only_once_it_is_gone)
{
    testsupport::TempDir dir;
    const std::string items = dir.path() + "/RivuzoDev/Items";
    std::filesystem::create_directories(items + "/07");
    const std::string damaged = items + "/07/0000007.jpg", taken = items + "/07/0000107.jpg";
    const std::string folder = items + "/07/0000207.jpg"; // a folder of a picture's name
    testsupport::WriteFile(damaged, "not a jpeg");
    testsupport::WriteFile(taken, "x");
    // The content makes the removal fail: an empty folder could be deleted like a file, one with
    // something inside cannot.
    std::filesystem::create_directories(folder + "/inside");
    // The listings belong to no object of this test, so any left by earlier questions are dropped
    // before the first one here.
    ForgetPictureFolders();
    EXPECT_TRUE(PictureFileExists(damaged));
    EXPECT_TRUE(PictureFileExists(taken));

    // The marker text shows that a successful removal leaves the caller's string as it was.
    wxString why = "untouched";
    EXPECT_TRUE(RemovePictureFile(wxString::FromUTF8(damaged), &why));
    EXPECT_EQ(why, "untouched");
    EXPECT_FALSE(std::filesystem::exists(damaged));
    EXPECT_FALSE(PictureFileExists(damaged));

    std::filesystem::remove(taken); // another program's doing
    EXPECT_TRUE(PictureFileExists(taken)) << "the listing holds until it is told";
    EXPECT_TRUE(RemovePictureFile(wxString::FromUTF8(taken), &why)) << "a file already gone is removed";
    EXPECT_FALSE(PictureFileExists(taken));

    {
        // The same failure is asked for twice. With a string to fill, the reason goes there and
        // the log stays empty; without one, the same text becomes a log line.
        testsupport::CapturedLog log;
        EXPECT_FALSE(RemovePictureFile(wxString::FromUTF8(folder), &why));
        EXPECT_NE(why.Find(wxString::FromUTF8(folder)), wxNOT_FOUND) << why;
        EXPECT_NE(why.Find("could not be removed: "), wxNOT_FOUND) << why;
        EXPECT_EQ(log.Text(), "") << "the caller that asks tells it";
        EXPECT_FALSE(RemovePictureFile(wxString::FromUTF8(folder)));
        EXPECT_EQ(log.Text(), why.utf8_string() + "\n") << "one line in the log, nothing else";
    }
    // The failed removal must not have deleted part of the folder's content.
    EXPECT_TRUE(std::filesystem::exists(folder + "/inside"));
}
