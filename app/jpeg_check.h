// The check of a downloaded or cached picture file, shared by the picture
// transfers (services/) and the picture control (ui/).
#pragma once

#include <wx/string.h>

#include <string>

// Checks that a file is a whole JPEG (start and end marks, a frame header)
// of at most maxSide x maxSide pixels and maxBytes bytes, without decoding it.
bool CheckJpegFile(const std::string& path, long long maxBytes, int maxSide, wxString& why,
                   int* width = nullptr, int* height = nullptr);
// The same check of bytes already read.
bool CheckJpegBytes(const std::string& data, int maxSide, wxString& why, int* width = nullptr,
                    int* height = nullptr);
// Reads a picture file whole, at most maxBytes: only a regular file, never
// waiting on it (a named pipe of that name is refused). False with `why`.
bool ReadPictureFile(const std::string& path, long long maxBytes, std::string& data, wxString& why);
