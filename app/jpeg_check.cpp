// The JPEG check, which reads the file's markers without decoding it (plain
// C file calls: the worker threads use it).
#include "app/jpeg_check.h"

#include <cstdio>

namespace {

bool IsFrameMarker(unsigned char m)
{
    return (m >= 0xC0 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

} // namespace

bool CheckJpegFile(const std::string& path, long long maxBytes, int maxSide, wxString& why, int* width,
                   int* height)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        why = "The picture cannot be read.";
        return false;
    }
    std::string data;
    char buffer[65536];
    size_t n;
    bool tooLarge = false;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
        data.append(buffer, n);
        if (static_cast<long long>(data.size()) > maxBytes) {
            tooLarge = true;
            break;
        }
    }
    fclose(f);
    if (tooLarge) {
        why = "The picture is larger than allowed.";
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const size_t size = data.size();
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8) {
        why = "The file is no JPEG picture.";
        return false;
    }
    int w = 0, h = 0;
    size_t i = 2;
    while (i + 3 < size) {
        if (p[i] != 0xFF) {
            why = "The JPEG picture is damaged.";
            return false;
        }
        while (i < size && p[i] == 0xFF)
            ++i;
        if (i + 2 >= size)
            break;
        const unsigned char marker = p[i++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (marker == 0xD9 || marker == 0xDA)
            break;
        const size_t length = (size_t(p[i]) << 8) | p[i + 1];
        if (length < 2 || i + length > size) {
            why = "The JPEG picture is damaged.";
            return false;
        }
        if (IsFrameMarker(marker)) {
            if (length < 7) {
                why = "The JPEG picture is damaged.";
                return false;
            }
            h = (p[i + 3] << 8) | p[i + 4];
            w = (p[i + 5] << 8) | p[i + 6];
            break;
        }
        i += length;
    }
    if (w <= 0 || h <= 0) {
        why = "The JPEG picture has no size.";
        return false;
    }
    if (w > maxSide || h > maxSide) {
        why = wxString::Format("The picture is too large (%d x %d pixels).", w, h);
        return false;
    }
    // A picture cut short lacks its end mark (a few padding bytes may follow it).
    bool ended = false;
    for (size_t k = size - 1, seen = 0; k > 0 && seen < 32; --k, ++seen)
        if (p[k - 1] == 0xFF && p[k] == 0xD9) {
            ended = true;
            break;
        }
    if (!ended) {
        why = "The JPEG picture is incomplete.";
        return false;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}
