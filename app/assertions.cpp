// The program's assertion handler: a line on stderr, then on.
#include "app/assertions.h"

#include <wx/debug.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

std::atomic<bool> AbortOnAssertion{false};

// UTF-8 written by hand: the toolkit's encoder asserts on the characters it
// cannot encode, and an assertion about such a character must not raise
// another one.
void AppendUtf8(std::string& out, const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUint32 c = static_cast<wxUint32>((*it).GetValue());
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000 && (c < 0xD800 || c > 0xDFFF)) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c >= 0x10000 && c <= 0x10FFFF) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += '?';
        }
    }
}

void OnAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                 const wxString& message)
{
    // An assertion raised while one is written (from another thread, or
    // from the writing itself) is dropped rather than nested.
    static std::atomic<bool> busy{false};
    if (busy.exchange(true))
        return;
    const std::string text = AssertionLine(file, line, function, condition, message) + "\n";
    // One write, so that lines of two threads do not mix.
    const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    (void)written;
    busy = false;
    if (AbortOnAssertion)
        std::abort();
}

} // namespace

void InstallAssertionHandler(AssertionMode mode)
{
    AbortOnAssertion = mode == AssertionMode::Abort;
    wxSetAssertHandler(OnAssertion);
}

std::string AssertionLine(const wxString& file, int line, const wxString& function, const wxString& condition,
                          const wxString& message)
{
    std::string out = "reelkeeper: assertion failed in ";
    AppendUtf8(out, function.empty() ? wxString("?") : function);
    out += " (";
    AppendUtf8(out, file);
    out += ":" + std::to_string(line) + "): ";
    AppendUtf8(out, condition);
    if (!message.empty()) {
        out += ": ";
        AppendUtf8(out, message);
    }
    return out;
}
