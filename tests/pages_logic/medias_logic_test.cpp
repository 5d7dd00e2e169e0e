// The lines of the movie page's video boxes: videos and packs of one media
// type merged into one line, the pack notes, the order of the types' names,
// the cap of thirty lines, the hidden types and the true counts.
#include "pages/medias_logic.h"

#include "tests/pages_logic/wx_print.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Types whose codes run against the order of their names, as a user's
// additions to the vocabulary do.
const std::map<int, wxString> kNames = {
    {1, "VHS PAL"}, {2, "DVD R2"}, {3, "BLU-RAY"}, {4, "DVD R1"}, {5, "HD-DVD"}, {6, "ANIME BOX"},
};

MediaLineSource Source()
{
    MediaLineSource s;
    s.m_Name = [](int key) {
        auto it = kNames.find(key);
        return it == kNames.end() ? wxString::Format("TYPE %03d", key) : it->second;
    };
    return s;
}

std::string Describe(const std::vector<MediaLine>& lines)
{
    std::string out;
    for (const MediaLine& l : lines) {
        out += (out.empty() ? "" : " | ") + l.m_Name.ToStdString() + " " + l.m_Count.ToStdString();
        if (!l.m_Pack.empty())
            out += " " + l.m_Pack.ToStdString();
    }
    return out;
}

TEST(MediaLines, merge_videos_and_packs_by_type_in_name_order)
{
    struct Row {
        const char* tag;
        MediaPairs videos, packs;
        const char* lines;
    };
    const Row rows[] = {
        {"nothing", {}, {}, ""},
        {"two videos and one pack of one type", {{2, 2}}, {{2, 1}}, "DVD R2 x 3 (1 pack)"},
        {"two packs beside videos", {{2, 1}}, {{2, 2}}, "DVD R2 x 3 (2 packs)"},
        {"only a pack", {}, {{2, 1}}, "DVD R2 x 1 (pack)"},
        {"only packs", {}, {{2, 2}}, "DVD R2 x 2 (all packs)"},
        {"videos only, in name order", {{6, 1}, {4, 2}, {2, 1}}, {}, "ANIME BOX x 1 | DVD R1 x 2 | DVD R2 x 1"},
        // The pairs are in name order while the codes are not: a type further
        // on in one list still meets its pair, so one type gives one line.
        {"a type further on meets its pair", {{6, 3}, {2, 1}}, {{2, 1}}, "ANIME BOX x 3 | DVD R2 x 2 (1 pack)"},
        {"packs before videos by name", {{1, 1}}, {{3, 1}, {1, 2}}, "BLU-RAY x 1 (pack) | VHS PAL x 3 (2 packs)"},
        {"interleaved", {{3, 1}, {4, 1}, {1, 1}}, {{4, 2}, {5, 1}},
         "BLU-RAY x 1 | DVD R1 x 3 (2 packs) | HD-DVD x 1 (pack) | VHS PAL x 1"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Describe(MakeMediaLines(r.videos, r.packs, Source())), r.lines) << r.tag;
}

TEST(MediaLines, a_box_of_more_than_thirty_types_counts_the_rest_on_its_last_line)
{
    MediaPairs videos;
    for (int key = 10; key < 10 + 34; ++key)
        videos.push_back({key, 1});
    const std::vector<MediaLine> lines = MakeMediaLines(videos, {}, Source());
    ASSERT_EQ(lines.size(), static_cast<size_t>(kMaxMediaLines));
    EXPECT_FALSE(lines[28].m_More);
    EXPECT_EQ(lines[28].m_Name, "TYPE 038");
    EXPECT_TRUE(lines.back().m_More);
    EXPECT_EQ(lines.back().m_Name, "... and 5 more media types");
    // Thirty types exactly fit.
    videos.resize(30);
    EXPECT_FALSE(MakeMediaLines(videos, {}, Source()).back().m_More);
}

TEST(MediaLines, show_the_true_count_past_what_a_pair_can_hold)
{
    MediaLineSource s = Source();
    s.m_Count = [](bool packs, int key, int stored) { return stored == 255 ? (packs ? 300 : 400) : stored; };
    EXPECT_EQ(Describe(MakeMediaLines({{2, 255}}, {}, s)), "DVD R2 x 400");
    EXPECT_EQ(Describe(MakeMediaLines({{2, 255}}, {{2, 255}}, s)), "DVD R2 x 700 (300 packs)");
}

TEST(MediaLines, hidden_types_leave_the_store_summaries)
{
    const std::string pairs = {'\x02', '\x03', '\x04', '\x01', '\x05', '\x02'};
    EXPECT_EQ(WithoutHiddenTypes(pairs, ""), pairs);
    EXPECT_EQ(WithoutHiddenTypes(pairs, wxString(wxUniChar(4))), std::string({'\x02', '\x03', '\x05', '\x02'}));
    EXPECT_EQ(WithoutHiddenTypes(pairs, wxString(wxUniChar(2)) + wxUniChar(4) + wxUniChar(5)), std::string());
}

TEST(MediaLines, the_owned_summary_is_corrected_only_when_it_disagrees)
{
    int asked = 0;
    std::string stored;
    EXPECT_FALSE(CheckedSummary(stored, [&] { ++asked; return std::string("\x02\x01"); }));
    EXPECT_EQ(asked, 0) << "an empty summary is used unchanged";
    stored = "\x02\x01";
    EXPECT_FALSE(CheckedSummary(stored, [&] { ++asked; return std::string("\x02\x01"); }));
    EXPECT_TRUE(CheckedSummary(stored, [&] { ++asked; return std::string("\x02\x02"); }));
    EXPECT_EQ(stored, "\x02\x02");
    EXPECT_EQ(asked, 2);
}

TEST(MediaLines, box_height_follows_the_longer_box)
{
    EXPECT_EQ(MediaBoxHeight(0, 0), 43);
    EXPECT_EQ(MediaBoxHeight(1, 0), 43);
    EXPECT_EQ(MediaBoxHeight(2, 5), 123);
    EXPECT_EQ(MediaBoxHeight(30, 1), 623);
}

} // namespace
