// The network library is loaded on first use (see curl_library.cpp): the
// program links the forwarding functions there instead of libcurl itself.
#pragma once

// Loads libcurl when no call has yet; true when it was found with every
// function the program calls.
bool CurlLibraryAvailable();
