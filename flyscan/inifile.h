#pragma once
// The library's INI layer: sections of keys, both ordered and found without regard to case; a
// key keeps the spelling it was first given. Numbers are read and written without the locale.

#include <map>
#include <string>

namespace NS_VEL_VDS2 {

struct TNoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class CIniFile {
public:
    using Keys = std::map<std::string, std::string, TNoCaseLess>;
    using Sections = std::map<std::string, Keys, TNoCaseLess>;

    CIniFile() = default;
    ~CIniFile();
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    bool Load(const std::string& path);
    bool Write();
    bool SaveAs(const std::string& path);
    void Parse(const std::string& text);

    int GetInt(const std::string& section, const std::string& key, int def) const;
    float GetFloat(const std::string& section, const std::string& key, float def) const;
    std::string GetString(const std::string& section, const std::string& key, const std::string& def) const;
    void SetInt(const std::string& section, const std::string& key, int value);
    void SetFloat(const std::string& section, const std::string& key, float value);
    void SetString(const std::string& section, const std::string& key, const std::string& value);

    const Sections& GetSections() const { return m_sections; }
    const std::string& GetPath() const { return m_path; }
    bool IsModified() const { return m_modified; }

private:
    const std::string* find(const std::string& section, const std::string& key) const;

    Sections m_sections;
    std::string m_path;
    bool m_modified = false;
};

} // namespace NS_VEL_VDS2
