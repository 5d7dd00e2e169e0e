// Shared pieces of the picture-service tests: the JPEG fixtures, a picture
// index written by our storage library, and short transfer limits so that
// a stalled answer fails within a second or two.
#pragma once

#include "app/storage_rules.h"
#include "services/download.h"
#include "services/picture_index.h"
#include "storage/mk4.h"
#include "tests/support/test_support.h"
#include "tests/support/transfer_limits.h"

#include <string>
#include <utility>
#include <vector>

namespace picturetest {

inline std::string SmallJpeg() { return testsupport::ReadFile(testsupport::DataPath("pictures/small.jpg")); }
inline std::string BigJpeg() { return testsupport::ReadFile(testsupport::DataPath("pictures/big.jpg")); }

// A JPEG whose frame header claims another size (the body is not decodable
// beyond that, which the checks never look at).
inline std::string JpegClaiming(int width, int height)
{
    std::string jpeg = SmallJpeg();
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xC0) {
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            break;
        }
    return jpeg;
}

inline TransferLimits ShortLimits()
{
    TransferLimits limits = testsupport::ShortTransferLimits();
    limits.m_TotalMs = 5000;
    return limits;
}

struct IndexRows {
    std::vector<std::pair<int, int>> movies, persons; // (row, day)
    std::vector<std::pair<int, int>> roles;           // (person row, day), movie row 1
};

// The bytes of a picture index file holding the rows.
inline std::string IndexBytes(const IndexRows& rows)
{
    storage_rules::Install();
    testsupport::TempDir dir;
    const std::string path = dir.file("0");
    {
        c4_Storage s(path.c_str(), 1);
        c4_IntProp row("dbr"), ref("ref"), day("pdy");
        c4_View views[PictureIndexViewCount];
        for (int i = 0; i < PictureIndexViewCount; ++i)
            views[i] = s.GetAs(PictureIndexDescriptions[i]);
        for (auto [r, d] : rows.roles) {
            c4_Row x;
            row(x) = r;
            ref(x) = 1;
            day(x) = d;
            views[0].Add(x);
        }
        auto fill = [&](c4_View& v, const std::vector<std::pair<int, int>>& list) {
            for (auto [r, d] : list) {
                c4_Row x;
                row(x) = r;
                day(x) = d;
                v.Add(x);
            }
        };
        fill(views[1], rows.movies);
        fill(views[2], rows.persons);
        s.Commit();
    }
    return testsupport::ReadFile(path);
}

} // namespace picturetest
