// Text dumps of storages in the form the format fixtures use, so a storage
// read by this library can be compared with what the reference library read.
#pragma once

#include "storage/mk4.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace storagetest {

// The whole storage: structure line, then every view with its rows (at most
// `maxRows` of each view and `maxTotalRows` in all, for callers that must
// bound their work). After a view's rows, a line "ints read at once
// differ" names an integer column whose rows read at once (ReadInts) differ
// from their reads one by one; a sound library writes none.
std::string Dump(c4_Storage& storage, int maxRows = INT_MAX, int64_t maxTotalRows = INT64_MAX);
// How many such columns the dumps of this process have met (a storage's
// texts may hold the line's words themselves).
int IntsReadAtOnceDifferences();
// The top-level fields of a storage's structure ("v[n:I]", ...) in stored order.
std::vector<std::string> TopFields(c4_Storage& storage);
// Reads a storage from a file (mode 0) or a stream file and dumps it; on a
// refused file the text starts with "refused: ".
std::string DumpFile(const std::string& path, bool stream);

// Views up to this many rows are changed; larger ones (a declared count of
// rows that take no bytes can be huge) are only read.
const int kChangeLimit = 5000;
// Changes a view the way a program would, driven by `seed`: a value of every
// column in one row (sub-views changed the same way), maybe a copy of the
// first row inserted, a row removed and rows added. With `largeOneIn`, about
// one in that many texts and bytes values set is of 1 to 4 MiB (see
// LargeValueSize), else none is.
void ChangeView(c4_View view, uint32_t seed, int depth = 0, uint32_t largeOneIn = 0);
// The size of a large value made from `seed`: 1 to 4 MiB, often just around
// 1 or 2 MiB, the sizes at which a column's arena takes whole chunks.
size_t LargeValueSize(uint32_t seed);

// Stream over a string, for SaveTo and LoadFrom.
class StringStream : public c4_Stream {
public:
    explicit StringStream(std::string bytes = std::string()) : m_Bytes(std::move(bytes)) {}
    int Read(void* buffer, int length) override;
    bool Write(const void* buffer, int length) override;
    const std::string& Bytes() const { return m_Bytes; }

private:
    std::string m_Bytes;
    size_t m_At = 0;
};

} // namespace storagetest
