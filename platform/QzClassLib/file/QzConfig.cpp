// Settings files: sections of "key=value" lines.
#include "qz/QzConfig.h"

#include "qz/QzFile.h"
#include "qz/QzXml.h"

#include <new>
#include <objbase.h>

// Parses settings text into named sections of key and value pairs and answers lookups by name or
// index. Load decodes the bytes of a file and hands the text to LoadText, which fills the sections
// through AddSection; the getters then read them through GetSection. m_sections holds plain
// pointers, so each Section block is built by AddSection and destroyed by Clear. A reference into
// a section ends with the next Clear, which loading also calls.
struct Qz_Config::Section {
    Qz_WString name;
    Qz_NamedStrList keys;
};

namespace {

const Qz_WString& EmptyText()
{
    static const Qz_WString empty;
    return empty;
}

// The end of a value: the first ";" outside double quotes.
int ValueEnd(const Qz_WString& line, int from)
{
    bool quoted = false;
    for (int i = from, n = line.GetLength(); i < n; ++i) {
        wchar_t c = line.GetAt(i);
        // A quote without a partner keeps the rest of the line, semicolons included, in the value.
        if (c == L'"') quoted = !quoted;
        else if (c == L';' && !quoted) return i;
    }
    return line.GetLength();
}

}  // namespace

Qz_Config::Qz_Config() {}

// Copying the pointers alone would make both objects free the same sections.
Qz_Config::Qz_Config(const Qz_Config& other) { *this = other; }

Qz_Config& Qz_Config::operator=(const Qz_Config& other)
{
    // Without this test Clear would empty the source before it is copied.
    if (this == &other) return *this;
    Clear();
    for (int i = 0; i < other.GetSectionCount(); ++i) {
        const Section* from = other.GetSection(i);
        Section* to = AddSection(from->name);
        if (!to) break;
        to->keys = from->keys;
    }
    return *this;
}

Qz_Config::~Qz_Config() { Clear(); }

void Qz_Config::Clear()
{
    for (int i = 0; i < m_sections.Count(); ++i) {
        Section* s = GetSection(i);
        // The section was built by placement new, and CoTaskMemFree runs no destructor, so its
        // members need this call first.
        s->~Section();
        CoTaskMemFree(s);
    }
    m_sections.Clear();
}

Qz_Config::Section* Qz_Config::GetSection(int i) const { return static_cast<Section*>(m_sections.GetItem(i)); }

Qz_Config::Section* Qz_Config::AddSection(const Qz_WString& name)
{
    // A repeated heading gets the section already there, so its keys join the earlier ones and no
    // two sections share a name.
    int at = FindSection(name);
    if (at >= 0) return GetSection(at);
    void* p = CoTaskMemAlloc(sizeof(Section));
    if (!p) return nullptr;
    Section* s = new (p) Section();
    s->name = name;
    if (m_sections.Add(s) < 0) {
        s->~Section();
        CoTaskMemFree(s);
        return nullptr;
    }
    return s;
}

int Qz_Config::LoadText(const wchar_t* text)
{
    Clear();
    const wchar_t* p = text ? text : L"";
    Section* current = nullptr;
    while (*p) {
        const wchar_t* end = p;
        while (*end && *end != L'\r' && *end != L'\n') ++end;
        Qz_WString line(p, (int)(end - p));
        p = end;
        while (*p == L'\r' || *p == L'\n') ++p;
        line.Trim();
        if (line.IsEmpty() || line.GetAt(0) == L';') continue;
        if (line.GetAt(0) == L'[') {
            int close = line.Find(L']');
            Qz_WString name = line.Mid(1, (close < 0 ? line.GetLength() : close) - 1);
            current = AddSection(name.Trim());
            continue;
        }
        int eq = line.Find(L'=');
        if (eq <= 0) continue;
        Qz_WString key = line.Left(eq);
        // For k="a;b";c the equals sign is at 1 and ValueEnd gives 7, so 5 characters are taken;
        // the quotes then go and a;b is left.
        Qz_WString value = line.Mid(eq + 1, ValueEnd(line, eq + 1) - eq - 1);
        value.Trim();
        if (value.GetLength() >= 2 && value.GetAt(0) == L'"' && value.GetAt(value.GetLength() - 1) == L'"')
            value = value.Mid(1, value.GetLength() - 2);
        // Keys before the first heading go to a section with an empty name.
        if (!current) current = AddSection(Qz_WString());
        if (!current) return 0;
        current->keys.AddStr(key.Trim(), value);
    }
    return 1;
}

int Qz_Config::Load(const wchar_t* path)
{
    Clear();
    Qz_Buffer bytes;
    // On failure ReadFile leaves its message in bytes, so its result must be tested before they
    // are decoded.
    if (!path || Qz_File::ReadFile(path, bytes) < 0) return 0;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.GetData());
    int n = bytes.GetLength();
    Qz_WString text;
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        // The bytes after the FF FE mark are used as they stand: a file of 10 bytes gives 4
        // characters, and an odd last byte is dropped.
        text.Set(reinterpret_cast<const wchar_t*>(b + 2), (n - 2) / 2);
    } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        text.Set(bytes.GetData() + 2, n - 2, 1201);
    } else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        text.Set(bytes.GetData() + 3, n - 3, 65001);
    } else {
        text.Set(bytes.GetData(), n, 0);
    }
    return LoadText(text);
}

int Qz_Config::GetSectionCount() const { return m_sections.Count(); }

const Qz_WString& Qz_Config::GetSectionName(int i) const
{
    const Section* s = GetSection(i);
    return s ? s->name : EmptyText();
}

int Qz_Config::FindSection(const wchar_t* name) const
{
    for (int i = 0; i < m_sections.Count(); ++i)
        if (qz_stricmp2W(GetSection(i)->name, name) == 0) return i;
    return -1;
}

const Qz_WString& Qz_Config::GetValue(const wchar_t* section, const wchar_t* key) const
{
    return GetValue(FindSection(section), key);
}

const Qz_WString& Qz_Config::GetValue(int section, const wchar_t* key) const
{
    const Section* s = GetSection(section);
    return s ? s->keys.GetValue(key) : EmptyText();
}

int Qz_Config::GetKeyCount(int i) const
{
    const Section* s = GetSection(i);
    return s ? s->keys.Count() : 0;
}

const Qz_WString& Qz_Config::GetKey(int i, int j) const
{
    const Section* s = GetSection(i);
    return s ? s->keys.GetSafeItem(j).name : EmptyText();
}
