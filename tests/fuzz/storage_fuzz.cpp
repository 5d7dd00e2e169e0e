// libFuzzer target for the storage reader: any bytes, read as a file and as a
// stream, must be refused or read in full without a fault; a storage that
// opens must also save, reload and take a commit.
#include "storage/mk4.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

class MemoryStream : public c4_Stream {
public:
    explicit MemoryStream(std::string bytes = std::string()) : m_Bytes(std::move(bytes)) {}
    int Read(void* buffer, int length) override
    {
        size_t n = std::min(m_Bytes.size() - m_At, (size_t)length);
        memcpy(buffer, m_Bytes.data() + m_At, n);
        m_At += n;
        return (int)n;
    }
    bool Write(const void* buffer, int length) override
    {
        m_Bytes.append((const char*)buffer, (size_t)length);
        return true;
    }
    std::string m_Bytes;
    size_t m_At = 0;
};

uint64_t g_Sink;

void Walk(const c4_View& v, int depth)
{
    if (depth > 20)
        return;
    int rows = v.GetSize();
    if (rows > 5000)
        rows = 5000;
    for (int c = 0; c < v.NumProperties(); ++c) {
        c4_Property p = v.NthProperty(c);
        for (int r = 0; r < rows; ++r) {
            switch (p.Type()) {
            case 'I': g_Sink += (uint32_t)c4_IntProp(p.Name())(v[r]); break;
            case 'L': g_Sink += (uint64_t)c4_LongProp(p.Name())(v[r]); break;
            case 'F': {
                float x = c4_FloatProp(p.Name())(v[r]);
                uint32_t bits;
                memcpy(&bits, &x, 4);
                g_Sink += bits;
                break;
            }
            case 'D': {
                double x = c4_DoubleProp(p.Name())(v[r]);
                uint64_t bits;
                memcpy(&bits, &x, 8);
                g_Sink += bits;
                break;
            }
            case 'S': g_Sink += strlen(c4_StringProp(p.Name())(v[r])); break;
            case 'B': {
                c4_Bytes b = c4_BytesProp(p.Name())(v[r]);
                for (int i = 0; i < b.Size(); ++i)
                    g_Sink += b.Contents()[i];
                break;
            }
            default: Walk(c4_ViewProp(p.Name())(v[r]), depth + 1); break;
            }
        }
    }
}

void WalkStorage(c4_Storage& s)
{
    std::string desc = s.Description();
    int depth = 0;
    size_t start = 0;
    for (size_t at = 0; at <= desc.size(); ++at) {
        char c = at < desc.size() ? desc[at] : ',';
        if (c == '[')
            ++depth;
        else if (c == ']')
            --depth;
        else if (c == ',' && depth == 0) {
            std::string name = desc.substr(start, desc.find('[', start) - start);
            start = at + 1;
            Walk(s.View(name.c_str()), 0);
        }
    }
}

std::string TempPath()
{
    static std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/storage-fuzz-" + std::to_string(getpid()) + ".mk";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes((const char*)data, size);
    {
        MemoryStream in(bytes);
        c4_Storage s;
        if (s.LoadFrom(in)) {
            WalkStorage(s);
            MemoryStream out;
            if (!s.SaveTo(out))
                __builtin_trap();
            MemoryStream again(out.m_Bytes);
            c4_Storage back;
            if (!back.LoadFrom(again))
                __builtin_trap();
        }
    }
    std::string path = TempPath();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    {
        c4_Storage s(path.c_str(), 1);
        if (s.IsValid()) {
            WalkStorage(s);
            c4_View v = s.GetAs("fuzzcheck[n:I,t:S]");
            v.Add(c4_IntProp("n")[12345] + c4_StringProp("t")["added"]);
            if (!s.Commit())
                __builtin_trap();
            c4_Storage back(path.c_str(), 0);
            if (!back.IsValid() || back.View("fuzzcheck").GetSize() != v.GetSize())
                __builtin_trap();
            WalkStorage(back);
        }
    }
    unlink(path.c_str());
    return 0;
}
