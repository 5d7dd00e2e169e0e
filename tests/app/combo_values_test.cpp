// The combo boxes' value lists, default texts, hints and typing rules, from
// tables of cases; the vocabulary lists over a real scratch collection.
#include "app/combo_values.h"
#include "app/valuelists.h"

#include "tests/app/collection_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace collectiontest;

// Fixes the year at 2026 unless a test asks for another, so the expected lists do not change with
// the real date. Status 0 stands for no choice of status.
ComboContext Context(int status = 0, int year = 2026)
{
    ComboContext c;
    c.m_StatusValue = status;
    c.m_YearListBase = year;
    return c;
}

// Collects the entries in the order shown, the default entry included. That entry comes out as an
// empty string in the vocabulary lists below, because its visible wording is supplied separately.
std::vector<std::string> Texts(const ComboValueList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.EntryCount(); ++i)
        out.push_back(list.EntryText(i).ToStdString());
    return out;
}

TEST(ComboValues, fixed_lists_hold_their_entries_in_order)
{
    // With a default entry at position 0, the field second is the first real choice. The years
    // 2026 down to 1894 are 133 entries, 134 with the default; the release list has 37 years, the
    // default and "before 1990", 39 in all. Kind 101 has no default, so its position 1 is already
    // "2 days".
    struct Case {
        int kind;
        int entries; // the default entry included
        const char* second;
        const char* last;
    } cases[] = {
        {1, 13, "deceased", "< 110 years old"},
        {4, 11, "rated", "awful"},
        {5, 12, "not rated (not yet seen)", "awful"},
        {6, 7, "owned", "wished + video is available in stores"},
        {7, 2026 - 1894 + 2, "2026", "1894"},   // runs to the current year
        {8, 3, "movie", "series"},
        {9, 3, "black & white", "color"},
        {10, 3, "silent", "talkie"},
        {11, 10, "packed", "more than 40-packed"},
        {12, 8, "unrated", "X"},
        {13, 18, "15 mn", "> 4 h"},
        {14, 2026 - 1990 + 3, "2026", "before 1990"},
        {101, 30, "2 days", "30 days"},          // no default entry
        {151, 13, "JAN", "DEC"},
        {216, 5, "1", "1-3"},
        {217, 8, "all", "1+2+3"},
    };
    for (const Case& c : cases) {
        ComboValueList list = BuildComboValues(c.kind, Context());
        // Stops the test on a wrong count, because the next checks read entries by position.
        ASSERT_EQ(list.EntryCount(), c.entries) << c.kind;
        EXPECT_EQ(list.EntryText(1), c.second) << c.kind;
        EXPECT_EQ(list.EntryText(c.entries - 1), c.last) << c.kind;
        EXPECT_TRUE(ComboListIsFixed(c.kind)) << c.kind;
        // A built list's value is the entry's position (101: the day count).
        for (int i = 0; i < list.EntryCount(); ++i)
            EXPECT_EQ(list.EntryValue(i), c.kind == 101 ? i + 1 : i) << c.kind << " entry " << i;
    }
    // The running times go up in steps of 15 minutes, so the position times 15 is the length:
    // entry 4 is 60 minutes, entry 5 is 75 and entry 16 is 240. Entry 17, "> 4 h", closes the
    // list.
    std::vector<std::string> times = Texts(BuildComboValues(13, Context()));
    EXPECT_EQ(times[4], "1 h");
    EXPECT_EQ(times[5], "1 h 15 mn");
    EXPECT_EQ(times[16], "4 h");
    EXPECT_EQ(BuildComboValues(101, Context()).EntryText(0), "1 day");
    // Kinds 57 and 62 list languages and locations taken from tables that can change while the
    // program runs, so a list built once could not be kept.
    EXPECT_FALSE(ComboListIsFixed(3));
    EXPECT_FALSE(ComboListIsFixed(62));
    EXPECT_FALSE(ComboListIsFixed(57));
}

TEST(ComboValues, year_lists_follow_the_current_year)
{
    ComboValueList years = BuildComboValues(7, Context(0, 2031));
    EXPECT_EQ(years.EntryText(1), "2031");
    EXPECT_EQ(years.EntryText(years.EntryCount() - 1), "1894");
    EXPECT_EQ(YearOfComboEntry(7, 1, 2031), 2031);
    // The year is the base plus 1 minus the position. The list has 139 entries for 2031, so the
    // last position is 138, and 2032 - 138 is 1894.
    EXPECT_EQ(YearOfComboEntry(7, years.EntryCount() - 1, 2031), 1894);
    // Position 0 is the default entry, which names no year.
    EXPECT_EQ(YearOfComboEntry(7, 0, 2031), 0);
    ComboValueList release = BuildComboValues(14, Context(0, 2031));
    EXPECT_EQ(YearOfComboEntry(14, 1, 2031), 2031);
    // The release list has one more entry after its years, so 1990 is the last but one: position
    // 42 of 44 entries, and 2032 - 42 is 1990.
    EXPECT_EQ(YearOfComboEntry(14, release.EntryCount() - 2, 2031), 1990);
    // "before 1990" is a range, so no single year can be given for it. A caller has to recognise
    // this entry by its position, because the 0 alone does not tell it from an entry without a
    // year.
    EXPECT_EQ(YearOfComboEntry(14, release.EntryCount() - 1, 2031), 0) << "before 1990";
    EXPECT_EQ(YearOfComboEntry(12, 3, 2031), 0) << "not a year list";
}

// Held in a global because the clock is passed as a plain function, which cannot carry a year of
// its own. The test moves this value to let time pass.
int ClockYear = 2026;
int TestClock() { return ClockYear; }

TEST(ComboValues, the_year_lists_keep_one_base_year_for_the_session)
{
    // The lists are built once and their entries read back at every
    // search: both must count from the same year, whatever the clock says
    // in between.
    ForgetYearListBase();
    ClockYear = 2026;
    EXPECT_EQ(YearListBase(TestClock), 2026);
    ClockYear = 2027; // past 31 December
    EXPECT_EQ(YearListBase(TestClock), 2026) << "the year stored at the first call";
    // Built after the clock has moved on, yet still starting at 2026. If the list counted from one
    // year and the reading back from another, choosing "2026" would search for 2027.
    ComboValueList years = BuildComboValues(7, Context(0, YearListBase(TestClock)));
    EXPECT_EQ(years.EntryText(1), "2026");
    EXPECT_EQ(YearOfComboEntry(7, 1, YearListBase(TestClock)), 2026) << "the entry \"2026\" selects 2026";
    ComboValueList release = BuildComboValues(14, Context(0, YearListBase(TestClock)));
    EXPECT_EQ(release.EntryText(1), "2026");
    EXPECT_EQ(YearOfComboEntry(14, 1, YearListBase(TestClock)), 2026);
    ForgetYearListBase();
    EXPECT_EQ(YearListBase(TestClock), 2027) << "a new session reads the clock again";
    // Leaves no stored year behind for tests that run later in the same process.
    ForgetYearListBase();
}

TEST(ComboValues, default_texts_of_the_kinds)
{
    // An empty text is a valid answer: kinds 101 and 212, for instance, build lists without a
    // default entry and so have nothing to show for one.
    struct Case {
        int kind;
        const char* text;
    } cases[] = {
        {1, "- any age -"},         {4, "- rated or not -"},    {5, "- rated or not -"},
        {9, "- b&w or color -"},    {54, "- any genre -"},      {62, "- any location -"},
        {101, ""},                  {151, "???"},               {211, "- part of no pack -"},
        {212, ""},                  {213, "- basic edition -"}, {217, "- unspecified -"},
        {301, "- silent -"},        {400, "- silent -"},        {401, "- unspecified -"},
        {501, "- none -"},          {701, "- none -"},          {801, "a pack with no name"},
        {802, "- unspecified -"},   {805, "??"},                {806, "????"},
        {901, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComboDefaultText(c.kind), c.text) << c.kind;
}

TEST(ComboValues, hints_after_the_entries)
{
    // The fields x and afterText say where the hint is drawn. In these cases a hint placed after
    // the text has an x of 12 and the others have 90; when there is no hint, the text is empty, x
    // is 0 and afterText is false.
    struct Case {
        // Row 12 is the last picture format here with a hint and row 13 has none, so entries the
        // user added after the standard ones get no explanation.
        int kind, row;
        const char* text;
        const char* hint;
        int x;
        bool afterText;
    } cases[] = {
        {51, 1, "{ full frame }", "(4:3 native)", 12, true},
        {214, 6, "1.78:1", "(16:9)", 12, true},
        {51, 12, "2.35:1", "(cinemascope)", 12, true},
        {51, 13, "other", "", 0, false},               // beyond the standard rows
        {56, 4, "DVD R2", "(Europe, Middle East, Japan...)", 90, false},
        {212, 9, "VHS SECAM", "(France, Eastern Europe...)", 90, false},
        {56, 20, "UMD", "", 0, false},
        {216, 4, "1-3", "seasons 1 to 3", 90, false},  // no parentheses
        {217, 5, "1.0", "pilot", 90, false},
        {57, 2, "english", "", 0, false},
    };
    for (const Case& c : cases) {
        ComboHint h = ComboEntryHint(c.kind, c.row, c.text);
        EXPECT_EQ(h.m_Text, c.hint) << c.kind << " " << c.text;
        EXPECT_EQ(h.m_X, c.x) << c.kind << " " << c.text;
        EXPECT_EQ(h.m_AfterText, c.afterText) << c.kind << " " << c.text;
    }
}

TEST(ComboValues, typed_keys_follow_the_rules_of_the_kind)
{
    using V = ComboKeyVerdict;
    // The order of the checks matters. The month list ignores even Enter, which ends the edit in
    // other kinds, so the kind is looked at before the key. Backspace and delete pass even where
    // the text is already full, such as "12" in the disc field.
    struct Case {
        const char* tag;
        int kind;
        // What the box holds before the key is applied. The rule judges the text that would
        // result: for the minutes, "5" and 9 give 59, which is accepted, while "6" and 0 give 60,
        // which is not.
        const char* text;
        // When true, the key replaces the text instead of adding to it. So a third digit over a
        // selected "12" is accepted, but a dash over a selected "3" is refused, as it would then
        // come first.
        bool selected;
        // Codes above 255, such as 300, are ignored rather than refused, while 0xE9, an accented
        // e, is accepted as text.
        int key;
        // For the word "all" the verdict depends on the letters so far: a only into an empty or
        // selected box, then l after "a" and after "al", and nothing more after "all". Years are
        // held to 1900 up to the current year once there are four digits; "20" passes because it
        // is still being typed.
        V verdict;
    } cases[] = {
        {"month list ignores keys", 151, "", false, 13, V::Ignore},
        {"enter ends", 211, "box", false, 13, V::EndEdit},
        {"escape ends", 806, "19", false, 27, V::EndEdit},
        {"wide key ignored", 211, "", false, 300, V::Ignore},
        {"backspace always", 806, "", false, 8, V::Accept},
        {"delete always", 803, "12", false, 127, V::Accept},
        {"free text", 901, "jo", false, 'e', V::Accept},
        {"0xA4 refused in a pack name", 801, "box", false, 0xA4, V::Refuse},
        {"0xA4 refused in a language", 301, "eng", false, 0xA4, V::Refuse},
        {"0xA4 refused for a borrower", 901, "", false, 0xA4, V::Refuse},
        {"tab refused", 802, "shelf", false, 9, V::Refuse},
        {"line feed refused", 901, "a", false, 10, V::Refuse},
        {"accented letter kept", 901, "ren", false, 0xE9, V::Accept},
        {"seasons: dash first rings", 216, "", false, '-', V::Refuse},
        {"seasons: dash after a digit", 216, "3", false, '-', V::Accept},
        {"seasons: second dash", 216, "3-", false, '-', V::Refuse},
        {"seasons: dash over a selection", 216, "3", true, '-', V::Refuse},
        {"seasons: letter", 216, "3", false, 'x', V::Refuse},
        {"episodes: dot after digit", 217, "1", false, '.', V::Accept},
        {"episodes: plus after dot", 217, "1.", false, '+', V::Refuse},
        {"episodes: plus first", 217, "", false, '+', V::Accept},
        {"episodes: a from empty", 217, "", false, 'a', V::Accept},
        {"episodes: a over selection", 217, "5.1", true, 'a', V::Accept},
        {"episodes: a after digits", 217, "5", false, 'a', V::Refuse},
        {"episodes: l after a", 217, "a", false, 'l', V::Accept},
        {"episodes: l after al", 217, "al", false, 'l', V::Accept},
        {"episodes: l after all", 217, "all", false, 'l', V::Refuse},
        {"discs: two digits", 803, "1", false, '2', V::Accept},
        {"discs: third digit", 803, "12", false, '3', V::Refuse},
        {"discs: selection replaced", 803, "12", true, '3', V::Accept},
        {"minutes: 59", 805, "5", false, '9', V::Accept},
        {"minutes: 60", 805, "6", false, '0', V::Refuse},
        {"year: 1899", 806, "189", false, '9', V::Refuse},
        {"year: 1900", 806, "190", false, '0', V::Accept},
        {"year: 2012 is no longer refused", 806, "201", false, '2', V::Accept},
        {"year: this year", 806, "202", false, '6', V::Accept},
        {"year: next year", 806, "202", false, '7', V::Refuse},
        {"year: two digits while typing", 806, "2", false, '0', V::Accept},
        {"year: fifth digit", 806, "2020", false, '1', V::Refuse},
        {"year: letter", 806, "", false, 'a', V::Refuse},
    };
    // The last argument is the current year, so 2026 is the highest year that can be typed and
    // 2027 is refused.
    for (const Case& c : cases)
        EXPECT_EQ(ComboKeyRule(c.kind, c.text, c.selected, c.key, 2026), c.verdict) << c.tag;
}

// The vocabulary lists over a new collection (with its seeded vocabularies)
// and a small movie database.
class ComboVocabularyTest : public CollectionTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because opening the collection relies on the paths it
        // prepares.
        CollectionTest::SetUp();
        ASSERT_EQ(Open(), CollectionOpenResult::Created);
        // A storage without a file: the database tables live in memory only, apart from the
        // collection on disk.
        m_Database = c4_Storage();
        BindMovieDatabase(m_Database);
        // The database's media types, chained "Blu-ray", "DVD R1", "VHS PAL".
        MediaTypeTable.SetSize(4);
        col::Text(MediaTypeTable[1]) = "DVD R1";
        col::Text(MediaTypeTable[2]) = "VHS PAL";
        col::Text(MediaTypeTable[3]) = "Blu-ray";
        col::Next(MediaTypeTable[0]) = 3;
        col::Next(MediaTypeTable[3]) = 1;
        col::Next(MediaTypeTable[1]) = 2;
        LanguageTable.SetSize(2);
        col::Text(LanguageTable[1]) = "basque";
        col::Next(LanguageTable[0]) = 1;
    }
    // Kept as a member because the global database tables stay bound to it while the test body
    // runs.
    c4_Storage m_Database;
};

TEST_F(ComboVocabularyTest, filters_list_the_database_values_unless_the_status_is_owned_or_loaned)
{
    ComboValueList any = BuildComboValues(56, Context(0));
    EXPECT_EQ(Texts(any), (std::vector<std::string>{"", "Blu-ray", "DVD R1", "VHS PAL"}));
    // "Blu-ray" is shown first but is stored in row 3. Position and value differ in these lists,
    // unlike in the fixed ones.
    EXPECT_EQ(any.EntryValue(1), 3) << "the value is the vocabulary row";
    // The way back: row 2, "VHS PAL", is shown at position 3.
    EXPECT_EQ(any.EntryOfValue(2), 3);
    // A value that is not in the list leads to position 0, the default entry, and not to an error.
    EXPECT_EQ(any.EntryOfValue(42), 0);
    EXPECT_EQ(Texts(BuildComboValues(57, Context(5))), (std::vector<std::string>{"", "basque"}));

    // Owned or loaned: the user's own values.
    for (int status : {1, 2}) {
        ComboValueList own = BuildComboValues(57, Context(status));
        std::vector<std::string> texts = Texts(own);
        EXPECT_EQ(std::find(texts.begin(), texts.end(), "basque"), texts.end()) << status;
        // The missing "basque" alone could also come from an empty list; the matching size shows
        // that the user's own table is really the one behind it.
        EXPECT_EQ(own.m_Vocabulary.GetSize(), UserLanguageTable.GetSize()) << status;
    }
}

TEST_F(ComboVocabularyTest, owned_media_types_are_the_video_file_and_those_in_use)
{
    ComboValueList none = BuildComboValues(56, Context(1));
    // With nothing owned, the video file entry is still offered, since it does not depend on the
    // media types in use.
    EXPECT_EQ(Texts(none), (std::vector<std::string>{"", "{ video file }"}));

    AddVideo(5, "VHS PAL");
    // The pack brings in "DVD R2", which no single video uses, so packs must be searched as well
    // as videos.
    CEditedRecord box = NewPackRecord("Box", {6}, "DVD R2");
    ASSERT_TRUE(SaveVideoRecord(box));
    ComboValueList own = BuildComboValues(56, Context(1));
    EXPECT_EQ(Texts(own), (std::vector<std::string>{"", "{ video file }", "DVD R2", "VHS PAL"}));
    // The video file entry is not a row of the user's table. Its value is the table's size, the
    // first number that no real row has: 11 for rows 0 to 10. It must not be used as an index into
    // that table.
    EXPECT_EQ(own.EntryValue(1), UserMediaTypeTable.GetSize()) << "the appended row";
    // The other entries do keep their real row numbers, so their values can be looked up in the
    // user's table directly.
    EXPECT_EQ(own.EntryText(2), latin1::ToWx(col::Text(UserMediaTypeTable[own.EntryValue(2)])));
    // The editor's media-type list has no default entry.
    ComboValueList editor = BuildComboValues(212, Context());
    EXPECT_FALSE(editor.m_HasDefault);
    // Without a default entry, position 0 is already a real media type, so its value cannot be the
    // blank row 0.
    EXPECT_NE(editor.EntryValue(0), 0);
    // Every row is listed but the blank row 0, whether or not it is in use.
    EXPECT_EQ(editor.EntryCount(), UserMediaTypeTable.GetSize() - 1);
}

TEST_F(ComboVocabularyTest, locations_are_distinct_and_never_file_paths)
{
    EXPECT_EQ(BuildComboValues(62, Context(0)).EntryCount(), 1) << "the default entry alone";
    AddVideo(5, "DVD R1", "Shelf 2");
    // Differs from the location above only in its capital, so the two make one entry, spelled as
    // it was first stored.
    AddVideo(6, "DVD R1", "shelf 2");
    // A file path belongs to one video and is left out of the list of places.
    AddVideo(7, "DVD R1", "/films/a.mkv");
    AddVideo(8, "DVD R1", "attic");
    CEditedRecord box = NewPackRecord("Box", {9}, "DVD R1", "Cellar");
    ASSERT_TRUE(SaveVideoRecord(box));
    // The order ignores case: by plain character codes "Cellar" would come before "attic".
    // "Cellar" is known only from the pack, so pack locations are included.
    EXPECT_EQ(Texts(BuildComboValues(62, Context(1))), (std::vector<std::string>{"", "attic", "Cellar", "Shelf 2"}));
}

TEST_F(ComboVocabularyTest, owned_details_are_those_of_videos_packs_and_elements)
{
    // Each name in a value list is followed by this separator, even when there is only one name.
    const wxString sep(1, wxUniChar(ValueListSeparator));
    // The record is filled in by hand so that its element can carry a detail.
    CEditedRecord e;
    e.m_StoreMode = kStoreNewVideo;
    e.m_MediaTypeText = "DVD R1";
    e.m_Elements.resize(1);
    e.m_Elements[0].m_Ref = 9;
    e.m_Elements[0].m_DetailValues = "thx certified" + sep;
    e.m_OpeningElements.resize(1);
    ASSERT_TRUE(SaveVideoRecord(e));
    CEditedRecord pack = NewPackRecord("Box", {10});
    pack.m_Elements[1].m_DetailValues = "bonus: booklet" + sep;
    ASSERT_TRUE(SaveVideoRecord(pack));
    // And a detail of the pack itself.
    const int packDetail = 1; // a standard detail
    // A list of rows is stored as encoded text, so the row number goes through AppendIdListRow,
    // which reports failure through its result.
    std::string ids;
    ASSERT_TRUE(AppendIdListRow(ids, packDetail));
    // Written straight into the pack's row, so it has to come after the save, when m_PackRow names
    // a stored pack.
    col::Details(OwnedPackTable[pack.m_PackRow]) = ids.c_str();
    const std::string packText = (const char*)col::Text(UserDetailTable[packDetail]);

    ComboValueList owned = BuildComboValues(59, Context(1));
    std::vector<std::string> details = Texts(owned);
    // The default entry and one detail from each of the three sources: the video, the pack's
    // element and the pack itself. Asserted first, with the texts printed, because a wrong count
    // says most about which source was missed.
    ASSERT_EQ(details.size(), 4u) << ::testing::PrintToString(details) << " " << packText;
    EXPECT_NE(std::find(details.begin(), details.end(), "thx certified"), details.end());
    EXPECT_NE(std::find(details.begin(), details.end(), "bonus: booklet"), details.end());
    EXPECT_NE(std::find(details.begin(), details.end(), packText), details.end());
    // The mask has one slot for each row of the user's detail table, row 0 included, so it can be
    // indexed by row number. It narrows the list without changing the table.
    EXPECT_EQ(owned.m_Mask.size(), static_cast<size_t>(UserDetailTable.GetSize()));
    EXPECT_GT(BuildComboValues(601, Context()).EntryCount(), 3) << "the editor lists every detail";
}

} // namespace
