// The video editor's records on a small collection file: loading for every
// mode, stores, list lines, removals with moved rows followed, damaged
// chains, a random run of operations against the whole-collection check, and
// stores cut short during their save.
#include "app/owned_media.h"

#include "app/valuelists.h"
#include "tests/app/collection_fixture.h"

#include <filesystem>
#include <memory>
#include <random>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace collectiontest;

namespace {

// Latin-1, as the movie database stores them.
const char* const Titles[] = {"",        "Zorro",   "alien",     "\xC9" "b" "\xE8" "ne", "Brazil", "brazil",
                              "Casino",  "Am" "\xE9" "lie",  "Dune",      "Eraserhead", "Fargo", "Gattaca",
                              "Heat",    "Insomnia", "Jaws",     "Kiss Me Deadly", "Laura", "M",
                              "Nashville", "Ordet", "Psycho"};
// Counts the empty title of row 0 too, so the movies are rows 1 to kMovies - 1, here 1 to 20. A
// title's place in the array is the movie number used throughout the tests.
constexpr int kMovies = sizeof(Titles) / sizeof(Titles[0]);

// One line for each text, used to print the faults that a check returned.
std::string Joined(const std::vector<wxString>& lines)
{
    std::string out;
    for (const wxString& l : lines)
        out += S(l) + "\n";
    return out;
}

// Builds a list value as the editor holds it, with the end mark after each item and not between
// items. So L({""}) is a list of one empty line, while an empty string is a list of no lines.
wxString L(std::initializer_list<const char*> items)
{
    wxString s;
    for (const char* i : items)
        s += wxString(i) + wxString(kListItemEnd);
    return s;
}

// Gives each test a new collection file and a movie table in memory, made from the titles above.
// The helpers work as an editor does: load a content, change its mode and fields, store it. They
// return the row of the new record, so tests can go on with the tables directly. Tables, paths and
// open editor contents are globals, which is why SetUp builds and TearDown clears them around the
// base class.
class OwnedMediaTest : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        // MovieTable is a global; starting from a new view drops the rows an earlier test left, so
        // that title i lands in row i.
        MovieTable = c4_View();
        MovieTable.AddProperty(col::Title);
        for (const char* t : Titles) {
            c4_Row r;
            col::Title(r) = t;
            MovieTable.Add(r);
        }
        // Damage messages are collected as title|text, which lets tests count them and look at
        // their wording.
        Seams().ShowCollectionDamage = [this](const wxString& t, const wxString& x) {
            log.failures.push_back(S(t) + "|" + S(x));
        };
        ASSERT_EQ(Open(), CollectionOpenResult::Created);
        CollectionPath = collection;
        WorkingCopyPath = working;
        // Reports are kept until they are taken. Taking them here makes the first ExpectSound of a
        // test count reports of that test alone.
        TakeCollectionDamageReports();
    }

    void TearDown() override
    {
        // The globals are cleared before the base class ends the test, so the next one finds no
        // content, table or path of this one.
        OpenEditorContents().clear();
        MovieTable = c4_View();
        CollectionPath.clear();
        WorkingCopyPath.clear();
        CollectionTest::TearDown();
    }

    // The whole collection is sound and no walk met damage.
    void ExpectSound(const char* after)
    {
        // Two separate checks: the first examines the records as they stand now, the second
        // collects what walks along the chains met since the last call. Taking the reports clears
        // them, so a test that provokes damage has to take its own reports first.
        const std::vector<wxString> faults = CheckOwnedMediaRecords();
        EXPECT_TRUE(faults.empty()) << "after " << after << ":\n" << Joined(faults);
        EXPECT_TRUE(TakeCollectionDamageReports().empty()) << "after " << after;
    }

    // An editor in mode 7 for the movie, stored: the new video's row.
    int StoreNewVideo(int movie, const char* mediaType = "DVD R1", wxString languages = wxString(),
                      const char* location = "")
    {
        CEditorContent c;
        // This returns a value, so the gtest ASSERT macros, which need a void function, cannot be
        // used; a failed step is recorded and the helper goes on.
        EXPECT_TRUE(LoadEditorContent(c, AddNewVideo, 0, 0, movie));
        c.m_MediaTypeText = mediaType;
        c.m_LocationText = location;
        if (!languages.empty())
            c.m_EditView[0].m_LanguageValues = languages;
        // Sounds run parallel to languages, line by line, so the list is rebuilt with one blank,
        // meaning unspecified, for each language. Two languages give two blanks.
        c.m_EditView[0].m_SoundValues.clear();
        for (size_t i = 0; i < SplitValueList(c.m_EditView[0].m_LanguageValues).size(); ++i)
            c.m_EditView[0].m_SoundValues += L({" "});
        // With false the store changes the open collection and does not save it; tests that need
        // the file call Save themselves.
        const CStoreOutcome out = StoreEditorContent(c, false);
        EXPECT_TRUE(out.m_Stored);
        EXPECT_EQ(out.m_NewMode, ViewOwnedVideo);
        return c.m_EditedVideoRow;
    }

    // An editor in mode 8 for the movie put into a new pack of that name.
    int AddToNewPack(int movie, const char* name, const char* mediaType = "DVD R1", const char* location = "")
    {
        CEditorContent c;
        EXPECT_TRUE(LoadEditorContent(c, AddNewVideo, 0, 0, movie));
        c.m_LocationText = location;
        // The content is loaded as a plain new video and then switched to mode 8. A name that no
        // pack bears gives row -1, and storing with that row creates the pack, whose new row is
        // returned.
        c.m_Mode = AddNewVideoToPack;
        c.m_EditedPackRow = PackRowNamed(name);
        EXPECT_EQ(c.m_EditedPackRow, -1);
        c.m_PackName = name;
        c.m_MediaTypeText = mediaType;
        const CStoreOutcome out = StoreEditorContent(c, false);
        EXPECT_TRUE(out.m_Stored);
        EXPECT_EQ(out.m_NewMode, ViewOwnedPack);
        return c.m_EditedPackRow;
    }

    // A new video of the movie added to the existing pack (mode 8).
    bool AddToPack(int movie, int pack)
    {
        CEditorContent c;
        EXPECT_TRUE(LoadEditorContent(c, AddNewVideo, 0, 0, movie));
        c.m_Mode = AddNewVideoToPack;
        c.m_EditedPackRow = pack;
        int taken = 0;
        // Loads the pack's elements into rows 1 and up, while row 0 stays the video being added.
        // The pack row has to be set before this call.
        ReRegisterForPack(c, -1, &taken);
        // The content still carries the media type a new video starts with, the one stored last,
        // so it is replaced by the pack's own before the store.
        c.m_MediaTypeText = WxStrOfPackMediaType(pack);
        return StoreEditorContent(c, false).m_Stored;
    }

    wxString WxStrOfPackMediaType(int pack)
    {
        // MediaType fields hold the vocabulary row less one: a stored 0 is row 1, as row 0 is the
        // empty entry. Leaving out the + 1 would give the entry before.
        const int row = col::MediaType(OwnedPackTable[pack]) + 1;
        return latin1::ToWx((const char*)col::Text(UserMediaTypeTable[row]));
    }

    std::vector<int> ElementMovies(const CEditorContent& c)
    {
        std::vector<int> movies;
        // Row 0 is no element: it holds the values of a single video, or of the one being added.
        // The elements begin at row 1.
        for (size_t i = 1; i < c.m_EditView.size(); ++i)
            movies.push_back(c.m_EditView[i].m_LinkedRow);
        return movies;
    }

    CEditorContent OpenPack(int pack, int movie)
    {
        CEditorContent c;
        EXPECT_TRUE(LoadEditorContent(c, ViewOwnedPack, 0, pack, movie));
        return c;
    }
};

// ---------------------------------------------------------------------------

TEST(MediaEditorModes, transitions_of_the_buttons_and_the_pack_chooser)
{
    // -1 says that the mode has no such transition. EditOwnedVideo and EditVideoInPack are a pair:
    // choosing a pack leads from the first to the second, and choosing none leads back, so a video
    // already owned stays an edit. From the other modes the choice ends in one of the two modes
    // that add a new video.
    struct Case {
        int mode;
        bool pack;
        int edit, cancel, toPack, toNoPack;
    } cases[] = {
        {ViewStoreVideo, false, AddStoreVideo, -1, AddNewVideoToPack, AddNewVideo},
        {ViewStorePack, true, AddStorePack, -1, AddNewVideoToPack, AddNewVideo},
        {ViewOwnedVideo, false, EditOwnedVideo, -1, AddNewVideoToPack, AddNewVideo},
        {ViewOwnedPack, true, EditOwnedPack, -1, AddNewVideoToPack, AddNewVideo},
        {EditOwnedVideo, false, -1, ViewOwnedVideo, EditVideoInPack, AddNewVideo},
        {EditVideoInPack, true, -1, ViewOwnedVideo, AddNewVideoToPack, EditOwnedVideo},
        {EditOwnedPack, true, -1, ViewOwnedPack, AddNewVideoToPack, AddNewVideo},
        {AddNewVideo, false, -1, -1, AddNewVideoToPack, AddNewVideo},
        {AddNewVideoToPack, true, -1, -1, AddNewVideoToPack, AddNewVideo},
        {AddStoreVideo, false, -1, -1, AddNewVideoToPack, AddNewVideo},
        {AddStorePack, true, -1, -1, AddNewVideoToPack, AddNewVideo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(ModeShowsPack(c.mode), c.pack);
        EXPECT_EQ(ModeAfterEditButton(c.mode), c.edit);
        EXPECT_EQ(ModeAfterCancelButton(c.mode), c.cancel);
        EXPECT_EQ(ModeAfterPackChoice(c.mode, true), c.toPack);
        EXPECT_EQ(ModeAfterPackChoice(c.mode, false), c.toNoPack);
    }
}

TEST(MediaEditorGathering, combo_texts_become_values)
{
    struct Case {
        const char *hours, *minutes;
        int minutesOut;
    } times[] = {{"1", "??", 60}, {"2", "05", 125}, {"", "", 0}, {"x", "45", 45}, {" 1 ", "30", 90}};
    for (const auto& t : times)
        EXPECT_EQ(GatheredRunningTime(t.hours, t.minutes), t.minutesOut) << t.hours << ":" << t.minutes;

    // A release date is year * 13 + month with the month counted from 1, which leaves 0 for an
    // unknown month: DEC 2001 is 2001 * 13 + 12 = 26025. A month without a year keeps its bare
    // number. This is not the encoding that FormatDate reads.
    struct Date {
        const char *month, *year;
        int value;
    } dates[] = {{"", "1999", 1999 * 13}, {"MAR", "", 3}, {"DEC", "2001", 2001 * 13 + 12},
                 {"JAN", "1950", 1950 * 13 + 1}, {"- month -", "", 0}};
    for (const auto& d : dates)
        EXPECT_EQ(GatheredReleaseDate(d.month, d.year), d.value) << d.month << " " << d.year;

    // Seasons and episodes share one text. The S in front marks seasons, which win when both are
    // given, and two empty inputs stay empty without a lone S.
    EXPECT_EQ(GatheredSeasons("2-4", "12"), "S2-4");
    EXPECT_EQ(GatheredSeasons("", "all"), "all");
    EXPECT_EQ(GatheredSeasons("", ""), "");
    // An empty line between others becomes a single blank, so it keeps its place in the list.
    EXPECT_EQ(GatheredList({"English", "", "French"}), L({"English", " ", "French"}));
}

TEST(MediaEditorGathering, languages_mixing_silent_and_talkie_are_refused)
{
    // A blank item is the silent entry. The list is refused when that entry stands beside a spoken
    // language, in either order; alone it is accepted, and so are an empty line and an empty list.
    struct Case {
        wxString list;
        bool refused;
    } cases[] = {
        {L({" "}), false},           {L({"English"}), false}, {L({"english", "french"}), false},
        {L({" ", "English"}), true}, {L({"French", " "}), true}, {wxString(), false},
        {L({""}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguagesMixSilentAndTalkie(c.list), c.refused) << S(c.list);
}

// ---------------------------------------------------------------------------
// Loading

TEST_F(OwnedMediaTest, pack_elements_load_in_folded_title_order_and_the_current_element_follows_the_movie)
{
    // Chain order is newest first: the pack is built 1, 2, 3, 4, 5, 7.
    const int pack = AddToNewPack(1, "Mixed"); // Zorro
    for (int m : {2, 3, 4, 5, 7})               // alien, Ébène, Brazil, brazil, Amélie
        ASSERT_TRUE(AddToPack(m, pack));
    ExpectSound("building the pack");

    // The rows follow the titles, so movie 4 is expected in row 4, movie 5 in row 3 and movie 1,
    // Zorro, in the last row. Movie 9 is not in the pack, which gives current element 0.
    struct Case {
        int editorMovie;
        int current;
    } cases[] = {{4, 4}, {5, 3}, {1, 6}, {7, 2}, {2, 1}, {9, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.editorMovie);
        CEditorContent c = OpenPack(pack, k.editorMovie);
        EXPECT_EQ(c.m_ElementCount, 6);
        ASSERT_EQ(c.m_EditView.size(), 7u);
        // alien, Amélie, brazil|Brazil (equal keys keep chain order, where
        // the newer brazil comes first), Ébène, Zorro.
        EXPECT_EQ(ElementMovies(c), (std::vector<int>{2, 7, 5, 4, 3, 1}));
        EXPECT_EQ(c.m_CurrentElement, k.current);
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(c.m_EditView[i].m_VideoChain != 0, true);
        EXPECT_EQ(c.m_PackName, "Mixed");
        EXPECT_EQ(c.m_MediaTypeText, "DVD R1");
        // The content keeps the vocabulary row, the record that row less one.
        EXPECT_EQ(c.m_LoadedMediaTypeRow, col::MediaType(OwnedPackTable[pack]) + 1);
    }
}

TEST_F(OwnedMediaTest, a_video_joining_a_pack_keeps_its_row_while_the_pack_loads)
{
    const int pack = AddToNewPack(6, "Two");
    ASSERT_TRUE(AddToPack(8, pack));
    struct Case {
        int current; // before loading
        int after;
    } cases[] = {{0, 0}, {1, 2}}; // a row not of the movie moves down with every insertion at or before it
    for (const Case& k : cases) {
        CEditorContent c;
        // The content is filled by hand so that row 0 and the current row have known values before
        // the load. LoadMedia then has to add the elements behind row 0 without touching it.
        c.m_Mode = AddNewVideoToPack;
        c.m_EditedPackRow = pack;
        c.m_EditorMovie = 10;
        c.m_CurrentElement = k.current;
        c.m_EditView.resize(1);
        c.m_EditView[0].m_RunningTime = 77;
        c.m_EditView[0].m_LinkedRow = 10;
        ASSERT_TRUE(LoadMedia(c));
        EXPECT_EQ(ElementMovies(c), (std::vector<int>{6, 8}));
        EXPECT_EQ(c.m_EditView[0].m_RunningTime, 77) << "row 0 is the video being added";
        EXPECT_EQ(c.m_CurrentElement, k.after);
        // The content was never loaded as an owned or store video, so the row is still 0 and must
        // not become the pack's media type.
        EXPECT_EQ(c.m_LoadedMediaTypeRow, 0) << "the video's own values as loaded stay";
    }
}

TEST_F(OwnedMediaTest, an_empty_pack_loads_with_no_element_and_one_row)
{
    const int pack = AddToNewPack(6, "Soon empty");
    CEditorContent c = OpenPack(pack, 6);
    // Row 1 is the single element. The pack's record outlives it, so the same pack row can be
    // opened again and shows no element.
    PrepareElementRemoval(c, 1);
    ASSERT_TRUE(UpdateElementRecord(c, false));
    CEditorContent again = OpenPack(pack, 6);
    EXPECT_EQ(again.m_ElementCount, 0);
    // The one row left is row 0, which an editor content keeps even with nothing to list.
    EXPECT_EQ(again.m_EditView.size(), 1u);
    EXPECT_EQ(again.m_CurrentElement, 0);
    ExpectSound("emptying the pack");
}

TEST_F(OwnedMediaTest, an_owned_video_loads_its_values_and_a_new_video_the_recent_choices)
{
    const int v = StoreNewVideo(3, "DVD R2", L({"english", "french"}));
    CEditorContent c;
    // A pack row of -1 in the modes for single videos marks the movie as a series. The content
    // does not keep that value: its pack row is 0 afterwards.
    ASSERT_TRUE(LoadEditorContent(c, ViewOwnedVideo, v, -1, 3));
    EXPECT_TRUE(c.m_IsSeries);
    EXPECT_EQ(c.m_EditedPackRow, 0);
    EXPECT_EQ(c.m_MediaTypeText, "DVD R2");
    EXPECT_EQ(c.m_EditView[0].m_LanguageValues, L({"english", "french"}));
    EXPECT_EQ(c.m_EditView[0].m_LinkedRow, 3);
    EXPECT_EQ(c.m_DiscCount, 1);

    // The next new video starts from the last stored media type and language.
    CEditorContent n;
    ASSERT_TRUE(LoadEditorContent(n, AddNewVideo, 0, 0, 4));
    EXPECT_EQ(n.m_MediaTypeText, "DVD R2");
    // Two languages were stored, but the new video starts with the first of them and not with the
    // whole list.
    EXPECT_EQ(n.m_EditView[0].m_LanguageValues, L({"english"})) << "the seeded vocabulary's own spelling";
    EXPECT_EQ(n.m_DiscCount, 1);

    // A video file just associated gives its location and media type.
    CEditorContent f;
    // The two extra arguments are the location and the media type of the file. They take the place
    // of the recent media type, which would be DVD R2 here.
    ASSERT_TRUE(LoadEditorContent(f, AddNewVideo, 0, 0, 4, "/films/a.mkv", "File"));
    EXPECT_EQ(f.m_LocationText, "/films/a.mkv");
    EXPECT_EQ(f.m_MediaTypeText, "File");
    CStoreOutcome out = StoreEditorContent(f, false);
    ASSERT_TRUE(out.m_Stored);
    // Reads the record itself, so the location is known to be stored and not just left in the
    // content.
    EXPECT_EQ(S(latin1::ToWx((const char*)col::Location(OwnedVideoTable[f.m_EditedVideoRow]))), "/films/a.mkv");
    ExpectSound("storing videos");
}

TEST_F(OwnedMediaTest, a_new_collections_first_video_keeps_a_location_of_one_and_a_half_megabytes)
{
    // The first text of the owned videos' location column, large enough to
    // take a whole chunk of the column's memory at once.
    std::string location = "/films/";
    while (location.size() < 1500000)
        location += "a long folder name/";
    const int v = StoreNewVideo(3, "File", wxString(), location.c_str());
    ASSERT_GE(v, 0);
    // Compared inside EXPECT_TRUE, so a failure does not print two texts of one and a half
    // megabytes.
    EXPECT_TRUE((const char*)col::Location(OwnedVideoTable[v]) == location);
    const int rows = OwnedVideoTable.GetSize();
    ASSERT_EQ(Save(), SaveResult::Saved);
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    ASSERT_EQ(OwnedVideoTable.GetSize(), rows);
    EXPECT_TRUE((const char*)col::Location(OwnedVideoTable[v]) == location);
    ExpectSound("storing the video");
}

// The movie database's store tables, filled in memory for a test.
class StoreMediaTest : public OwnedMediaTest {
protected:
    // Builds a vocabulary table from its texts. The first one lands in row 0, the entry for
    // nothing chosen: empty in most tables, a blank for languages and sounds.
    static c4_View Vocabulary(std::initializer_list<const char*> texts)
    {
        c4_View v;
        v.AddProperty(col::Text);
        for (const char* t : texts) {
            c4_Row r;
            col::Text(r) = t;
            v.Add(r);
        }
        return v;
    }

    void SetUp() override
    {
        // The base class comes first because it opens the collection; the store tables below are
        // plain views in memory and are not part of the file.
        OwnedMediaTest::SetUp();
        MediaTypeTable = Vocabulary({"", "DVD R1", "Blu-ray"});
        StudioTable = Vocabulary({"", "Criterion"});
        EditionTable = Vocabulary({"", "Director's Cut"});
        PictureFormatTable = Vocabulary({"", "16:9"});
        LanguageTable = Vocabulary({" ", "english", "french"});
        SoundFormatTable = Vocabulary({" ", "mono"});
        SubtitleTable = Vocabulary({"", "english"});
        DetailTable = Vocabulary({"", "booklet"});
        // Encoded lists of vocabulary rows: two names rows 1 and 2, one names row 1. The same text
        // means english in one table and booklet in another, depending on the field that holds it.
        std::string two, one;
        AppendIdListRow(two, 1);
        AppendIdListRow(two, 2);
        AppendIdListRow(one, 1);

        ExistingVideoTable = c4_View();
        c4_Row v;
        // Media types are stored one below their row, so 1 is row 2, while the studio below holds
        // the row itself: 1 is Criterion.
        col::MediaType(v) = 1; // Blu-ray
        col::Studio(v) = 1;
        col::Edition(v) = 1;
        col::PictureFormat(v) = 1;
        col::DiscCount(v) = 2;
        col::Languages(v) = two;
        // Two encoded lists put together are the list of both, so this is mono for each of the two
        // languages.
        col::SoundFormats(v) = one + one;
        col::Subtitles(v) = one;
        col::Details(v) = one;
        col::ReleaseMonth(v) = 1999 * 13 + 4;
        col::RunningTime(v) = 131;
        ExistingVideoTable.Add(v);

        ExistingPackVideoTable = c4_View();
        c4_Row pv;
        col::MediaType(pv) = 0; // DVD R1
        col::Studio(pv) = 1;
        col::PictureFormat(pv) = 1;
        col::DiscCount(pv) = 3;
        col::Languages(pv) = one;
        col::SoundFormats(pv) = one;
        col::Details(pv) = one;
        col::RunningTime(pv) = 95;
        ExistingPackVideoTable.Add(pv);

        // The store pack of movies 11, 12 and 13, listed as holding four.
        PackLinkTable = c4_View();
        // Row 0 is filled first, since a link of 0 ends a chain; the real links start at row 1.
        PackLinkTable.SetSize(1);
        for (int movie : {13, 12, 11}) {
            c4_Row link;
            col::PackRef(link) = 0;
            col::Ref(link) = movie;
            // GetSize is read before the row is added, so each link points to the one added before
            // it: 13 gets row 1 and next 0, 12 gets row 2 and next 1, 11 gets row 3 and next 2.
            // Walking from row 3 therefore meets 11, 12, 13.
            col::NextOfPack(link) = PackLinkTable.GetSize() - 1;
            PackLinkTable.Add(link);
        }
        ExistingPackTable = c4_View();
        c4_Row sp;
        col::Text(sp) = "Box Set";
        col::Description(sp) = "Three films";
        col::PackSize(sp) = 4;
        // The link added last is the head of the chain, here row 3.
        col::Ref(sp) = PackLinkTable.GetSize() - 1;
        ExistingPackTable.Add(sp);
    }

    void TearDown() override
    {
        // The store tables are globals that the base class does not reset, so they are emptied
        // here before it runs.
        for (c4_View* v : {&MediaTypeTable, &StudioTable, &EditionTable, &PictureFormatTable, &LanguageTable,
                           &SoundFormatTable, &SubtitleTable, &DetailTable, &ExistingVideoTable,
                           &ExistingPackVideoTable, &PackLinkTable, &ExistingPackTable})
            *v = c4_View();
        OwnedMediaTest::TearDown();
    }
};

TEST_F(StoreMediaTest, a_store_video_loads_prefilled_and_is_added_as_an_owned_video)
{
    CEditorContent view;
    ASSERT_TRUE(LoadEditorContent(view, ViewStoreVideo, 0, 0, 9));
    EXPECT_EQ(view.m_MediaTypeText, "Blu-ray");
    EXPECT_EQ(view.m_StudioText, "Criterion");
    EXPECT_EQ(view.m_DiscCount, 2);
    EXPECT_EQ(view.m_ReleaseDate, 1999 * 13 + 4);
    const CEditorRow& r = view.m_EditView[0];
    EXPECT_EQ(r.m_EditionValue, "Director's Cut");
    EXPECT_EQ(r.m_ImageType, "16:9");
    EXPECT_EQ(r.m_LanguageValues, L({"english", "french"}));
    EXPECT_EQ(r.m_SoundValues, L({"mono", "mono"}));
    EXPECT_EQ(r.m_SubtitleValues, L({"english"}));
    EXPECT_EQ(r.m_DetailValues, L({"booklet"}));
    EXPECT_EQ(r.m_RunningTime, 131);

    CEditorContent add;
    // The edit button leads from viewing a store video to AddStoreVideo, which loads the same
    // values but can be stored.
    ASSERT_TRUE(LoadEditorContent(add, ModeAfterEditButton(ViewStoreVideo), 0, 0, 9));
    const CStoreOutcome out = StoreEditorContent(add, false);
    ASSERT_TRUE(out.m_Stored);
    EXPECT_EQ(out.m_NewMode, ViewOwnedVideo);
    CEditorContent owned;
    ASSERT_TRUE(LoadEditorContent(owned, ViewOwnedVideo, add.m_EditedVideoRow, 0, 9));
    EXPECT_EQ(owned.m_MediaTypeText, "Blu-ray");
    // The store writes the edition with capitals and the collection already has the entry in small
    // letters; the store must find that entry and not add a second one.
    EXPECT_EQ(owned.m_EditView[0].m_EditionValue, "director's cut") << "the seeded entry of that name";
    EXPECT_EQ(owned.m_EditView[0].m_RunningTime, 131);
    EXPECT_EQ(owned.m_DiscCount, 2);
    EXPECT_EQ(owned.m_EditView[0].m_LanguageValues, L({"english", "french"}));
    ExpectSound("adding a store video");
}

TEST_F(StoreMediaTest, a_store_video_of_a_series_brings_its_seasons_to_the_owned_video)
{
    // For a series the shop code field of a store video carries the seasons. The same row is
    // loaded below with -1 as a series and with 0 as a movie, and the text may appear for the
    // first alone.
    col::ShopCode(ExistingVideoTable[0]) = "S2-4";
    CEditorContent view;
    ASSERT_TRUE(LoadEditorContent(view, ViewStoreVideo, 0, -1, 9));
    EXPECT_TRUE(view.m_IsSeries);
    EXPECT_EQ(view.m_SeasonsText, "S2-4");
    CEditorContent movie;
    ASSERT_TRUE(LoadEditorContent(movie, ViewStoreVideo, 0, 0, 9));
    EXPECT_EQ(movie.m_SeasonsText, "") << "a movie's shop code is no seasons text";

    CEditorContent add;
    ASSERT_TRUE(LoadEditorContent(add, ModeAfterEditButton(ViewStoreVideo), 0, -1, 9));
    ASSERT_TRUE(StoreEditorContent(add, false).m_Stored);
    CEditorContent owned;
    ASSERT_TRUE(LoadEditorContent(owned, ViewOwnedVideo, add.m_EditedVideoRow, -1, 9));
    EXPECT_EQ(owned.m_SeasonsText, "S2-4");
}

TEST_F(StoreMediaTest, a_store_pack_walks_its_members_and_is_added_as_an_owned_pack)
{
    CEditorContent view;
    ASSERT_TRUE(LoadEditorContent(view, ViewStorePack, 0, 0, 12));
    EXPECT_EQ(view.m_PackName, "Box Set");
    EXPECT_EQ(view.m_PackDescription, "Three films");
    EXPECT_EQ(view.m_ElementCount, 3);
    EXPECT_TRUE(view.m_IncompletePack) << "listed as four, three found";
    // Movie 12 is in row 2, yet a store pack opens on row 1. The owned pack made from it below has
    // to stand on movie 12.
    EXPECT_EQ(view.m_CurrentElement, 1);
    EXPECT_EQ(ElementMovies(view), (std::vector<int>{11, 12, 13}));
    EXPECT_EQ(view.m_EditView[0].m_RunningTime, 95);
    EXPECT_EQ(view.m_EditView[2].m_ImageType, "16:9");
    EXPECT_EQ(view.m_PackDetailsText, L({"booklet"}));
    EXPECT_EQ(view.m_DiscCount, 3);

    // The same name twice: the second owned pack gets its own name.
    for (const char* expected : {"Box Set", "Box Set #2"}) {
        CEditorContent add;
        ASSERT_TRUE(LoadEditorContent(add, AddStorePack, 0, 0, 12));
        const CStoreOutcome out = StoreEditorContent(add, false);
        ASSERT_TRUE(out.m_Stored);
        EXPECT_EQ(out.m_NewMode, ViewOwnedPack);
        EXPECT_EQ(out.m_FrameTitle, wxString::Format("3-pack   %s", expected));
        EXPECT_EQ(add.m_PackName, expected);
        EXPECT_EQ(ElementMovies(add), (std::vector<int>{11, 12, 13}));
        EXPECT_EQ(add.m_EditView[add.m_CurrentElement].m_LinkedRow, 12);
        // The size counts the three elements really stored and not the four that the store listing
        // claims.
        EXPECT_EQ(col::PackSize(OwnedPackTable[add.m_EditedPackRow]), 3);
        ExpectSound(expected);
    }
    // Row 0 and the two packs just added.
    EXPECT_EQ(PackRecordCount, 3);
}

// ---------------------------------------------------------------------------
// Storing

TEST_F(OwnedMediaTest, store_refusals_leave_the_collection_as_it_was)
{
    CEditorContent c;
    ASSERT_TRUE(LoadEditorContent(c, AddNewVideo, 0, 0, 3));
    c.m_EditView[0].m_LanguageValues = L({" ", "English"});
    CStoreOutcome out = StoreEditorContent(c, false);
    EXPECT_FALSE(out.m_Stored);
    EXPECT_EQ(out.m_RefusalTitle, "Problem with Languages");
    EXPECT_EQ(out.m_RefusalLine2, "SILENT and TALKIE tracks");

    c.m_EditView[0].m_LanguageValues = L({"English"});
    // Blanks alone count as an empty media type. The languages were put right just before, so this
    // refusal is the one that shows.
    c.m_MediaTypeText = "  ";
    out = StoreEditorContent(c, false);
    EXPECT_FALSE(out.m_Stored);
    EXPECT_EQ(out.m_RefusalTitle, "ABORTED: media type is empty");
    EXPECT_EQ(out.m_RefusalLine1, "You MUST enter a media type");
    // Still 1, which is row 0 alone: the refused store has added neither a video nor a movie
    // record.
    EXPECT_EQ(VideoRecordCount, 1);
    EXPECT_EQ(CollectionMovieCount, 1);

    // A seasons text the collection cannot store (a NUL) is refused with its
    // reason, never stored mangled.
    c.m_MediaTypeText = "DVD";
    // The NUL stands inside the text, after S1. Read as a C string the text would end there and
    // lose its 2.
    c.m_SeasonsText = wxString("S1", 2) + wxUniChar(0) + "2";
    log.failures.clear();
    out = StoreEditorContent(c, false);
    EXPECT_FALSE(out.m_Stored);
    ASSERT_EQ(log.failures.size(), 1u);
    // rfind from position 0 asks whether the message begins with the title.
    EXPECT_EQ(log.failures[0].rfind(UnstorableTextTitle, 0), 0u) << log.failures[0];
    EXPECT_EQ(VideoRecordCount, 1);
    EXPECT_EQ(CollectionMovieCount, 1);

    // One beyond Latin-1 (an en dash) is stored whole.
    c.m_SeasonsText = wxString::FromUTF8("S1\u20132");
    log.failures.clear();
    out = StoreEditorContent(c, false);
    EXPECT_TRUE(out.m_Stored);
    EXPECT_TRUE(log.failures.empty());
    ASSERT_EQ(VideoRecordCount, 2);
    // Reads with FieldWxText, as the en dash has no place in Latin-1, which the other tests use to
    // read their fields.
    EXPECT_EQ(FieldWxText(col::Seasons(OwnedVideoTable[1])), wxString::FromUTF8("S1\u20132"));
}

TEST_F(OwnedMediaTest, editing_a_video_keeps_its_row_and_barcode_and_moves_its_count)
{
    const int v = StoreNewVideo(3, "DVD R1");
    // Set in the record directly, without passing through the editor content; the store rewrites
    // the row and has to leave this field as it is.
    col::BarcodeText(OwnedVideoTable[v]) = "0123456789012";
    CEditorContent c;
    ASSERT_TRUE(LoadEditorContent(c, ViewOwnedVideo, v, 0, 3));
    // A content is loaded in its view mode and then switched, which is what the edit button does
    // to an open editor.
    c.m_Mode = EditOwnedVideo;
    c.m_MediaTypeText = "DVD R2";
    const CStoreOutcome out = StoreEditorContent(c, false);
    ASSERT_TRUE(out.m_Stored);
    EXPECT_EQ(c.m_EditedVideoRow, v);
    EXPECT_EQ(VideoRecordCount, 2);
    EXPECT_STREQ((const char*)col::BarcodeText(OwnedVideoTable[v]), "0123456789012");
    // After the store the content remembers the new media type as the loaded one, so a further
    // edit compares with what is now in the record.
    EXPECT_EQ(c.m_LoadedMediaTypeRow, col::MediaType(OwnedVideoTable[v]) + 1);
    ExpectSound("editing");
}

TEST_F(OwnedMediaTest, moving_a_loaned_video_into_a_pack_keeps_the_loan_and_the_owned_count)
{
    const int pack = AddToNewPack(6, "Box");
    const int v = StoreNewVideo(3, "DVD R1");
    const int rec = RecordOf(3);
    // The counter is kept apart from the flag word, so both are set here; setting just one would
    // make the collection unsound before the move begins.
    col::FlagWord(MovieRecord(rec)) = 64; // loaned
    LoanedMovieCount = 1;
    const int owned = OwnedMovieCount;

    CEditorContent c;
    ASSERT_TRUE(LoadEditorContent(c, ViewOwnedVideo, v, 0, 3));
    c.m_Mode = EditOwnedVideo;
    c.m_Mode = ModeAfterPackChoice(c.m_Mode, true);
    ASSERT_EQ(c.m_Mode, EditVideoInPack);
    c.m_EditedPackRow = pack;
    ASSERT_TRUE(ReRegisterForPack(c, -1, nullptr));
    // Choosing a pack for an owned video remembers the single video for removal. The store then
    // adds the pack element first and removes this row afterwards.
    EXPECT_EQ(c.m_RemovalRow, v);
    EXPECT_EQ(ElementMovies(c), (std::vector<int>{6}));
    // When the single video leaves (the page is told of it then), the pack
    // membership and its count are already there.
    CurrentMovie = 3;
    std::vector<std::string> seen;
    // Notes at each call whether the movie is linked to a pack and counted there. The first entry
    // shows the state at the moment the single video leaves.
    Seams().OwnedVideosChanged = [&](int movie) {
        c4_RowRef rec = MovieRecord(RecordOf(movie));
        const char* packs = col::PackMediaCounts(rec);
        seen.push_back(std::string(col::FirstPackLink(rec) != 0 ? "linked" : "unlinked") + "," +
                       (packs && *packs ? "counted" : "uncounted"));
    };
    const CStoreOutcome out = StoreEditorContent(c, false);
    ASSERT_FALSE(seen.empty());
    // If the single video went before the pack element was in place, the movie would own nothing
    // for a moment, and its record and loan could be lost.
    EXPECT_EQ(seen[0], "linked,counted");
    ASSERT_TRUE(out.m_Stored);
    EXPECT_EQ(out.m_NewMode, ViewOwnedPack);
    EXPECT_EQ(out.m_FrameTitle, "2-pack   Box");
    EXPECT_EQ(col::FlagWord(MovieRecord(RecordOf(3))), 64);
    EXPECT_EQ(LoanedMovieCount, 1);
    // The movie owned a video before and owns a pack element now, so the number of owned movies
    // stays the same.
    EXPECT_EQ(OwnedMovieCount, owned);
    EXPECT_EQ(col::FirstVideo(MovieRecord(RecordOf(3))), 0);
    EXPECT_EQ(ElementMovies(c), (std::vector<int>{6, 3}));
    ExpectSound("moving into a pack");
}

TEST_F(OwnedMediaTest, storing_an_edited_pack_keeps_the_rows_and_a_grown_pack_is_reloaded)
{
    const int pack = AddToNewPack(6, "Keep");
    ASSERT_TRUE(AddToPack(8, pack));
    CEditorContent c = OpenPack(pack, 8);
    c.m_Mode = EditOwnedPack;
    c.m_EditView[2].m_RunningTime = 99;
    // A marker that loading the elements again would overwrite. Finding it after the store shows
    // that a pack of unchanged size keeps the rows it has in the editor.
    c.m_EditView[2].m_Lower = "zzz-not-reloaded";
    const CStoreOutcome out = StoreEditorContent(c, false);
    ASSERT_TRUE(out.m_Stored);
    EXPECT_EQ(c.m_EditView[2].m_Lower, "zzz-not-reloaded");
    // For a pack element m_VideoChain is its row in the element table, which leads from the edit
    // row to the stored record.
    EXPECT_EQ(col::RunningTime(OwnedPackElementTable[c.m_EditView[2].m_VideoChain]), 99);
    EXPECT_EQ(out.m_FrameTitle, "2-pack   Keep");
    ExpectSound("storing the pack");
}

TEST_F(OwnedMediaTest, recent_choices_put_new_ids_first_and_keep_silent_as_an_entry)
{
    // before is the list as it stands, stored the vocabulary rows of the video just stored, and
    // after the expected start of the list. Positions beyond it must be 0.
    struct Case {
        std::vector<int> before;
        std::vector<int> stored;
        bool skipUnset;
        std::vector<int> after;
    } cases[] = {
        // A, B stored over B, X: A, B, X.
        {{2, 7}, {5, 2}, false, {5, 2, 7}},
        // An id further down moves up, the others down one.
        {{1, 2, 3, 4}, {3}, false, {3, 1, 2, 4}},
        // Silent (row 0) is kept as a real entry.
        {{2}, {0, 2}, false, {-1, 2}},
        // Pack details: unset ids use no position.
        {{4}, {0, 6}, true, {6, 4}},
        // At most five ids are taken.
        {{}, {1, 2, 3, 4, 5, 6, 7}, false, {1, 2, 3, 4, 5}},
        // A full list drops its last entry.
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11}, false, {11, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& k : cases) {
        // Unused positions hold 0. That is why silent, row 0 of its vocabulary, cannot be kept as
        // 0 and appears as -1 in the list.
        for (int i = 0; i < kRecentEntries; ++i)
            col::InfoValue(CollectionInfoView[kRecentLanguagesInfoRow + i]) = i < (int)k.before.size() ? k.before[i] : 0;
        std::string ids;
        for (int id : k.stored)
            AppendIdListRow(ids, id);
        PushRecentIds(kRecentLanguagesInfoRow, ids, k.skipUnset);
        std::vector<int> expected = k.after;
        expected.resize(kRecentEntries, 0);
        EXPECT_EQ(RecentEntries(kRecentLanguagesInfoRow), expected);
    }
    // The two codes are crossed: the entry -1 is row 0, silent, and the entry 0 is no row at all,
    // for which -1 is returned. Other entries are rows as they stand.
    EXPECT_EQ(RecentEntryRow(-1), 0);
    EXPECT_EQ(RecentEntryRow(0), -1);
    EXPECT_EQ(RecentEntryRow(7), 7);
}

TEST_F(OwnedMediaTest, added_language_lines_take_recent_entries_then_the_vocabulary)
{
    const int french = FindOrAddName(UserLanguageTable, "french", kReservedLanguages);
    // The expected order below depends on this row: once the recent entries are used up, the
    // vocabulary is searched and english is its first spoken language.
    ASSERT_STREQ((const char*)col::Text(UserLanguageTable[1]), "english");
    for (int i = 0; i < kRecentEntries; ++i)
        col::InfoValue(CollectionInfoView[kRecentLanguagesInfoRow + i]) = 0;
    col::InfoValue(CollectionInfoView[kRecentLanguagesInfoRow]) = -1; // silent, most recent
    col::InfoValue(CollectionInfoView[kRecentLanguagesInfoRow + 1]) = french;

    CEditorContent c;
    ASSERT_TRUE(LoadEditorContent(c, AddNewVideo, 0, 0, 3));
    c.m_EditView[0].m_LanguageValues = L({"German"});
    // One sound for the one language, so that the lists start out parallel.
    c.m_EditView[0].m_SoundValues = L({" "});
    AddListLine(c, LanguageList); // silent is not a stop: it is the first candidate
    EXPECT_EQ(c.m_EditView[0].m_LanguageValues, L({"German", " "}));
    AddListLine(c, LanguageList); // silent is on a line: the next entry
    EXPECT_EQ(c.m_EditView[0].m_LanguageValues, L({"German", " ", "french"}));
    AddListLine(c, LanguageList); // the recent ones are used: the vocabulary
    EXPECT_EQ(c.m_EditView[0].m_LanguageValues, L({"German", " ", "french", "english"}));
    // Each added language brought an unspecified sound with it: four languages, four blanks.
    EXPECT_EQ(c.m_EditView[0].m_SoundValues, L({" ", " ", " ", " "}));
    // Every vocabulary language on a line: an empty line, unspecified sound.
    for (int r = 1; r < UserLanguageTable.GetSize(); ++r) {
        const wxString t = latin1::ToWx((const char*)col::Text(UserLanguageTable[r]));
        // Searching for the text together with its end mark keeps a name from counting as present
        // when it is just the beginning of a longer one.
        if (!t.empty() && c.m_EditView[0].m_LanguageValues.Find(t + wxString(kListItemEnd)) == wxNOT_FOUND)
            c.m_EditView[0].m_LanguageValues += t + wxString(kListItemEnd);
    }
    const wxString before = c.m_EditView[0].m_LanguageValues;
    AddListLine(c, LanguageList);
    // An empty line adds nothing but the end mark, and dropping the line takes exactly that mark
    // away again.
    EXPECT_EQ(c.m_EditView[0].m_LanguageValues, before + wxString(kListItemEnd));
    DropListLine(c, LanguageList);
    EXPECT_EQ(c.m_EditView[0].m_LanguageValues, before);
    DropListLine(c, PackDetailList); // nothing to drop
    EXPECT_EQ(c.m_PackDetailsText, "");
}

TEST_F(OwnedMediaTest, a_stored_silent_language_is_offered_again)
{
    StoreNewVideo(3, "DVD R1", L({" "}));
    // The stored silent language arrives as -1 at the head of the recent list; as 0 it would look
    // like an unused position.
    EXPECT_EQ(RecentEntries(kRecentLanguagesInfoRow)[0], -1);
    CEditorContent c;
    ASSERT_TRUE(LoadEditorContent(c, AddNewVideo, 0, 0, 4));
    c.m_EditView[0].m_LanguageValues = L({"english"});
    // Silent, the most recent language, comes before the vocabulary.
    EXPECT_EQ(ListLineCandidate(c, LanguageList), " ");
}

// ---------------------------------------------------------------------------
// Removals

// The stored description of a file: its text follows its varint length in
// the table of contents.
bool FileStoresDescription(const std::string& path, const std::string& description)
{
    // Writes the length in groups of seven bits, highest first, with the top bit set on the last
    // byte: 300 = 2 * 128 + 44 becomes 02 AC. The length in front makes the match exact, so a
    // layout that is merely the beginning of a longer one is not found.
    std::string length;
    size_t n = description.size();
    do {
        length.insert(length.begin(), static_cast<char>(n & 0x7F));
        n >>= 7;
    } while (n);
    length.back() = static_cast<char>(length.back() | 0x80);
    return testsupport::ReadFile(path).find(length + description) != std::string::npos;
}

// The owned videos' view as collection files held it before the seasons
// column: taken from the earlier full layout.
std::string EarlierOwnedVideoView()
{
    const std::string& earlier = schema::EarlierFullCollectionLayout();
    // The search includes the comma before the name and the bracket after it, so a longer name
    // that contains this one does not match.
    const size_t at = earlier.find(std::string(",") + code::ExistingVideoTable + "[");
    const size_t end = earlier.find(']', at);
    // Skips the comma and ends with the closing bracket. The first bracket found is the right one
    // as long as the view holds no view of its own.
    return earlier.substr(at + 1, end - at);
}

TEST_F(OwnedMediaTest, a_series_video_keeps_its_seasons_or_episodes_through_a_store_and_a_reopen)
{
    struct Case { const char* seasons; const char* episodes; const char* stored; int movie; };
    const Case cases[] = {
        {"2-4", "", "S2-4", 3},
        {"3", "", "S3", 4},
        {"", "1+2+3", "1+2+3", 5},
        {"", "all", "all", 6},
        {"10", "1.8", "S10", 7}, // the seasons win over the episodes
        {"", "", "", 8},
    };
    std::vector<int> rows;
    for (const Case& k : cases) {
        CEditorContent c;
        // The -1 opens a series. The movies differ, so each case has a record and a video row of
        // its own.
        ASSERT_TRUE(LoadEditorContent(c, AddNewVideo, 0, -1, k.movie));
        ASSERT_TRUE(c.m_IsSeries);
        c.m_SeasonsText = GatheredSeasons(k.seasons, k.episodes);
        ASSERT_TRUE(StoreEditorContent(c, false).m_Stored) << k.stored;
        rows.push_back(c.m_EditedVideoRow);
    }
    ASSERT_EQ(Save(), SaveResult::Saved);
    // Looks into the file before it is opened again, so the layout found there is the one this
    // save wrote.
    EXPECT_TRUE(FileStoresDescription(collection, schema::ShortCollectionLayout()));
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].stored);
        EXPECT_STREQ((const char*)col::Seasons(OwnedVideoTable[rows[i]]), cases[i].stored);
        CEditorContent c;
        ASSERT_TRUE(LoadEditorContent(c, ViewOwnedVideo, rows[i], -1, cases[i].movie));
        EXPECT_EQ(S(c.m_SeasonsText), cases[i].stored);
    }

    // An edit of the first one changes its text; an edit that leaves the
    // text alone keeps it, for a series and for a video opened as no series.
    CEditorContent edit;
    ASSERT_TRUE(LoadEditorContent(edit, ViewOwnedVideo, rows[0], -1, 3));
    edit.m_Mode = EditOwnedVideo;
    edit.m_SeasonsText = GatheredSeasons("", "1+2+3");
    ASSERT_TRUE(StoreEditorContent(edit, false).m_Stored);
    CEditorContent keep;
    // Opened with 0, so the content does not count as a series, while the record has S3. Storing
    // another media type must not clear that text.
    ASSERT_TRUE(LoadEditorContent(keep, ViewOwnedVideo, rows[1], 0, 4));
    keep.m_Mode = EditOwnedVideo;
    keep.m_MediaTypeText = "DVD R2";
    ASSERT_TRUE(StoreEditorContent(keep, false).m_Stored);
    ASSERT_EQ(Save(), SaveResult::Saved);
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    EXPECT_STREQ((const char*)col::Seasons(OwnedVideoTable[rows[0]]), "1+2+3");
    EXPECT_STREQ((const char*)col::Seasons(OwnedVideoTable[rows[1]]), "S3");
    ExpectSound("storing series videos");
}

TEST_F(OwnedMediaTest, a_collection_written_before_the_seasons_column_opens_and_saves_it)
{
    const int v = StoreNewVideo(3, "DVD R2", L({"english"}), "Shelf 2");
    const int w = StoreNewVideo(4);
    ASSERT_EQ(Save(), SaveResult::Saved);
    // Closes the collection and drops its views before the file is opened below through a storage
    // of its own.
    WorkingCopy = c4_Storage();
    for (int i = 0; i < schema::kCollectionViewCount; ++i)
        CollectionView(i) = c4_View();
    {
        // The file as an earlier version wrote it: the owned videos without
        // the column, written whole so that no trace of the column is left.
        c4_Storage s(collection.c_str(), 0);
        ASSERT_TRUE(s.IsValid()) << s.ErrorText();
        // Asking for the view with the earlier description gives it the earlier columns; the rows
        // stay, and the seasons are gone from this storage.
        c4_View videos = s.GetAs(EarlierOwnedVideoView().c_str());
        // Row 0 and the two videos stored above.
        ASSERT_EQ(videos.GetSize(), 3);
        const std::string earlier = collection + ".earlier";
        FILE* f = std::fopen(earlier.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        {
            // The stream owns f and closes it at the end of this block, so all bytes are written
            // before the file is renamed.
            c4_FileStream out(f, true);
            ASSERT_TRUE(s.SaveTo(out));
        }
        // Lets go of the collection file before the rename puts the earlier one in its place.
        s = c4_Storage();
        ASSERT_EQ(std::rename(earlier.c_str(), collection.c_str()), 0);
    }
    // Makes sure that the file really has the earlier layout; without this the rest could pass on
    // a file that already has the column.
    ASSERT_TRUE(FileStoresDescription(collection, schema::EarlierShortCollectionLayout()));
    ASSERT_FALSE(FileStoresDescription(collection, schema::ShortCollectionLayout()));
    EXPECT_TRUE(CollectionFileProblem(collection).empty()) << S(CollectionFileProblem(collection));

    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    ASSERT_EQ(OwnedVideoTable.GetSize(), 3);
    EXPECT_STREQ((const char*)col::Location(OwnedVideoTable[v]), "Shelf 2");
    // The second video still points to the record of its movie, so the added column has not
    // shifted rows or links.
    EXPECT_EQ(col::Ref(OwnedVideoTable[w]), RecordOf(4));
    // A row written before the column existed reads as an empty text.
    EXPECT_STREQ((const char*)col::Seasons(OwnedVideoTable[v]), "");
    CEditorContent c;
    ASSERT_TRUE(LoadEditorContent(c, ViewOwnedVideo, v, -1, 3));
    EXPECT_EQ(S(c.m_SeasonsText), "");
    EXPECT_EQ(c.m_EditView[0].m_LanguageValues, L({"english"}));
    ExpectSound("opening an earlier file");

    c.m_Mode = EditOwnedVideo;
    c.m_SeasonsText = "S2-4";
    ASSERT_TRUE(StoreEditorContent(c, false).m_Stored);
    ASSERT_EQ(Save(), SaveResult::Saved);
    // Saving wrote the new layout into the same file, so the column is there from now on.
    EXPECT_TRUE(FileStoresDescription(collection, schema::ShortCollectionLayout()));
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    EXPECT_STREQ((const char*)col::Seasons(OwnedVideoTable[v]), "S2-4");
    EXPECT_STREQ((const char*)col::Location(OwnedVideoTable[v]), "Shelf 2");
    EXPECT_EQ(col::Ref(OwnedVideoTable[w]), RecordOf(4));
    ExpectSound("saving an earlier file");
}

TEST_F(OwnedMediaTest, removing_a_video_moves_the_last_rows_seasons_with_it)
{
    const int a = StoreNewVideo(3);
    StoreNewVideo(4);
    CEditorContent series;
    ASSERT_TRUE(LoadEditorContent(series, AddNewVideo, 0, -1, 5));
    series.m_SeasonsText = "S2-4";
    ASSERT_TRUE(StoreEditorContent(series, false).m_Stored);
    const int last = series.m_EditedVideoRow;
    ASSERT_EQ(last, OwnedVideoTable.GetSize() - 1);
    // Row a gets a text of its own, so a seasons text left behind there could not be mistaken for
    // the one that moves in.
    col::Seasons(OwnedVideoTable[a]) = "1+2+3";

    CEditorContent first;
    ASSERT_TRUE(LoadEditorContent(first, ViewOwnedVideo, a, -1, 3));
    PrepareVideoRemoval(first);
    // Removal takes two steps: PrepareVideoRemoval notes the record and the row, and
    // UpdateOwnedRecord removes them. Between the two a user may still be asked to confirm.
    ASSERT_TRUE(UpdateOwnedRecord(first));
    // last was the highest row, so the size now equals it. The series video has moved from that
    // row into row a.
    ASSERT_EQ(OwnedVideoTable.GetSize(), last);
    EXPECT_STREQ((const char*)col::Seasons(OwnedVideoTable[a]), "S2-4");
    // The link from the movie's record has to be turned to the new row, or it would point past the
    // end of the table.
    EXPECT_EQ(col::FirstVideo(MovieRecord(RecordOf(5))), a);
    ExpectSound("removing a video before a series video");
    ASSERT_EQ(Save(), SaveResult::Saved);
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    CEditorContent moved;
    ASSERT_TRUE(LoadEditorContent(moved, ViewOwnedVideo, a, -1, 5));
    EXPECT_EQ(S(moved.m_SeasonsText), "S2-4");
}

TEST_F(OwnedMediaTest, removing_a_video_moves_the_last_row_and_its_open_editor_follows)
{
    const int a = StoreNewVideo(3);
    const int b = StoreNewVideo(4);
    const int c = StoreNewVideo(3);
    // Row 0 is no video, so the three stores get the rows 1, 2 and 3, and the third is the one
    // that will move.
    ASSERT_EQ(c, 3);
    CEditorContent last;
    ASSERT_TRUE(LoadEditorContent(last, ViewOwnedVideo, c, 0, 3));
    // Enters the content among the open editors, where a removal finds it and corrects the rows it
    // holds. It must not outlive the content it refers to.
    CEditorContentRegistration reg(last);
    c4_Row entry;
    col::WindowId(entry) = 77;
    col::RowId(entry) = c;
    // An entry such as an open window in mode 2 has. The removal has to change its row id from 3
    // to 1 along with the content.
    OpenEditorLists[2].Add(entry);

    CEditorContent first;
    ASSERT_TRUE(LoadEditorContent(first, ViewOwnedVideo, a, 0, 3));
    PrepareVideoRemoval(first);
    ASSERT_TRUE(UpdateOwnedRecord(first));
    EXPECT_EQ(VideoRecordCount, 3);
    EXPECT_EQ(last.m_EditedVideoRow, a);
    EXPECT_EQ(last.m_EditView[0].m_VideoChain, a);
    EXPECT_EQ(col::RowId(OpenEditorLists[2][0]), a);
    ExpectSound("removing a video");

    // The movie's last video: the record goes, the page is told.
    CEditorContent other;
    ASSERT_TRUE(LoadEditorContent(other, ViewOwnedVideo, b, 0, 4));
    PrepareVideoRemoval(other);
    ASSERT_TRUE(UpdateOwnedRecord(other));
    // The movie had no other video, rating or mark, so nothing keeps its record.
    EXPECT_EQ(RecordOf(4), 0);
    ExpectSound("removing the last video of a movie");
    // A confirmation pending while another removal moved the movie's record
    // still removes the right video.
    const int d = StoreNewVideo(14);
    const int e = StoreNewVideo(15);
    CEditorContent pending;
    ASSERT_TRUE(LoadEditorContent(pending, ViewOwnedVideo, e, 0, 15));
    PrepareVideoRemoval(pending);
    // Kept to show later that the record really moved; otherwise the pending removal would not be
    // put to the test.
    const int recordBefore = pending.m_RemovalRecord;
    CEditorContent first14;
    ASSERT_TRUE(LoadEditorContent(first14, ViewOwnedVideo, d, 0, 14));
    // Registered like the content of an open frame, before the other removal runs.
    auto pendingReg = std::make_unique<CEditorContentRegistration>(pending);
    PrepareVideoRemoval(first14);
    ASSERT_TRUE(UpdateOwnedRecord(first14)); // record of 14 goes, 15's moves into it
    ASSERT_NE(RecordOf(15), recordBefore);
    ASSERT_TRUE(UpdateOwnedRecord(pending));
    pendingReg.reset(); // its frame closes
    EXPECT_EQ(RecordOf(15), 0);
    ExpectSound("a pending removal after a record moved");
    // A row that is not that movie's video is refused.
    other.m_RemovalRecord = RecordOf(3);
    // A row outside the table together with a valid record: the removal must return false and
    // change nothing.
    other.m_RemovalRow = 99;
    EXPECT_FALSE(UpdateOwnedRecord(other));
}

TEST_F(OwnedMediaTest, extracting_an_element_makes_a_whole_video_and_leaves_the_pack_editor_alone)
{
    const int pack = AddToNewPack(6, "Extract");
    ASSERT_TRUE(AddToPack(8, pack));
    ASSERT_TRUE(AddToPack(10, pack));
    // The pack has details, the element its own: the video gets both.
    std::string packDetails, elementDetails;
    AppendIdListRow(packDetails, FindOrAddName(UserDetailTable, "Booklet", kReservedDetails));
    AppendIdListRow(elementDetails, FindOrAddName(UserDetailTable, "Commentary", kReservedDetails));
    col::Details(OwnedPackTable[pack]) = packDetails;
    CEditorContent c = OpenPack(pack, 8);
    CEditorContentRegistration reg(c);
    const int index = c.m_CurrentElement;
    ASSERT_EQ(c.m_EditView[index].m_LinkedRow, 8);
    // Written to the records after the pack was loaded, like the location, studio and date below.
    // The extracted video has to show these values, so the extraction must read the records and
    // not the content.
    col::Details(OwnedPackElementTable[c.m_EditView[index].m_VideoChain]) = elementDetails;
    col::Location(OwnedPackTable[pack]) = "Shelf 4";
    col::Studio(OwnedPackTable[pack]) = 7;
    col::ReleaseMonth(OwnedPackTable[pack]) = 2003 * 13 + 4;
    const std::vector<CEditorRow> rowsBefore = c.m_EditView;

    PrepareElementRemoval(c, index);
    int video = 0;
    // With true the element becomes a single video, whose new row comes back through the last
    // argument; with false it would just be removed.
    ASSERT_TRUE(UpdateElementRecord(c, true, &video));
    ASSERT_GT(video, 0);
    EXPECT_EQ(c.m_EditView.size(), rowsBefore.size()) << "the pack editor's rows are left to RemoveElementFromPack";
    c4_RowRef v = OwnedVideoTable[video];
    EXPECT_EQ(col::Ref(v), RecordOf(8));
    // The pack's disc count does not apply to the film taken out of it, so the new video starts
    // with one disc.
    EXPECT_EQ(col::DiscCount(v), 1);
    EXPECT_EQ(col::MediaType(v), col::MediaType(OwnedPackTable[pack]));
    EXPECT_STREQ((const char*)col::Location(v), "Shelf 4");
    EXPECT_EQ(col::Studio(v), 7) << "the pack's studio";
    EXPECT_EQ(col::ReleaseMonth(v), 2003 * 13 + 4) << "the pack's release date";
    // Two entries: Booklet from the pack and Commentary from the element.
    EXPECT_EQ(DecodeIdList((const char*)col::Details(v)).size(), 2u);
    EXPECT_STREQ((const char*)col::Seasons(v), "") << "the pack's editor holds no seasons";
    EXPECT_EQ(col::FirstVideo(MovieRecord(RecordOf(8))), video);

    // The second half of an extraction. The records are changed already; this takes the row out of
    // the editor's content and gives the new frame title, 3-pack becoming 2-pack.
    const CElementRemovalOutcome out = RemoveElementFromPack(c, ElementExtracted, 8, "3-pack   Extract");
    EXPECT_EQ(out.m_FrameTitle, "2-pack   Extract");
    EXPECT_EQ(c.m_ElementCount, 2);
    EXPECT_EQ(col::PackSize(OwnedPackTable[pack]), 2);
    ExpectSound("extracting");

    // The new video opens in mode 2 with its values.
    CEditorContent single;
    ASSERT_TRUE(LoadEditorContent(single, ViewOwnedVideo, video, 0, 8));
    EXPECT_EQ(single.m_LocationText, "Shelf 4");
    EXPECT_EQ(S(single.m_SeasonsText), "");

    // A pack editor that holds a seasons text hands it to the extracted video.
    c.m_SeasonsText = "S1";
    // The current row is read again because the removal above has shifted the rows.
    const int next = c.m_CurrentElement;
    const int nextMovie = c.m_EditView[next].m_LinkedRow;
    PrepareElementRemoval(c, next);
    int second = 0;
    ASSERT_TRUE(UpdateElementRecord(c, true, &second));
    EXPECT_STREQ((const char*)col::Seasons(OwnedVideoTable[second]), "S1");
    RemoveElementFromPack(c, ElementExtracted, nextMovie, "2-pack   Extract");
    ExpectSound("extracting with a seasons text");
}

TEST_F(OwnedMediaTest, removing_the_current_last_element_makes_the_previous_current)
{
    const int pack = AddToNewPack(6, "Three");
    ASSERT_TRUE(AddToPack(8, pack));
    ASSERT_TRUE(AddToPack(10, pack));
    // The pack holds movies 6, 8 and 10 in rows 1, 2 and 3. showMovie is the movie the page should
    // turn to, or -1 if the current movie stays.
    struct Case {
        int editorMovie; // current element's movie
        int remove;      // edit row removed
        int current;     // current row after
        int showMovie;
    } cases[] = {
        {10, 3, 2, 8},  // the last, current: the previous becomes current
        {6, 3, 1, -1},  // after the current: it stays
        {10, 1, 2, -1}, // before the current: it moves up
        {8, 2, 2, 10},  // the current, not the last: the next takes its row
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.remove);
        CEditorContent c = OpenPack(pack, k.editorMovie);
        PrepareElementRemoval(c, k.remove);
        // The records are not touched here, as UpdateElementRecord is never called. So the cases
        // can all start from the same pack of three.
        const CElementRemovalOutcome out = RemoveElementFromPack(c, ElementNotStored, k.editorMovie, "3-pack   Three");
        EXPECT_EQ(c.m_CurrentElement, k.current);
        // Whatever row is current afterwards, the editor's movie has to be the movie of that row.
        EXPECT_EQ(c.m_EditorMovie, c.m_EditView[k.current].m_LinkedRow);
        EXPECT_EQ(out.m_ShowMovie, k.showMovie);
        EXPECT_EQ(out.m_FrameTitle, "2-pack   Three");
        EXPECT_EQ(col::PackSize(OwnedPackTable[pack]), 3) << "a pack not stored keeps its size";
    }
}

TEST_F(OwnedMediaTest, removing_elements_and_packs_repoints_every_moved_row)
{
    // Three packs sharing movies, so that every removal moves rows of others.
    const int p1 = AddToNewPack(6, "One");
    ASSERT_TRUE(AddToPack(8, p1));
    const int p2 = AddToNewPack(8, "Two");
    ASSERT_TRUE(AddToPack(10, p2));
    ASSERT_TRUE(AddToPack(6, p2));
    const int p3 = AddToNewPack(12, "Three");
    ASSERT_TRUE(AddToPack(6, p3));
    ExpectSound("building");

    CEditorContent view3 = OpenPack(p3, 12);
    CEditorContentRegistration reg3(view3);
    c4_Row entry;
    col::WindowId(entry) = 5;
    col::RowId(entry) = p3;
    // An entry for an open window in mode 3 that shows pack Three. It must follow when that pack
    // gets another row.
    OpenEditorLists[3].Add(entry);

    // The first element row of pack 1 goes: the last element (of pack 3) moves.
    CEditorContent view1 = OpenPack(p1, 6);
    auto reg1 = std::make_unique<CEditorContentRegistration>(view1);
    // Movie 6 stands in the first row of pack One. It is in the two other packs as well, so its
    // record and its links there have to survive.
    PrepareElementRemoval(view1, view1.m_CurrentElement);
    ASSERT_TRUE(UpdateElementRecord(view1, false));
    RemoveElementFromPack(view1, ElementRemoved, 6, "2-pack   One");
    ExpectSound("removing an element");

    // The whole of pack 1 goes: pack 3, the last, takes its row.
    ASSERT_TRUE(UpdateAllElements(view1));
    reg1.reset(); // its frame closes
    // Row 0 and the packs Two and Three.
    EXPECT_EQ(PackRecordCount, 3);
    EXPECT_EQ(view3.m_EditedPackRow, p1);
    EXPECT_EQ(col::RowId(OpenEditorLists[3][0]), p1);
    EXPECT_EQ(RecordOf(6) != 0, true) << "movie 6 is still in packs Two and Three";
    ExpectSound("removing a pack");

    // p2 is still right: when a row goes, the last one moves into its place and the rows between
    // keep their numbers.
    CEditorContent view2 = OpenPack(p2, 8);
    ASSERT_TRUE(UpdateAllElements(view2));
    ExpectSound("removing the second pack");
    // Movie 10 was in pack Two alone and movie 8 in packs One and Two, so with both packs gone
    // neither owns anything.
    EXPECT_EQ(RecordOf(10), 0) << "a movie left with nothing owned loses its record";
    EXPECT_EQ(RecordOf(8), 0);
}

// ---------------------------------------------------------------------------
// Damage

TEST_F(OwnedMediaTest, damaged_chains_are_reported_with_the_file_name_and_never_followed_forever)
{
    struct Case {
        const char* what;
        bool cycle; // else a link out of the table
    } cases[] = {{"a cycle", true}, {"a link out of the table", false}};
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int pack = AddToNewPack(6, ("Damaged " + std::to_string(++n)).c_str());
        ASSERT_TRUE(AddToPack(8, pack));
        // The chain is newest first and the pack has two elements, so head is the element added
        // last and its next is the tail.
        const int head = col::Ref(OwnedPackTable[pack]);
        const int tail = col::Next(OwnedPackElementTable[head]);
        // The tail's link should be 0, the end. Pointing it at the head makes a circle, and 999 is
        // a row that the small table does not have.
        col::Next(OwnedPackElementTable[tail]) = k.cycle ? head : 999;
        log.failures.clear();

        CEditorContent c;
        EXPECT_FALSE(LoadEditorContent(c, ViewOwnedPack, 0, pack, 6));
        // A damaged chain must not leave half a pack in the editor; row 0 alone is kept.
        EXPECT_EQ(c.m_EditView.size(), 1u);
        const std::vector<wxString> reports = TakeCollectionDamageReports();
        // One walk, one report, and one message to the user below, however many elements the walk
        // had met by then.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(S(reports[0]).find(collection), std::string::npos) << S(reports[0]);
        EXPECT_NE(S(reports[0]).find(k.cycle ? "circle" : "outside its table"), std::string::npos) << S(reports[0]);
        ASSERT_EQ(log.failures.size(), 1u);
        const std::vector<wxString> faults = CheckOwnedMediaRecords();
        ASSERT_FALSE(faults.empty());
        EXPECT_NE(S(faults[0]).find(collection), std::string::npos);

        // A removal on the damaged pack ends (it may stop with a report).
        CEditorContent all;
        // Filled by hand because loading the damaged pack fails. The result is not checked: the
        // call just has to return.
        all.m_EditedPackRow = pack;
        UpdateAllElements(all);
        // Takes whatever the removal reported, so the next case again counts from zero.
        TakeCollectionDamageReports();
    }
    // A movie's video chain running in a circle past one of its videos: the
    // check finds it, and removing the lost video stops with a report.
    const int older = StoreNewVideo(3);
    const int newer = StoreNewVideo(3);
    ASSERT_EQ(col::FirstVideo(MovieRecord(RecordOf(3))), newer);
    // The newer video is the head of the chain, so once it points to itself the older one can no
    // longer be reached.
    col::Next(OwnedVideoTable[newer]) = newer;
    EXPECT_FALSE(CheckOwnedMediaRecords().empty());
    CEditorContent c;
    c.m_RemovalRecord = RecordOf(3);
    c.m_RemovalRow = older;
    EXPECT_FALSE(UpdateOwnedRecord(c));
    const std::vector<wxString> reports = TakeCollectionDamageReports();
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(S(reports[0]).find("circle"), std::string::npos) << S(reports[0]);
}

TEST_F(OwnedMediaTest, an_out_of_range_element_link_is_reported)
{
    const int pack = AddToNewPack(6, "Out");
    // The element was the last of its chain, so the walk reads it correctly and fails on the step
    // after it.
    col::Next(OwnedPackElementTable[col::Ref(OwnedPackTable[pack])]) = 999;
    CEditorContent c;
    EXPECT_FALSE(LoadEditorContent(c, ViewOwnedPack, 0, pack, 6));
    const std::vector<wxString> reports = TakeCollectionDamageReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(S(reports[0]).find("outside its table"), std::string::npos) << S(reports[0]);
    EXPECT_EQ(c.m_EditView.size(), 1u);
}

// ---------------------------------------------------------------------------
// A random run

TEST_F(OwnedMediaTest, a_random_run_of_operations_keeps_the_collection_sound)
{
    // The fixed seed makes the run repeat itself on the next start of the same build, so a failing
    // step can be found again by its number.
    std::mt19937 random(2718);
    auto pick = [&](int n) { return (int)(random() % (unsigned)n); };
    int packNames = 0;
    // A draw that finds nothing to do is not counted, which makes the check after the loop
    // meaningful.
    int done[8] = {}; // operations that changed something, by kind
    for (int step = 0; step < 400; ++step) {
        const int op = pick(8);
        // Row 0 is left out: the movies are 1 to 20.
        const int movie = 1 + pick(kMovies - 1);
        std::string what = "step " + std::to_string(step) + " op " + std::to_string(op);
        switch (op) {
        case 0: // add a single video
            StoreNewVideo(movie, pick(2) ? "DVD R1" : "DVD R2", wxString(), pick(3) ? "Shelf" : "/films/a.mkv");
            ++done[op];
            break;
        case 1: // a new pack
            AddToNewPack(movie, ("Pack " + std::to_string(++packNames)).c_str(), pick(2) ? "DVD R1" : "Blu-ray",
                         pick(3) ? "" : "/films/box");
            ++done[op];
            break;
        case 2: { // a movie added to a pack that does not hold it
            // A table of one row holds row 0 alone, so there is no pack yet to draw.
            if (OwnedPackTable.GetSize() < 2)
                break;
            const int pack = 1 + pick(OwnedPackTable.GetSize() - 1);
            CEditorContent c = OpenPack(pack, movie);
            const std::vector<int> movies = ElementMovies(c);
            // A pack holds a movie once, so the addition goes ahead only if the drawn movie is not
            // among its elements.
            if (std::find(movies.begin(), movies.end(), movie) == movies.end()) {
                ASSERT_TRUE(AddToPack(movie, pack)) << what;
                ++done[op];
            }
            break;
        }
        case 3: { // edit or move a single video into a pack
            if (OwnedVideoTable.GetSize() < 2)
                break;
            const int v = 1 + pick(OwnedVideoTable.GetSize() - 1);
            // Goes from the video to its movie record and from there to the row in the movie
            // database, which is what the editor expects.
            const int m = col::DatabaseRow(MovieRecord(col::Ref(OwnedVideoTable[v])));
            CEditorContent c;
            ASSERT_TRUE(LoadEditorContent(c, ViewOwnedVideo, v, 0, m));
            c.m_Mode = EditOwnedVideo;
            if (pick(2) && OwnedPackTable.GetSize() > 1) {
                const int pack = 1 + pick(OwnedPackTable.GetSize() - 1);
                CEditorContent p = OpenPack(pack, m);
                const std::vector<int> movies = ElementMovies(p);
                // The pack holds the movie already; this leaves the whole case without a store,
                // and the step is not counted.
                if (std::find(movies.begin(), movies.end(), m) != movies.end())
                    break;
                c.m_Mode = EditVideoInPack;
                c.m_EditedPackRow = pack;
                ReRegisterForPack(c, -1, nullptr);
                c.m_MediaTypeText = WxStrOfPackMediaType(pack);
            } else {
                c.m_MediaTypeText = pick(2) ? "DVD R2" : "VHS";
            }
            ASSERT_TRUE(StoreEditorContent(c, false).m_Stored) << what;
            ++done[op];
            break;
        }
        case 4: { // extract or remove an element
            if (OwnedPackTable.GetSize() < 2)
                break;
            const int pack = 1 + pick(OwnedPackTable.GetSize() - 1);
            CEditorContent c = OpenPack(pack, movie);
            if (c.m_ElementCount == 0)
                break;
            // Element rows run from 1 to m_ElementCount, and the check above has excluded a count
            // of 0.
            PrepareElementRemoval(c, 1 + pick(c.m_ElementCount));
            const bool extract = pick(2) != 0;
            ASSERT_TRUE(UpdateElementRecord(c, extract)) << what;
            // The drawn movie need not be in the pack, so this also covers an editor whose movie
            // is no element. The title is a filler, as the result is not looked at.
            RemoveElementFromPack(c, extract ? ElementExtracted : ElementRemoved, movie, "n-pack   x");
            ++done[op];
            break;
        }
        case 5: { // remove a single video
            if (OwnedVideoTable.GetSize() < 2)
                break;
            const int v = 1 + pick(OwnedVideoTable.GetSize() - 1);
            const int m = col::DatabaseRow(MovieRecord(col::Ref(OwnedVideoTable[v])));
            CEditorContent c;
            ASSERT_TRUE(LoadEditorContent(c, ViewOwnedVideo, v, 0, m));
            PrepareVideoRemoval(c);
            ASSERT_TRUE(UpdateOwnedRecord(c)) << what;
            ++done[op];
            break;
        }
        case 6: { // remove a whole pack (rarely)
            // Goes on about one time in three, so that packs last long enough to grow and to be
            // used by the other operations.
            if (OwnedPackTable.GetSize() < 2 || pick(3) != 0)
                break;
            CEditorContent c = OpenPack(1 + pick(OwnedPackTable.GetSize() - 1), movie);
            ASSERT_TRUE(UpdateAllElements(c)) << what;
            ++done[op];
            break;
        }
        case 7: // save and reopen
            // Everything after this step works on records read back from the file, so a difference
            // between memory and file shows up in the check below.
            ASSERT_EQ(Save(), SaveResult::Saved);
            ASSERT_EQ(Reopen(), CollectionOpenResult::Opened) << what;
            ++done[op];
            break;
        }
        ExpectSound(what.c_str());
        // Stops at the first unsound step; later ones would repeat the same faults and hide which
        // operation caused them.
        if (HasFailure())
            return;
    }
    // Without this a change of seed or of the drawing could leave a kind of operation untried and
    // the test would still pass.
    for (int op = 0; op < 8; ++op)
        EXPECT_GE(done[op], 5) << "operation " << op << " ran too rarely to tell";
    EXPECT_GT(PackElementRecordCount, 10);
    EXPECT_GT(FileLinkedMovieCount, 0);
}

// ---------------------------------------------------------------------------
// Stores cut short

TEST_F(OwnedMediaTest, a_store_cut_during_its_save_leaves_the_old_or_the_new_collection_whole)
{
    const int pack = AddToNewPack(6, "Before");
    ASSERT_TRUE(AddToPack(8, pack));
    ASSERT_EQ(Save(), SaveResult::Saved);
    // The bytes of the saved file are the starting point of each round, so no round sees what an
    // earlier cut has left.
    const std::string before = testsupport::ReadFile(collection);
    int cuts = 0;
    for (int failAt = 0; failAt < 400; ++failAt) {
        SCOPED_TRACE(failAt);
        // Each cut in a folder of its own, from the same collection file.
        const std::string folder = dir.file("cut" + std::to_string(failAt));
        std::filesystem::create_directories(folder + "/Tmp");
        CollectionPath = folder + "/MyReelkeeping.reel";
        WorkingCopyPath = folder + "/Tmp/working.reel";
        testsupport::WriteFile(S(CollectionPath), before);
        // Closes the copy of the round before; the open below makes a new one at the new path.
        WorkingCopy = c4_Storage();
        ASSERT_EQ(OpenCollectionFiles(CollectionPath, WorkingCopyPath), CollectionOpenResult::Opened);

        CEditorContent c;
        ASSERT_TRUE(LoadEditorContent(c, AddNewVideo, 0, 0, 12));
        c.m_Mode = AddNewVideoToPack;
        // The pack's row is still valid, because each round opens a copy of the same file.
        c.m_EditedPackRow = pack;
        ReRegisterForPack(c, -1, nullptr);
        c.m_MediaTypeText = "DVD R1";
        CutFileOps ops;
        ops.failAt = failAt;
        ops.crash = true;
        SetFileOps(&ops);
        const CStoreOutcome out = StoreEditorContent(c, true);
        SetFileOps(nullptr);
        // The store itself succeeds even when the save after it is cut: m_Stored speaks of the
        // open collection, m_Saved of the file.
        ASSERT_TRUE(out.m_Stored);
        // count beyond failAt means that the operation to be cut was really reached.
        const bool reached = ops.count > failAt;
        cuts += reached;

        // As after a kill: the working copy is gone, the file opened again.
        WorkingCopy = c4_Storage();
        CollectionFile = c4_Storage();
        for (int i = 0; i < schema::kCollectionViewCount; ++i)
            CollectionView(i) = c4_View();
        unlink(S(WorkingCopyPath).c_str());
        ASSERT_EQ(OpenCollectionFiles(CollectionPath, WorkingCopyPath), CollectionOpenResult::Opened);
        ExpectSound("reopening");
        // Movie 12 was in nothing before, so its record tells which of the two collections the
        // file holds.
        const bool isNew = RecordOf(12) != 0;
        // Two elements before the store and three after it. A size that disagrees with the record
        // would be a mixture of both states.
        EXPECT_EQ(col::PackSize(OwnedPackTable[pack]), isNew ? 3 : 2);
        EXPECT_EQ(CountPairsValid((const char*)col::PackMediaCounts(MovieRecord(RecordOf(6))),
                                  UserMediaTypeTable.GetSize()), true);
        // The save ended before its cut, so this must be the new collection, and the rounds before
        // have covered the operations up to here.
        if (!reached) {
            EXPECT_TRUE(out.m_Saved);
            EXPECT_TRUE(isNew);
            EXPECT_GT(cuts, 10) << "the save is cut at every one of its file operations";
            return;
        }
        if (HasFailure())
            return;
    }
    // Reached when 400 rounds were not enough for the save to end by itself, in which case its
    // last operations were never cut.
    ADD_FAILURE() << "the save never ran to its end";
}

// A real process storing videos into a pack, each store saved, killed
// with SIGKILL wherever it happens to be: the collection file opens as the
// last save it reported or the one after it, whole.
TEST_F(OwnedMediaTest, a_process_killed_while_storing_leaves_the_last_saved_collection_or_the_next)
{
    const int pack = AddToNewPack(6, "Growing");
    ASSERT_EQ(Save(), SaveResult::Saved);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const int startSize = col::PackSize(OwnedPackTable[pack]);
        // The child opens the files itself: nothing is shared but the paths.
        WorkingCopy = c4_Storage();
        CollectionFile = c4_Storage();
        for (int i = 0; i < schema::kCollectionViewCount; ++i)
            CollectionView(i) = c4_View();
        // Made before the fork so that both sides have it; the child sends one byte for each
        // finished save.
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(progress[0]);
            // The child leaves with _exit and a number of its own for each failure: 2 for opening,
            // 3 for saving, 4 for reporting. It must not return into the test framework that it
            // shares with its parent.
            if (OpenCollectionFiles(collection, working) != CollectionOpenResult::Opened)
                _exit(2);
            for (int movie = 1; movie < kMovies; ++movie) {
                CEditorContent p;
                LoadEditorContent(p, ViewOwnedPack, 0, pack, movie);
                bool held = false;
                // Movies stored in earlier rounds are in the pack already and are skipped, so each
                // store adds exactly one element.
                for (size_t i = 1; i < p.m_EditView.size(); ++i)
                    held = held || p.m_EditView[i].m_LinkedRow == movie;
                if (held)
                    continue;
                CEditorContent c;
                LoadEditorContent(c, AddNewVideo, 0, 0, movie);
                c.m_Mode = AddNewVideoToPack;
                c.m_EditedPackRow = pack;
                ReRegisterForPack(c, kNoEditorWindow, nullptr);
                c.m_MediaTypeText = "DVD R1";
                if (!StoreEditorContent(c, true).m_Saved)
                    _exit(3);
                const char done = 1;
                // Written after the save has succeeded, never before it, so the bytes in the pipe
                // are a lower bound for what the file holds.
                if (write(progress[1], &done, 1) != 1)
                    _exit(4);
            }
            for (;;)
                pause(); // every movie is in: wait for the kill
        }
        // The parent gives up its writing end. If it kept it, the loop that empties the pipe below
        // would wait for an end that never comes.
        close(progress[1]);
        // The kill lands after a few reported saves, inside whatever follows.
        int reported = 1 + round;
        char done = 0;
        // Each read blocks until a save is reported, so the child is past that many saves when the
        // signal is sent.
        for (int i = 0; i < reported; ++i)
            ASSERT_EQ(read(progress[0], &done, 1), 1) << "the child stopped before its saves";
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // The saves the child finished and told of before the kill reached
        // it (on a busy machine it may go on for several): every byte it
        // wrote stands in the pipe, which ends with the child.
        while (read(progress[0], &done, 1) == 1)
            ++reported;
        close(progress[0]);
        // The child has to die by the signal; an exit of its own would mean that one of its steps
        // failed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);

        // Started again, with the killed session's working copy set aside.
        unlink(working.c_str());
        // The working copy was removed first, so what is opened here comes from the collection
        // file alone.
        ASSERT_EQ(OpenCollectionFiles(collection, working), CollectionOpenResult::Opened);
        ExpectSound("reopening after the kill");
        const int size = col::PackSize(OwnedPackTable[pack]);
        // At least the reported saves are there, and at most one more, finished but not yet told
        // of when the kill came. A start of 1 with two reports allows 3 or 4.
        EXPECT_GE(size, startSize + reported);
        EXPECT_LE(size, startSize + reported + 1);
        // The stored size must agree with the elements that a walk along the chain really finds.
        EXPECT_EQ(OpenPack(pack, 6).m_ElementCount, size);
        if (HasFailure())
            return;
    }
}

} // namespace
