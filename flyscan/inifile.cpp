/*
 * Reads INI text into an ordered map of sections that ignores case, and turns the whole map back
 * into text. Load fills the map through Parse and remembers the path; the getters go through find
 * and fall back to the caller's default; the setters all end in SetString, which marks the object
 * modified. That mark makes Load and the destructor write pending changes before the data goes
 * away. Write builds its text from the map alone, so an input line without '=' is not carried
 * over.
 */
#include "flyscan/inifile.h"

#include "flyscan/vds2file.h"

#include <climits>

namespace NS_VEL_VDS2 {

namespace {

// Folds ASCII letters only, so the order of keys does not depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void trimRight(std::string& s)
{
    while (!s.empty() && isBlank(s.back()))
        s.pop_back();
}

} // namespace

bool TNoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = lower(a[i]), y = lower(b[i]);
        // Compared as unsigned, so bytes above 0x7F sort after ASCII whether or not char is
        // signed.
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    // After an equal start the shorter string goes first. "Key" and "KEY" are equivalent, so the
    // map holds them as one key.
    return a.size() < b.size();
}

CIniFile::~CIniFile()
{
    if (m_modified)
        Write();
}

bool CIniFile::Load(const std::string& path)
{
    // Pending changes go out first, while m_path still names the file they belong to.
    if (m_modified)
        Write();
    m_sections.clear();
    m_path.clear();
    m_modified = false;
    CStdFile file(path, 0);
    if (!file.Open())
        return false;
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = file.Read(buf, sizeof buf)) > 0;)
        text.append(buf, n);
    Parse(text);
    // Set last: after a failed open the object is empty and has no path, so Write returns false
    // until SaveAs supplies one.
    m_path = path;
    return true;
}

// Adds to the sections already held; a repeated key takes the last value. Keys before the first
// header go to the section named "".
void CIniFile::Parse(const std::string& text)
{
    enum State { Idle, Section, Key, Value };
    State state = Idle;
    std::string section, name, key, value;
    for (char c : text) {
        switch (state) {
        case Idle:
            if (c == '\n' || isBlank(c))
                break;
            if (c == '[') {
                name.clear();
                state = Section;
            } else if (c == '=') {
                key.clear();
                value.clear();
                state = Value;
            } else {
                key.assign(1, c);
                state = Key;
            }
            break;
        case Section:
            if (c == '\n') {
                state = Idle;
            } else if (c == ']') {
                trimRight(name);
                section = name;
                // Created even if no key follows, so an empty section survives a rewrite.
                m_sections[section];
                state = Idle; // the rest of the line reads like a new line
            } else if (!(name.empty() && isBlank(c))) {
                name += c;
            }
            break;
        case Key:
            if (c == '\n') {
                state = Idle;
            } else if (c == '=') {
                trimRight(key);
                value.clear();
                state = Value;
            } else {
                key += c;
            }
            break;
        case Value:
            if (c == '\n') {
                // Drops the '\r' of a CRLF line end; other blanks around a value are kept.
                if (!value.empty() && value.back() == '\r')
                    value.pop_back();
                m_sections[section][key] = value;
                state = Idle;
            } else {
                value += c;
            }
            break;
        }
    }
    // The text may end without a newline, which leaves the last value still to be stored.
    if (state == Value)
        m_sections[section][key] = value;
}

bool CIniFile::Write()
{
    if (m_path.empty())
        return false;
    std::string text;
    for (const auto& s : m_sections) {
        text += "[" + s.first + "]\n";
        for (const auto& k : s.second)
            text += k.first + "=" + k.second + "\n";
        text += "\n";
    }
    CStdFile file(m_path, 1);
    if (!file.Open())
        return false;
    if (!text.empty())
        file.WriteText(text);
    if (!file.Close())
        return false;
    // Cleared only after a successful close, so a failed write stays pending.
    m_modified = false;
    return true;
}

bool CIniFile::SaveAs(const std::string& path)
{
    const std::string previous = m_path;
    m_path = path;
    if (Write())
        return true;
    // The object stays tied to its former file when the new one cannot be written.
    m_path = previous;
    return false;
}

const std::string* CIniFile::find(const std::string& section, const std::string& key) const
{
    const auto s = m_sections.find(section);
    if (s == m_sections.end())
        return nullptr;
    const auto k = s->second.find(key);
    // An empty value counts as absent, so the getters return their default for it.
    if (k == s->second.end() || k->second.empty())
        return nullptr;
    return &k->second;
}

int CIniFile::GetInt(const std::string& section, const std::string& key, int def) const
{
    const std::string* v = find(section, key);
    long long n = 0;
    // Parsed wide and then checked for range: 3000000000 gives def, not a wrapped int.
    if (!v || !ParseIntPrefix(v->c_str(), n) || n < INT_MIN || n > INT_MAX)
        return def;
    return static_cast<int>(n);
}

float CIniFile::GetFloat(const std::string& section, const std::string& key, float def) const
{
    const std::string* v = find(section, key);
    float f = 0;
    if (!v || !ParseFloatPrefix(v->c_str(), f))
        return def;
    return f;
}

std::string CIniFile::GetString(const std::string& section, const std::string& key, const std::string& def) const
{
    const std::string* v = find(section, key);
    return v ? *v : def;
}

void CIniFile::SetString(const std::string& section, const std::string& key, const std::string& value)
{
    Keys& keys = m_sections[section];
    const auto k = keys.find(key);
    if (k == keys.end())
        keys.emplace(key, value);
    else
        k->second = value;
    m_modified = true;
}

void CIniFile::SetInt(const std::string& section, const std::string& key, int value)
{
    SetString(section, key, std::to_string(value));
}

void CIniFile::SetFloat(const std::string& section, const std::string& key, float value)
{
    SetString(section, key, FormatG(static_cast<double>(value)));
}

} // namespace NS_VEL_VDS2
