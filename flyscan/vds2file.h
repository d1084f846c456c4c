#pragma once
// The library's file layer: a small abstract file, its standard-stream implementation, the
// locale-free number texts of its file forms, and the place of the debug dumps.

#include <cstddef>
#include <cstdio>
#include <string>

namespace NS_VEL_VDS2 {

class CVirtualFile {
public:
    virtual ~CVirtualFile() = default;
    virtual bool Open() = 0;
    // Appends the next line to text; false when there was none.
    virtual bool ReadLine(std::string& text) = 0;
    virtual bool WriteText(const std::string& text) = 0;
    // For a file being written: true when everything written reached the file.
    virtual bool Close() = 0;
    virtual std::string GetPath() const = 0;
};

// Modes 0 read, 1 write, 2 append ("rb", "wb", "ab"); any other value reads. A file opened for
// writing is written beside the target and takes its place only when closed whole.
class CStdFile : public CVirtualFile {
public:
    CStdFile(const std::string& path, int mode);
    ~CStdFile() override;
    CStdFile(const CStdFile&) = delete;
    CStdFile& operator=(const CStdFile&) = delete;

    bool Open() override;
    bool ReadLine(std::string& text) override;
    bool WriteText(const std::string& text) override;
    bool Write(const void* data, std::size_t size);
    bool Close() override;
    std::string GetPath() const override { return m_path; }
    // Reads up to size bytes; the count read.
    std::size_t Read(void* data, std::size_t size);

private:
    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_temp; // the file being written, renamed over m_path on Close
    int m_mode = 0;
    bool m_failed = false; // a write went wrong: the target stays as it was
    bool m_ended = false;  // a 0x00 or 0xFF byte ended the data
};

// The directory of the running executable, "/" and the name; the bare name when the
// executable's path cannot be read (it then lands in the current directory).
std::string ModulePath(const std::string& name);

// Number texts independent of the process locale.
std::string FormatG(double value);                   // like %g
std::string FormatFixed3(double value);              // like %.3f
bool ParseFloatPrefix(const char* text, float& out); // leading white space, longest numeric prefix
bool ParseIntPrefix(const char* text, long long& out);

} // namespace NS_VEL_VDS2
