// The readings of a key in the groups of the keymap, through GDK's keymap.
#include "platform/keyboard_groups.h"

#include <dlfcn.h>

namespace {

// GDK's GdkKeymapKey.
struct GdkKeymapKeyFields {
    // GDK fills an array of these, so the order and types of the fields must stay those of its own
    // struct.
    unsigned keycode;
    int group;
    int level;
};

using GetDefaultDisplay = void* (*)();
using GetKeymapForDisplay = void* (*)(void* display);
using GetEntriesForKeycode = int (*)(void* keymap, unsigned keycode, GdkKeymapKeyFields** keys, unsigned** keyvals,
                                     int* count);
using Free = void (*)(void* memory);

// Looks the name up among the libraries already loaded and gives null when it is absent. The cast
// is unchecked, so the Function type must match the C signature.
template <typename Function> Function Find(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

bool IsLatinKeysym(unsigned keysym) { return keysym > 0x20 && keysym < 0x7F; }

} // namespace

int LatinShortcutKey(const std::vector<KeyReading>& readings)
{
    // Only unshifted readings count, and the lowest group wins. With a Cyrillic letter in group 0
    // and 'c' in group 1, 'c' is chosen and returned as 99 - 97 + 65 = 67, 'C'.
    const KeyReading* best = nullptr;
    for (const KeyReading& r : readings)
        if (r.m_Level == 0 && IsLatinKeysym(r.m_Keysym) && (!best || r.m_Group < best->m_Group))
            best = &r;
    if (!best)
        return 0;
    const int c = static_cast<int>(best->m_Keysym);
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

std::vector<KeyReading> ReadingsOfHardwareKey(unsigned keycode)
{
    // Looked up once, on the first call; a null is kept as well.
    static const auto defaultDisplay = Find<GetDefaultDisplay>("gdk_display_get_default");
    static const auto keymapFor = Find<GetKeymapForDisplay>("gdk_keymap_get_for_display");
    static const auto entriesFor = Find<GetEntriesForKeycode>("gdk_keymap_get_entries_for_keycode");
    static const auto release = Find<Free>("g_free");
    std::vector<KeyReading> readings;
    if (!defaultDisplay || !keymapFor || !entriesFor || !release)
        return readings;
    void* display = defaultDisplay();
    void* keymap = display ? keymapFor(display) : nullptr;
    if (!keymap)
        return readings;
    GdkKeymapKeyFields* keys = nullptr;
    unsigned* keyvals = nullptr;
    int count = 0;
    if (!entriesFor(keymap, keycode, &keys, &keyvals, &count))
        return readings;
    // Both arrays hold count entries, and the same index belongs to the same reading.
    for (int i = 0; i < count; ++i)
        readings.push_back({keys[i].group, keys[i].level, keyvals[i]});
    // GDK hands both arrays over to the caller, to be freed with g_free.
    release(keys);
    release(keyvals);
    return readings;
}
