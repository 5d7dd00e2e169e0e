// Chosen video files, what a linked video plays and the player's arguments.
#include "pages/video_files_logic.h"

#include <gtest/gtest.h>

namespace {

// Checks the path from a video file to a running player in its stages: what is stored for a chosen
// file, what a stored location plays, and the argument vector that starts the player. That vector
// is built either from a player's path or from a desktop command line with field codes. Results
// are turned into standard strings and vectors first, so that whole lists compare in one
// expectation. Nothing is started here; the tests look only at the returned values.
std::string S(const wxString& s) { return std::string(s.utf8_str()); }

// Keeps the order and any empty arguments, so an argument lost, split or moved makes the compared
// vectors differ.
std::vector<std::string> V(const wxArrayString& a)
{
    std::vector<std::string> v;
    for (const wxString& s : a)
        v.push_back(S(s));
    return v;
}

TEST(VideoFilesTest, a_chosen_file_gives_location_and_media_type)
{
    struct Row {
        const char* path;
        const char* location;
        const char* type;
        // For a DVD's VOB file the location is the folder itself, so location and folder are
        // equal; for other files the folder is the part before the last slash. The media type is
        // the extension in lower case, but VIDEO_TS in capitals however the folder is spelt.
        const char* folder;
    } rows[] = {
        {"/films/Vertigo.MKV", "/films/Vertigo.MKV", "mkv", "/films"},
        {"/dvd/VIDEO_TS/VTS_01_1.VOB", "/dvd/VIDEO_TS", "VIDEO_TS", "/dvd/VIDEO_TS"},
        {"/dvd/video_ts/vts_01_1.Vob", "/dvd/video_ts", "VIDEO_TS", "/dvd/video_ts"},
        {"/films/noextension", "/films/noextension", "file", "/films"},
    };
    for (const Row& r : rows) {
        const ChosenVideoFile c = ChooseVideoFile(r.path);
        EXPECT_EQ(S(c.m_Location), r.location) << r.path;
        EXPECT_EQ(S(c.m_MediaType), r.type) << r.path;
        EXPECT_EQ(S(c.m_Folder), r.folder) << r.path;
    }
}

TEST(VideoFilesTest, what_a_linked_video_plays)
{
    // PlanVideoPlay gets its index lookup as a function, so no disc folder has to exist. The
    // lookup returns the path of the index, or an empty string when there is none, which makes the
    // folder itself the target.
    auto withIndex = [](const wxString& folder) { return folder + "/VIDEO_TS.IFO"; };
    auto noIndex = [](const wxString&) { return wxString(); };
    struct Row {
        const char* tag;
        const char* location;
        const char* type;
        bool index;
        const char* target;
        const char* ext;
    } rows[] = {
        {"dvd with index", "/dvd/VIDEO_TS", "VIDEO_TS", true, "/dvd/VIDEO_TS/VIDEO_TS.IFO", ".ifo"},
        {"dvd without index", "/dvd/VIDEO_TS", "VIDEO_TS", false, "/dvd/VIDEO_TS", ".vob"},
        {"blu-ray", "/discs/Heat/BDMV", "BDMV", false, "/discs/Heat", ".m2ts"},
        {"avchd, any case", "/discs/Home/avchd", "AVCHD", false, "/discs/Home", ".m2ts"},
        {"windows blu-ray", "D:\\Heat\\BDMV", "BDMV", false, "D:\\Heat", ".m2ts"},
        {"blu-ray not ending in its folder stays", "/discs/Heat", "BDMV", false, "/discs/Heat", ".m2ts"},
        {"file", "/films/a.b/Vertigo.mkv", "mkv", false, "/films/a.b/Vertigo.mkv", ".mkv"},
        {"no extension in the file's own name", "/films/a.b/Vertigo", "file", false, "/films/a.b/Vertigo", ""},
        {"windows file", "C:\\films\\Heat.avi", "avi", false, "C:\\films\\Heat.avi", ".avi"},
    };
    for (const Row& r : rows) {
        // The two lambdas have different types, which a conditional expression cannot join, so
        // both arms are wrapped in the same std::function type.
        const PlayTarget p = PlanVideoPlay(r.location, r.type, r.index ? std::function<wxString(const wxString&)>(withIndex)
                                                                       : std::function<wxString(const wxString&)>(noIndex));
        EXPECT_EQ(S(p.m_Target), r.target) << r.tag;
        EXPECT_EQ(S(p.m_Extension), r.ext) << r.tag;
    }
}

TEST(VideoFilesTest, player_arguments_with_the_full_screen_options)
{
    using L = std::vector<std::string>;
    // The program's file name picks the option, in any letter case as VLC shows, and also its
    // place: bsplayer takes it after the file, the others before. A player that is not known, such
    // as mpv, gets the file alone.
    EXPECT_EQ(V(PlayerArguments("/usr/bin/VLC", "/f/a b.mkv")), (L{"/usr/bin/VLC", "-f", "/f/a b.mkv"}));
    EXPECT_EQ(V(PlayerArguments("/opt/bsplayer/bsplayer", "/f/a.mkv")), (L{"/opt/bsplayer/bsplayer", "/f/a.mkv", "-fs"}));
    EXPECT_EQ(V(PlayerArguments("/usr/bin/smplayer", "/f/a.mkv")), (L{"/usr/bin/smplayer", "-fullscreen", "/f/a.mkv"}));
    EXPECT_EQ(V(PlayerArguments("/usr/bin/daplayer", "/f/a.mkv")), (L{"/usr/bin/daplayer", "/fullscreen", "/f/a.mkv"}));
    EXPECT_EQ(V(PlayerArguments("/usr/bin/mpv", "/f/a.mkv")), (L{"/usr/bin/mpv", "/f/a.mkv"}));
    // A quote or a semicolon in a name is just part of the one argument, and
    // a name that looks like an option is not taken for one.
    EXPECT_EQ(V(PlayerArguments("/usr/bin/mpv", "/f/\"; rm -rf ~;\".mkv")), (L{"/usr/bin/mpv", "/f/\"; rm -rf ~;\".mkv"}));
    EXPECT_EQ(V(PlayerArguments("/usr/bin/mpv", "--help")), (L{"/usr/bin/mpv", "./--help"}));
}

TEST(VideoFilesTest, the_desktops_command_starts_the_player_with_the_file_and_its_full_screen_option)
{
    using L = std::vector<std::string>;
    struct Row {
        const char* tag;
        const char* command;
        const char* target;
        // The full-screen option is added only when the command's first word is a known player.
        // With env in front, vlc is merely an argument and the vector stays as the command gives
        // it.
        L argv;
    } rows[] = {
        {"vlc's entry: -f right after the program", "/usr/bin/vlc --started-from-file %U", "/f/a b.mkv",
         {"/usr/bin/vlc", "-f", "--started-from-file", "/f/a b.mkv"}},
        {"bsplayer: -fs right after the file", "bsplayer %f --quiet", "/f/a.mkv",
         {"bsplayer", "/f/a.mkv", "-fs", "--quiet"}},
        {"smplayer", "smplayer %U", "/f/a.mkv", {"smplayer", "-fullscreen", "/f/a.mkv"}},
        {"daplayer without a field code", "daplayer", "/f/a.mkv", {"daplayer", "/fullscreen", "/f/a.mkv"}},
        {"another player: no option", "mpv -- %U", "/f/a.mkv", {"mpv", "--", "/f/a.mkv"}},
        {"a wrapper is no known player", "env GDK_BACKEND=x11 vlc %U", "/f/a.mkv",
         {"env", "GDK_BACKEND=x11", "vlc", "/f/a.mkv"}},
        {"a shell gets the file as $1", "sh -c \"mpv \\\"$1\\\"\" _ %f", "/f/a.mkv",
         {"sh", "-c", "mpv \"$1\"", "_", "/f/a.mkv"}},
        {"a target that looks like an option", "mpv %f", "--help", {"mpv", "./--help"}},
    };
    for (const Row& r : rows) {
        // The target replaces the field code as one argument, spaces included, and goes last when
        // the command has no code, as in the daplayer row.
        const PlayerStart start = PlayerStartFromCommand(r.command, r.target);
        EXPECT_EQ(V(start.m_Argv), r.argv) << r.tag;
        EXPECT_EQ(S(start.m_Problem), "") << r.tag;
    }
}

TEST(VideoFilesTest, a_command_that_would_run_the_video_itself_starts_nothing_and_says_why)
{
    // In turn: the file as the program, the file as the program env runs, the file pasted into a
    // shell script, a semicolon outside quotes, and a quote left open.
    const char* refused[] = {"%f", "env %U", "sh -c \"mpv %f\"", "mpv %f; rm -rf ~", "\"/usr/bin/vlc %f"};
    for (const char* command : refused) {
        const PlayerStart start = PlayerStartFromCommand(command, "/f/a.mkv");
        EXPECT_TRUE(start.m_Argv.empty()) << command;
        EXPECT_FALSE(start.m_Problem.empty()) << command;
    }
}

} // namespace
