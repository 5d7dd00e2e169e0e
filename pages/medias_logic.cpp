// The lines of the movie page's video boxes.
#include "pages/medias_logic.h"

#include "app/records.h"
#include "app/textkeys.h"

#include <algorithm>

// Merges two summaries of media types into the text lines of a box, and holds the helpers that
// filter, compare and size those boxes. MakeMediaLines walks both lists in step like a merge of
// sorted lists, so each must already be in the order of the types' names. Overlong results are cut
// at the end, after the merging.
std::vector<MediaLine> MakeMediaLines(MediaPairs videos, MediaPairs packs, const MediaLineSource& source)
{
    auto count = [&](bool isPack, const std::pair<int, int>& p) {
        return source.m_Count ? source.m_Count(isPack, p.first, p.second) : p.second;
    };
    std::vector<MediaLine> lines;
    size_t v = 0, p = 0;
    while (v < videos.size() || p < packs.size()) {
        MediaLine line;
        const bool haveV = v < videos.size(), haveP = p < packs.size();
        if (haveV && haveP && videos[v].first == packs[p].first) {
            const int packCount = count(true, packs[p]);
            line.m_Name = source.m_Name(videos[v].first);
            // The total includes the packs: 3 videos and 1 pack give "x 4" and "(1 pack)".
            line.m_Count = wxString::Format("x %d", count(false, videos[v]) + packCount);
            line.m_Pack = packCount == 1 ? wxString("(1 pack)") : wxString::Format("(%d packs)", packCount);
            ++v;
            ++p;
        } else {
            // The pairs are kept in the order of the types' names: compare by
            // that key, so that a type further on in one list still meets its
            // pair of the other list.
            bool videoFirst = !haveP;
            if (haveV && haveP) {
                const wxString videoName = source.m_Name(videos[v].first);
                videoFirst = CompareKeyToTitle(MakeSortKey(videoName), source.m_Name(packs[p].first)) < 0;
            }
            if (videoFirst) {
                line.m_Name = source.m_Name(videos[v].first);
                line.m_Count = wxString::Format("x %d", count(false, videos[v]));
                ++v;
            } else {
                const int packCount = count(true, packs[p]);
                line.m_Name = source.m_Name(packs[p].first);
                line.m_Count = wxString::Format("x %d", packCount);
                line.m_Pack = packCount == 1 ? "(pack)" : "(all packs)";
                ++p;
            }
        }
        lines.push_back(line);
    }
    if (static_cast<int>(lines.size()) > kMaxMediaLines) {
        // The last line takes one of the places: 35 types keep 29 lines and report 6 more, while
        // exactly 30 are shown in full.
        const int more = static_cast<int>(lines.size()) - (kMaxMediaLines - 1);
        lines.resize(kMaxMediaLines - 1);
        MediaLine last;
        last.m_More = true;
        last.m_Name = wxString::Format("... and %d more media types", more);
        lines.push_back(last);
    }
    return lines;
}

std::string WithoutHiddenTypes(const std::string& pairs, const wxString& hidden)
{
    if (hidden.empty())
        return pairs;
    std::string out;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        // Through unsigned char, a code above 127 stays positive and can match its character in
        // `hidden`.
        const unsigned key = static_cast<unsigned char>(pairs[i]);
        if (hidden.find(wxUniChar(key)) == wxString::npos)
            out.append(pairs, i, 2);
    }
    return out;
}

// True means `stored` was overwritten with a differing summary; false means it was left as it was.
bool CheckedSummary(std::string& stored, const std::function<std::string()>& fresh)
{
    if (stored.empty())
        return false;
    std::string f = fresh();
    if (f == stored)
        return false;
    stored = f;
    return true;
}

int MediaBoxHeight(int ownedLines, int existingLines)
{
    // Two empty boxes still get one line's height, 43; 3 and 5 lines give 123.
    return 20 * std::max({ownedLines, existingLines, 1}) + 23;
}
