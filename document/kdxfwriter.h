#pragma once
// The DXF writer of the export: dxflib's ASCII writer, whose own real-number output flushes
// the file after every number (a large drawing then takes many seconds). This one formats the
// number as dxflib does (fixed, 16 decimals, trailing zeros cut down to one) and leaves the
// stream's buffer to fill; the file is flushed when it is closed. Any finite number fits;
// what is written is checked against the drawing's reach before.

#include <algorithm>
#include <charconv>
#include <dxflib/dl_writer_ascii.h>

class KDxfWriter : public DL_WriterA {
public:
    KDxfWriter(const char* name, DL_Codes::version version) : DL_WriterA(name, version) {}

    void dxfReal(int gc, double value) const override
    {
        char text[400];
        const std::to_chars_result r = std::to_chars(text, text + sizeof text - 3, value, std::chars_format::fixed, 16);
        char* end = r.ec == std::errc() ? r.ptr : text;
        if (end == text)
            *end++ = '0';
        if (std::find(text, end, '.') == end) {
            *end++ = '.';
            *end++ = '0';
        }
        while (end[-1] == '0' && end[-2] != '.')
            --end;
        *end = '\0';
        dxfString(gc, text);
    }
};
