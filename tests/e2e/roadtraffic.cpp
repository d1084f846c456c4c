/*
 * Reads recorded card requests back into the points a buffer marked, and measures points against
 * the drawing's holes. bufferRun picks one card's requests after a sequence number, follows which
 * buffer is selected, and hands the lines of the wanted buffer to a Walker, which carries the
 * laser state and position from line to line. galvoRun and laserOnAfter build on it. A walk starts
 * at the origin with the laser off, so the starting number has to lie before the on word of
 * interest.
 */
#include "tests/e2e/roadtraffic.h"

#include "document/kdrawingdocument.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

namespace e2e {

// Turns counterclockwise about the origin: (1, 0) by 90 degrees gives (0, 1).
QPointF turned(const QPointF& p, double degrees)
{
    const double r = degrees * M_PI / 180;
    return {p.x() * std::cos(r) - p.y() * std::sin(r), p.x() * std::sin(r) + p.y() * std::cos(r)};
}

// The drawing is turned first and moved second, so the way back takes off the move before turning.
// With turn 90 and move (10, 0), the drawing's (1, 0) lies at (10, 1), and here (0, 1) turns back
// to (1, 0).
double Hole::distanceToOutline(const QPointF& p, double turn, const QPointF& move) const
{
    // Back into the drawing's frame.
    const QPointF q = turned(p - move, -turn) - centre;
    if (circle)
        return std::fabs(std::hypot(q.x(), q.y()) - size);
    const double ax = std::fabs(q.x());
    const double ay = std::fabs(q.y());
    // Inside the square the nearest side counts: half side 2 and q (1.5, 0) give 0.5.
    if (ax <= size && ay <= size)
        return std::min(size - ax, size - ay);
    // Outside, an axis that is within the side adds nothing, and past a corner both count: half
    // side 2 and q (5, 6) give hypot(3, 4) = 5.
    return std::hypot(std::max(0.0, ax - size), std::max(0.0, ay - size));
}

double Hole::distanceToCentre(const QPointF& p, double turn, const QPointF& move) const
{
    const QPointF q = turned(p - move, -turn) - centre;
    return std::hypot(q.x(), q.y());
}

// Compares the centre of the bounding box, so the entity's shape doesn't matter; the first match
// wins.
int layerOfEntityAt(const QPointF& p)
{
    for (const KEntityHandle& e : KDrawingDocument::ins()->entities()) {
        const QPointF c = e->boundingRect().center();
        if (std::fabs(c.x() - p.x()) < 1e-6 && std::fabs(c.y() - p.y()) < 1e-6)
            return e->layer();
    }
    return -1;
}

namespace {

// strtod stops at the next letter, so X in "G01X1.5Y2" reads 1.5. A missing key leaves out as it
// was.
bool number(const std::string& t, char key, double& out)
{
    const size_t at = t.find(key);
    if (at == std::string::npos)
        return false;
    out = std::strtod(t.c_str() + at + 1, nullptr);
    return true;
}

struct Walker {
    int h = 1;
    bool on = false;
    QPointF pos;
    GalvoRun run;

    void line(const std::string& t, const CardLine& from)
    {
        const std::string onWord = h == 1 ? "M1" : "M3";
        const std::string offWord = h == 1 ? "M2" : "M4";
        // The length or 'D' test keeps longer words that begin the same way, such as M10, from
        // switching the laser.
        if (t.compare(0, 2, onWord) == 0 && (t.size() == 2 || t[2] == 'D')) {
            on = true;
            ++run.laserOnWords;
            return;
        }
        if (t.compare(0, 2, offWord) == 0 && (t.size() == 2 || t[2] == 'D')) {
            on = false;
            return;
        }
        const bool straight = t.compare(0, 3, "G01") == 0 || t.compare(0, 3, "G00") == 0;
        const bool arc = t.compare(0, 3, "G02") == 0 || t.compare(0, 3, "G03") == 0;
        if (!straight && !arc)
            return;
        double x = 0, y = 0;
        if (!number(t, 'X', x) || !number(t, 'Y', y))
            return;
        const QPointF end(x, y);
        if (on && arc) {
            double i = 0, j = 0;
            number(t, 'I', i);
            number(t, 'J', j);
            run.marks.push_back({t + " (centre)", pos + QPointF(i, j), true, from.stageX, from.stageY, pos});
        }
        if (on)
            run.marks.push_back({t, end, false, from.stageX, from.stageY, pos});
        // Moves with the laser off count too; otherwise the next mark would begin at the wrong
        // place.
        pos = end;
    }
};

} // namespace

GalvoRun galvoRun(const std::vector<CardLine>& lines, int card, int h, long long fromSeq)
{
    using Buffer = ov::peer::CardStage::Buffer;
    return bufferRun(lines, card, h == 1 ? Buffer::G1 : Buffer::G2, fromSeq);
}

GalvoRun bufferRun(const std::vector<CardLine>& lines, int card, ov::peer::CardStage::Buffer mine, long long fromSeq)
{
    using Buffer = ov::peer::CardStage::Buffer;
    const std::string prefix = mine == Buffer::G1 ? "@G1<"
        : mine == Buffer::G2                      ? "@G2<"
        : mine == Buffer::M1                      ? "@M1<"
                                                  : "@M2<";
    // Selections at or before fromSeq are skipped with the other lines, so M1 is assumed until a
    // later request selects a buffer.
    Buffer selected = Buffer::M1;
    Walker w;
    // Only G2 is read with M3 and M4; the motion buffers share M1 and M2 with G1.
    w.h = mine == Buffer::G2 ? 2 : 1;
    for (const CardLine& l : lines) {
        if (l.card != card || l.seq <= fromSeq)
            continue;
        const std::string& t = l.text;
        if (t == "BSG1" || t == "BSG2" || t == "BSM") {
            selected = t == "BSG1" ? Buffer::G1 : t == "BSG2" ? Buffer::G2 : Buffer::M1;
            continue;
        }
        // Opening a galvo buffer selects it, as on the card.
        if (t == "open gmbuf" || t == "open gmbuf2") {
            selected = t == "open gmbuf" ? Buffer::G1 : Buffer::G2;
            continue;
        }
        ov::peer::CardStage::Packet p;
        // A packet for another buffer ends here as well and isn't tried as a directly addressed
        // line.
        if (ov::peer::CardStage::parsePacket(t, p, selected)) {
            if (p.buffer == mine)
                for (const std::string& one : p.lines)
                    w.line(one, l);
            continue;
        }
        if (t.compare(0, 4, prefix) == 0 && t.find('$') == std::string::npos)
            w.line(t.substr(4), l);
    }
    return w.run;
}

// Direct words come first in arrival order, then one summary for each galvo buffer. Motion buffers
// aren't searched.
std::vector<std::string> laserOnAfter(const std::vector<CardLine>& lines, int card, long long seq)
{
    std::vector<std::string> out;
    for (const CardLine& l : lines) {
        if (l.card != card || l.seq <= seq)
            continue;
        if (l.text == "FLC MO,1" || l.text == "FLC2 MO,1")
            out.push_back(l.text);
    }
    for (int h : {1, 2}) {
        const GalvoRun r = galvoRun(lines, card, h, seq);
        if (r.laserOnWords > 0)
            out.push_back(std::to_string(r.laserOnWords) + " laser-on lines to galvo buffer " + std::to_string(h));
    }
    return out;
}

std::string lastOf(const std::vector<CardLine>& lines, int card, const std::string& prefix)
{
    std::string last;
    for (const CardLine& l : lines)
        if (l.card == card && l.text.compare(0, prefix.size(), prefix) == 0)
            last = l.text;
    return last;
}

bool endPulse(const std::vector<CardLine>& lines)
{
    // "*GPOUT1=<word>" writes of card 1.
    static const std::regex out(R"(^\*?GPOUT1=(-?\d+)$)");
    bool up = false;
    for (const CardLine& l : lines) {
        std::smatch m;
        if (l.card != 1 || !std::regex_match(l.text, m, out))
            continue;
        const long word = std::strtol(m[1].str().c_str(), nullptr, 10);
        // Bit 15 is the sign of a 16-bit word, so the text may be negative: -32768 has it set. A
        // low word counts only after a high one, so -32768 then 0 is a pulse and 0 then -32768
        // isn't.
        if (word & 0x8000)
            up = true;
        else if (up)
            return true;
    }
    return false;
}

// "C900" gives 0xC9 + 0 * 256 = 201. Text of any other length gives 0, the same as a register that
// holds zero.
uint16_t plcWord(const std::string& text)
{
    if (text.size() != 4)
        return 0;
    const unsigned low = unsigned(std::strtoul(text.substr(0, 2).c_str(), nullptr, 16));
    const unsigned high = unsigned(std::strtoul(text.substr(2, 2).c_str(), nullptr, 16));
    return uint16_t(low | (high << 8));
}

// Word k covers characters 2k and 2k + 1: "ABC" gives "4142" for 0, "43" for 1 and an empty text
// for 2.
std::string hexWord(const std::string& code, int k)
{
    std::string out;
    for (size_t i = size_t(2 * k); i < code.size() && i < size_t(2 * k + 2); ++i) {
        char b[3];
        // Without the cast, a negative char would be widened to more than two hex digits and be
        // cut to fit b.
        std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(code[i]));
        out += b;
    }
    return out;
}

} // namespace e2e
