// The JPEG check, which reads the file's markers without decoding it (plain
// system calls: the worker threads use it).
#include "app/jpeg_check.h"

#include "platform/regular_file.h"

#include <cerrno>

namespace {

// Accepts or refuses a picture by walking its JPEG segments up to the first frame header, which
// holds the size, and then looking for the end mark near the end of the data. CheckJpegFile loads
// the bytes through ReadPictureFile and passes them to CheckJpegBytes; whichever step fails leaves
// its reason in `why`. C4, C8 and CC lie within the frame range but are not frame headers.
bool IsFrameMarker(unsigned char m)
{
    return (m >= 0xC0 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

} // namespace

bool ReadPictureFile(const std::string& path, long long maxBytes, std::string& data, wxString& why)
{
    std::string reason;
    if (regularfile::ReadAll(path, data, maxBytes, true, &reason))
        return true;
    // errno is tested first, before the calls to Problem can change it.
    if (errno == EFBIG)
        why = "The picture is larger than allowed.";
    else if (!regularfile::Problem(path).empty())
        why = "The picture cannot be read: " + wxString::FromUTF8(regularfile::Problem(path)) + ".";
    else
        why = "The picture cannot be read.";
    return false;
}

bool CheckJpegFile(const std::string& path, long long maxBytes, int maxSide, wxString& why, int* width,
                   int* height)
{
    std::string data;
    // A failed read skips the byte check, so `why` keeps the read's reason.
    return ReadPictureFile(path, maxBytes, data, why) && CheckJpegBytes(data, maxSide, why, width, height);
}

bool CheckJpegBytes(const std::string& data, int maxSide, wxString& why, int* width, int* height)
{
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
        // A marker may be preceded by several FF fill bytes.
        while (i < size && p[i] == 0xFF)
            ++i;
        // The marker and its two length bytes must still fit, or the reads below would pass the
        // end.
        if (i + 2 >= size)
            break;
        const unsigned char marker = p[i++];
        // These markers stand alone, with no length after them.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (marker == 0xD9 || marker == 0xDA)
            break;
        // The length is big-endian and counts its own two bytes, so less than 2 is damage and
        // adding it to i lands on the next marker.
        const size_t length = (size_t(p[i]) << 8) | p[i + 1];
        if (length < 2 || i + length > size) {
            why = "The JPEG picture is damaged.";
            return false;
        }
        if (IsFrameMarker(marker)) {
            // Seven bytes cover the length, the precision, the height and the width, which are
            // read next in that order.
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
    // Tries 32 positions from the end, so at most 31 bytes may follow the mark.
    for (size_t k = size - 1, seen = 0; k > 0 && seen < 32; --k, ++seen)
        if (p[k - 1] == 0xFF && p[k] == 0xD9) {
            ended = true;
            break;
        }
    if (!ended) {
        why = "The JPEG picture is incomplete.";
        return false;
    }
    // Set only on success; either pointer may be null.
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}
