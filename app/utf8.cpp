// The strict UTF-8 check of the text that enters the program.
#include "app/utf8.h"

namespace utf8 {

bool Decode(const char* data, size_t size, wxString& text)
{
    text.clear();
    if (!IsStrict(data, size))
        return false;
    text = wxString::FromUTF8(data, size);
    return size == 0 || !text.empty();
}

bool IsEncodable(const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUint32 code = static_cast<wxUint32>((*it).GetValue());
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

} // namespace utf8
