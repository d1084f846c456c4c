// Drill files: one G00 line per drill start, then G01 lines and G02/G03 arcs, one vertex each.
#include "flyscan/drillset.h"
#include "flyscan/vds2file.h"

#include <cstring>

namespace NS_VEL_VDS2 {

namespace {

// The number after the letter's first capital occurrence, else its first small one; a letter
// without a number reads 0 (as atof does).
bool letterValue(const std::string& line, char capital, float& value)
{
    std::size_t at = line.find(capital);
    if (at == std::string::npos)
        at = line.find(static_cast<char>(capital - 'A' + 'a'));
    // Leaving value untouched is what makes the numbers modal: the caller keeps the last one read.
    if (at == std::string::npos)
        return false;
    float v = 0;
    value = ParseFloatPrefix(line.c_str() + at + 1, v) ? v : 0.0f;
    return true;
}

} // namespace

int CDrillSet::AddDrillsFromFile(const char* path)
{
    if (!path)
        return 0;
    CStdFile file(path, 0);
    if (!file.Open())
        return 0;
    float x = 0, y = 0, i = 0, j = 0; // modal across lines and drills
    shared_ptr<CDrill> current;
    bool open = false;
    std::string line;
    // The line is emptied before each read, so no text of the previous one can remain.
    while ((line.clear(), file.ReadLine(line))) {
        if (line.size() < 3 || line[0] != 'G' || line[1] != '0' || line[2] < '0' || line[2] > '3')
            continue;
        // Reads the whole number, not just the digit checked above: G01X5 gives 1, but G010 gives
        // 10 and is skipped.
        long long command = 0;
        ParseIntPrefix(line.c_str() + 2, command);
        if (command < 0 || command > 3)
            continue;
        const float x0 = x, y0 = y;
        letterValue(line, 'X', x);
        letterValue(line, 'Y', y);
        if (command >= 2) {
            letterValue(line, 'I', i);
            letterValue(line, 'J', j);
        }
        if (command == 0) {
            // A drill is handed over once its vertices are complete: at the next G00, or after the
            // loop for the last one.
            if (open)
                AddDrill(current);
            current = shared_ptr<CDrill>(new CDrill);
            open = true;
            current->AddVertex(TPoint{x, y}, TDrillSeg{});
            continue;
        }
        // A vertex before the first drill start has no drill to extend.
        if (!open)
            continue;
        TDrillSeg seg;
        if (command >= 2) {
            seg.nType = command == 2 ? 1 : 2;
            seg.fCx = static_cast<double>(x0 + i);
            seg.fCy = static_cast<double>(y0 + j);
        }
        current->AddVertex(TPoint{x, y}, seg);
    }
    if (open)
        AddDrill(current);
    return 1;
}

int CDrillSet::SaveDrillsToFile(const char* path) const
{
    if (!path)
        return 0;
    CStdFile file(path, 1);
    if (!file.Open())
        return 0;
    // Rounds to float first, the precision AddDrillsFromFile reads with.
    auto num = [](double v) { return FormatFixed3(static_cast<double>(static_cast<float>(v))); };
    for (const TDrillItem& item : items) {
        // Only the contour is written; cmdList is not consulted.
        const CDrill& d = *item.drill;
        if (d.GetVertexCount() < 2)
            continue;
        std::string text;
        const TDrillVertex& first = d.GetVertex(0);
        text += "G00X" + num(first.fX) + "Y" + num(first.fY) + "\n";
        for (int k = 1; k < d.GetVertexCount(); ++k) {
            const TDrillVertex& prev = d.GetVertex(k - 1);
            const TDrillVertex& v = d.GetVertex(k);
            if (v.seg.nType == 0) {
                text += "G01X" + num(v.fX) + "Y" + num(v.fY) + "\n";
            } else {
                // Turns the absolute centre back into an offset from the previous vertex, undoing
                // the sum made on reading.
                text += (v.seg.nType == 1 ? "G02X" : "G03X") + num(v.fX) + "Y" + num(v.fY) + "I"
                    + num(v.seg.fCx - prev.fX) + "J" + num(v.seg.fCy - prev.fY) + "\n";
            }
        }
        file.WriteText(text);
    }
    return file.Close() ? 1 : 0;
}

} // namespace NS_VEL_VDS2
