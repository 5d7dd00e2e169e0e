// The plain half of the main window's keyboard: the key-down actions, the
// folding of typed characters to search letters, the held keys and the
// texts of the two location shortcuts.
#include "ui/key_router_logic.h"

#include "app/schema.h"
#include "app/storage_rules.h"
#include "ui/scroll_logic.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

namespace {

TEST(KeyRouter, key_downs_ask_for_their_actions_in_order)
{
    struct Row {
        const char* tag;
        int key;
        bool control, shift;
        KeyDownAction action;
    } rows[] = {
        {"stop", WXK_MEDIA_STOP, false, false, KeyDownAction::MediaKeys},
        {"play", WXK_MEDIA_PLAY_PAUSE, false, false, KeyDownAction::MediaKeys},
        {"tab", WXK_TAB, false, false, KeyDownAction::FilterCycle},
        {"next track", WXK_MEDIA_NEXT_TRACK, false, false, KeyDownAction::FilterCycle},
        {"control alone", WXK_CONTROL, true, false, KeyDownAction::ControlDown},
        {"ctrl+L", 'L', true, false, KeyDownAction::LocationEdit},
        {"L alone types", 'L', false, false, KeyDownAction::Other},
        {"ctrl+P", 'P', true, false, KeyDownAction::LocationList},
        {"F1", WXK_F1, false, false, KeyDownAction::Help},
        {"F5", WXK_F5, false, false, KeyDownAction::ReloadPictures},
        {"plus", '+', false, false, KeyDownAction::AddVideo},
        {"223", 223, false, false, KeyDownAction::AddVideo},
        {"keypad plus", WXK_NUMPAD_ADD, true, false, KeyDownAction::AddVideo},
        {"down", WXK_DOWN, false, false, KeyDownAction::Navigation},
        {"volume up", WXK_VOLUME_UP, false, false, KeyDownAction::Navigation},
        {"backspace", WXK_BACK, false, false, KeyDownAction::TextEdit},
        {"delete", WXK_DELETE, false, false, KeyDownAction::TextEdit},
        {"escape", WXK_ESCAPE, false, false, KeyDownAction::TextEdit},
        {"letter", 'A', false, false, KeyDownAction::Other},
        {"space", ' ', false, false, KeyDownAction::Other},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ClassifyKeyDown(r.key, r.control, r.shift).m_Action, r.action) << r.tag;

    EXPECT_TRUE(ClassifyKeyDown(WXK_TAB, false, true).m_Backward);
    EXPECT_TRUE(ClassifyKeyDown(WXK_MEDIA_PREV_TRACK, false, false).m_Backward);
    EXPECT_FALSE(ClassifyKeyDown(WXK_TAB, false, false).m_Backward);
    EXPECT_TRUE(ClassifyKeyDown(WXK_MEDIA_PLAY_PAUSE, false, false).m_Play);
    // The volume keys page the list, and count as the page keys from then on.
    KeyDownDecision up = ClassifyKeyDown(WXK_VOLUME_UP, false, false);
    EXPECT_EQ(up.m_ScrollCode, ScrollPageDown);
    EXPECT_EQ(up.m_Key, WXK_PAGEDOWN);
    EXPECT_EQ(ClassifyKeyDown(WXK_VOLUME_DOWN, false, false).m_ScrollCode, ScrollPageUp);
    EXPECT_EQ(ClassifyKeyDown(WXK_LEFT, false, false).m_ScrollCode, ScrollLeft);
    EXPECT_EQ(ClassifyKeyDown(WXK_END, false, false).m_ScrollCode, ScrollEnd);
    // Backspace and Escape repeat while held: they are not tracked.
    EXPECT_FALSE(ClassifyKeyDown(WXK_DELETE, false, false).m_Tracked);
    EXPECT_EQ(ClassifyKeyDown(WXK_DELETE, false, false).m_Key, WXK_BACK);
    EXPECT_TRUE(ClassifyKeyDown(WXK_ESCAPE, false, false).m_Escape);
    EXPECT_TRUE(ClassifyKeyDown('a', false, false).m_Tracked);
}

TEST(KeyRouter, typed_characters_fold_to_search_letters)
{
    struct Row {
        int ch;
        int letter;
    } rows[] = {
        {'0', '0'}, {'9', '9'}, {'a', 'a'}, {'Z', 'z'},
        {0xE9, 'e'},  // é
        {0xC9, 'e'},  // É
        {0xE7, 'c'},  // ç
        {0xF1, 'n'},  // ñ
        {0xF8, 'o'},  // ø
        {0xD8, 'o'},  // Ø
        {0xFC, 'u'},  // ü
        {0xB5, 'u'},  // µ
        {0xFF, 'y'},  // ÿ
        {0xFD, 'y'},  // ý
        {0xDE, 'b'},  // Þ
        {0xFE, 'b'},  // þ
        {0xDF, 's'},  // ß
        {0xF0, 'd'},  // ð
        {0x160, 's'}, // Š
        {0x161, 's'}, // š
        {0x152, 'o'}, // Œ
        {0x153, 'o'}, // œ
        {0x178, 'y'}, // Ÿ
        {0xD7, 0},    // the multiplication sign
        {0xF7, 0},    // the division sign
        {' ', 0}, {'&', 0}, {'+', 0}, {13, 0}, {0x20AC, 0},
        // Latin letters beyond Latin-1 whose plain form is obvious.
        {0x130, 'i'},  // İ, Turkish
        {0x131, 'i'},  // ı, Turkish
        {0x11E, 'g'},  // Ğ
        {0x15F, 's'},  // ş
        {0x141, 'l'},  // Ł, Polish
        {0x142, 'l'},  // ł
        {0x105, 'a'},  // ą
        {0x17C, 'z'},  // ż
        {0x10D, 'c'},  // č, Czech
        {0x159, 'r'},  // ř
        {0x16F, 'u'},  // ů
        {0x151, 'o'},  // ő, Hungarian
        {0x171, 'u'},  // ű
        {0x111, 'd'},  // đ
        {0x100, 'a'},  // Ā, the first of Latin Extended-A
        {0x17F, 's'},  // ſ, its last
        {0x133, 'i'},  // ĳ, as æ folds to a
        {0x219, 's'},  // ș, Romanian
        {0x21B, 't'},  // ț
        {0x1CE, 'a'},  // ǎ, Pinyin
        {0x1DC, 'u'},  // ǜ
        {0x1A1, 'o'},  // ơ, Vietnamese
        {0x1B0, 'u'},  // ư
        {0x1EA1, 'a'}, // ạ
        {0x1EC7, 'e'}, // ệ
        {0x1ECB, 'i'}, // ị
        {0x1EDD, 'o'}, // ờ
        {0x1EF1, 'u'}, // ự
        {0x1EF9, 'y'}, // ỹ
        {0x1E9E, 's'}, // ẞ, as ß
        {0xFF30, 'p'}, // Ｐ, full width
        {0xFF50, 'p'}, // ｐ
        {0xFF17, '7'}, // ７
        // Letters of other scripts have no search letter.
        {0x437, 0},    // з, Cyrillic
        {0x417, 0},    // З
        {0x3C0, 0},    // π, Greek
        {0x5D0, 0},    // א, Hebrew
        {0x6F22, 0},   // 漢
        {0x2A, 0},     // *
    };
    for (const Row& r : rows)
        EXPECT_EQ(FoldSearchLetter(r.ch), r.letter) << "U+" << std::hex << r.ch;
}

TEST(KeyRouter, letters_without_a_search_letter_are_refused_and_signs_are_not)
{
    struct Row {
        int ch;
        bool refused;
    } rows[] = {
        {0x437, true},   // з, Cyrillic
        {0x44F, true},   // я
        {0x3B1, true},   // α, Greek
        {0x5E9, true},   // ש, Hebrew
        {0x628, true},   // ب, Arabic
        {0x3042, true},  // あ, Hiragana
        {0x6620, true},  // 映, an ideograph
        {0xAC00, true},  // 가, Hangul
        {0x10D0, true},  // ა, Georgian
        {0x2000B, true}, // an ideograph beyond the first plane
        {'a', false},    // letters with a search letter are taken
        {0xE9, false},   // é
        {0x131, false},  // ı
        {0xFF41, false}, // ａ
        {' ', false},    // signs
        {'&', false},
        {'-', false},
        {0xD7, false},    // ×
        {0xF7, false},    // ÷
        {0xAB, false},    // «
        {0x20AC, false},  // €
        {0x2013, false},  // –
        {0x2026, false},  // …
        {0x301C, false},  // 〜
        {0xFF01, false},  // ！
        {0x301, false},   // a combining acute
        {0x1F600, false}, // a pictograph
        {WXK_RETURN, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsRefusedLetter(r.ch), r.refused) << "U+" << std::hex << r.ch;
}

TEST(KeyRouter, a_shortcut_typed_in_a_group_of_another_script_is_matched_by_its_latin_key)
{
    // The toolkit gives Ctrl with the P key in a Russian group as no key
    // code; the first Latin group of the keymap reads 'P'.
    struct Row {
        const char* tag;
        int key;
        bool control, alt;
        int latin; // what the keymap's Latin group reads, 0 none
        KeyDownAction action;
        bool asked; // whether the keymap is asked
    } rows[] = {
        {"ctrl+P in a Russian group", WXK_NONE, true, false, 'P', KeyDownAction::LocationList, true},
        {"ctrl+L in a Greek group", WXK_NONE, true, false, 'L', KeyDownAction::LocationEdit, true},
        {"ctrl with a Latin-1 key code", 0xF6, true, false, 'P', KeyDownAction::LocationList, true},
        {"the P key without ctrl types", WXK_NONE, false, false, 'P', KeyDownAction::Other, false},
        {"ctrl+P in a Latin group", 'P', true, false, 'Q', KeyDownAction::LocationList, false},
        {"ctrl with a key no group reads", WXK_NONE, true, false, 0, KeyDownAction::Other, true},
        {"ctrl with a key that is no shortcut", WXK_NONE, true, false, 'A', KeyDownAction::Other, true},
        {"alt with the P key: no alt shortcut", WXK_NONE, false, true, 'P', KeyDownAction::Other, true},
        {"ctrl+F1 is read as it comes", WXK_F1, true, false, 'P', KeyDownAction::Help, false},
    };
    for (const Row& r : rows) {
        bool asked = false;
        const KeyDownDecision d = ClassifyShortcutKeyDown(r.key, r.control, r.alt, false, [&] {
            asked = true;
            return r.latin;
        });
        EXPECT_EQ(d.m_Action, r.action) << r.tag;
        EXPECT_EQ(asked, r.asked) << r.tag;
        if (r.action == KeyDownAction::Other) {
            EXPECT_EQ(d.m_Key, r.key) << r.tag << ": its key up finds the key it held";
        }
    }
}

TEST(KeyRouter, a_held_key_is_pressed_once_until_it_comes_up_or_the_window_loses_the_keyboard)
{
    HeldKeys held;
    EXPECT_FALSE(held.Press('a'));
    EXPECT_TRUE(held.Press('a')) << "the repeat of a held key";
    EXPECT_FALSE(held.Press(WXK_DOWN)) << "another key is a press of its own";
    held.Release('a');
    EXPECT_FALSE(held.Press('a'));
    // A key up that went to another window never comes: the next press is
    // a press, not a repeat.
    held.Clear();
    EXPECT_FALSE(held.Press('a'));
    EXPECT_FALSE(held.Press(WXK_DOWN));
    held.Clear();

    // Two keys without a key code ("з" and "ф" in a Russian group), held at
    // once as a quick hand types them: the second is a press of its own.
    EXPECT_FALSE(held.Press(HeldKeyOf(WXK_NONE, 33)));
    EXPECT_FALSE(held.Press(HeldKeyOf(WXK_NONE, 38)));
    EXPECT_TRUE(held.Press(HeldKeyOf(WXK_NONE, 33))) << "the repeat of a held key";
    held.Release(HeldKeyOf(WXK_NONE, 33));
    EXPECT_TRUE(held.IsHeld(HeldKeyOf(WXK_NONE, 38)));
    // A key with a key code is known by it, whatever its hardware key.
    EXPECT_EQ(HeldKeyOf('P', 33), 'P');
    EXPECT_NE(HeldKeyOf(WXK_NONE, 0), WXK_NONE);
}

class LocationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        storage_rules::Install();
        BindCollectionViews(m_Storage);
        m_Videos = OwnedVideoTable;
        m_Videos.SetSize(5);
        col::Location(m_Videos[1]) = "/media/old/a.mkv";
        col::Location(m_Videos[2]) = "shelf 2";
        col::Location(m_Videos[3]) = "";
        col::Location(m_Videos[4]) = "/media/old/old.avi";
    }
    void TearDown() override
    {
        for (int i = 0; i < schema::kCollectionViewCount; ++i)
            CollectionView(i) = c4_View();
        storage_rules::Uninstall();
    }
    c4_Storage m_Storage;
    c4_View m_Videos;
};

TEST_F(LocationsTest, the_location_edit_replaces_every_occurrence_and_counts_the_videos_changed)
{
    EXPECT_EQ(ReplaceInLocations(m_Videos, 5, "old", "new"), 2);
    EXPECT_STREQ(col::Location(m_Videos[1]), "/media/new/a.mkv");
    EXPECT_STREQ(col::Location(m_Videos[4]), "/media/new/new.avi");
    EXPECT_STREQ(col::Location(m_Videos[2]), "shelf 2");
    EXPECT_EQ(ReplaceInLocations(m_Videos, 5, "NEW", "x"), 0) << "case-sensitive";
    EXPECT_EQ(ReplaceInLocations(m_Videos, 5, "", "x"), 0);
    // Row 0 is the placeholder and rows past the count are not videos.
    col::Location(m_Videos[0]) = "new";
    EXPECT_EQ(ReplaceInLocations(m_Videos, 2, "new", "x"), 1);
    EXPECT_STREQ(col::Location(m_Videos[0]), "new");
    EXPECT_EQ(LocationsModifiedText(1), "1 location was modified");
    EXPECT_EQ(LocationsModifiedText(0), "0 locations were modified");
    EXPECT_EQ(LocationsModifiedText(3), "3 locations were modified");
}

TEST_F(LocationsTest, the_location_list_holds_one_line_per_video_with_a_location)
{
    col::Location(m_Videos[2]) = "caf\xe9";
    c4_View packs = OwnedPackTable;
    EXPECT_EQ(LocationListText(m_Videos, 5, packs, 0), "/media/old/a.mkv\ncaf\xc3\xa9\n/media/old/old.avi");
    EXPECT_EQ(LocationListText(m_Videos, 1, packs, 0), "") << "no owned video: an empty list";
    // The packs' locations follow the videos'.
    packs.SetSize(4);
    col::Location(packs[0]) = "placeholder";
    col::Location(packs[1]) = "box shelf";
    col::Location(packs[3]) = "/media/packs/noir";
    EXPECT_EQ(LocationListText(m_Videos, 2, packs, 4), "/media/old/a.mkv\nbox shelf\n/media/packs/noir");
    EXPECT_EQ(LocationListText(m_Videos, 1, packs, 2), "box shelf") << "a pack alone";
}

} // namespace
