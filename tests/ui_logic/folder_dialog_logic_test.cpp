// The folder that the folder dialog's location field names.
#include "ui/folder_dialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FolderOfLocationText, names_the_typed_folder_itself_however_it_is_written)
{
    struct Case {
        const char* text;
        const char* folder;
    } const cases[] = {
        {"/media/films", "/media/films"},
        // The "/" the field adds once the name is complete.
        {"/media/films/", "/media/films"},
        {"/media//films/./", "/media/films"},
        {"/media/films/../scan2", "/media/scan2"},
        {"films", "/home/me/Videos/films"},
        {"films/Fargo (1996)", "/home/me/Videos/films/Fargo (1996)"},
        {"../", "/home/me"},
        {"~", "/home/me"},
        {"~/films", "/home/me/films"},
        {"~films", "/home/me/Videos/~films"},
        {"/", "/"},
        {"/..", "/"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(FolderOfLocationText(wxString::FromUTF8(c.text), "/home/me/Videos", "/home/me").utf8_str()),
                  c.folder)
            << c.text;
}

} // namespace
