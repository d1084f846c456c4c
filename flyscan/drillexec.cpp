// Marking one drill with the galvo: its contour with the layer's values, or its program.
// Each operation has a sending form and a timing form on one code path.
#include "flyscan/arcgeom.h"
#include "flyscan/flyscan2d.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace NS_VEL_VDS2 {

namespace {

// Duration of a move; false when it has none (no speed).
bool moveTime(double length, double speed, double& out)
{
    // The speed is tested after the division: a zero speed yields infinity or NaN, the result is
    // false, and out must then be ignored.
    out = length / speed;
    return speed > 0 && std::isfinite(out);
}

double arcLength(const TPoint& s, const TPoint& e, int kind, const TPoint& c)
{
    const CArc arc(s, e, TDrillSeg{kind, c.x, c.y});
    // An arc that CArc marks as not valid counts as zero length, so it adds no time but does not
    // fail the timing either.
    return arc.valid ? arc.sweep * arc.radius : 0;
}

TPoint rotate(const TPoint& v, const double* r)
{
    if (!r)
        return v;
    const double c = std::cos(*r), s = std::sin(*r);
    return TPoint{v.x * c - v.y * s, v.x * s + v.y * c};
}

float f(double v) { return static_cast<float>(v); }

} // namespace

int FlyScan2D::Cmd(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    // A command longer than 255 characters is cut to fit the buffer.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return scanner->AddCmd(line);
}

// With t set, only the duration is added to *t; otherwise the commands are sent. Lengths are
// measured from fGalvoX and fGalvoY, which hold mapped coordinates. A move of 10 at speed 1000
// with a delay of 200 adds 0.01 + 0.0002.
int FlyScan2D::JumpTo(const TPoint& p, const TLayerPara& layer, double* t, bool moveTarget)
{
    const TPoint q = UserMap(p);
    if (t) {
        double move;
        if (!moveTime(Distance(TPoint{fGalvoX, fGalvoY}, q), layer.fJumpSpeed, move))
            return 0;
        *t += move + layer.nJumpDelay / 1e6;
        // Timing moves the remembered position only on request; the next timed move is measured
        // from that position.
        if (moveTarget) {
            fGalvoX = q.x;
            fGalvoY = q.y;
        }
        return 1;
    }
    int ok = Cmd("G06D%.3f", layer.fJumpSpeed);
    ok = ok && Cmd("G01X%.3fY%.3f", q.x, q.y);
    ok = ok && Cmd("G04D%d", layer.nJumpDelay);
    fGalvoX = q.x;
    fGalvoY = q.y;
    return ok ? 1 : 0;
}

int FlyScan2D::MarkToVertex(const TPoint& p, const TDrillSeg& seg, const TLayerPara& layer, double* t, bool moveTarget)
{
    const TPoint q = UserMap(p);
    const TPoint from{fGalvoX, fGalvoY};
    const bool arc = IsArcSeg(seg);
    const TPoint c = UserMap(TPoint{seg.fCx, seg.fCy});
    if (t) {
        double move;
        if (!moveTime(arc ? arcLength(from, q, seg.nType, c) : Distance(from, q), layer.fMarkSpeed, move))
            return 0;
        *t += move;
        if (moveTarget) {
            fGalvoX = q.x;
            fGalvoY = q.y;
        }
        return 1;
    }
    int ok;
    if (!arc)
        ok = Cmd("G01X%.3fY%.3f", q.x, q.y);
    else
        ok = Cmd(seg.nType == 1 ? "G02X%.3fY%.3fI%.3fJ%.3f" : "G03X%.3fY%.3fI%.3fJ%.3f", q.x, q.y, c.x - from.x,
                 c.y - from.y);
    fGalvoX = q.x;
    fGalvoY = q.y;
    return ok ? 1 : 0;
}

int FlyScan2D::LaserOnCmds(const TLayerPara& layer, double* t)
{
    if (t) {
        *t += 0.00001;
        return 1;
    }
    // Replaces the jump speed that JumpTo left in force, before the laser is switched on.
    int ok = Cmd("G06D%.3f", layer.fMarkSpeed);
    ok = ok && scanner->SetPwm(layer.nFreq, layer.fPower, 1);
    ok = ok && Cmd("M1D%d", layer.nLaserOnDelay);
    return ok ? 1 : 0;
}

int FlyScan2D::LaserOffCmds(const TLayerPara& layer, double* t)
{
    if (t) {
        *t += 0.00001 + layer.nMarkDelay / 1e6;
        return 1;
    }
    int ok = Cmd("M2D%d", layer.nLaserOffDelay);
    ok = ok && Cmd("G04D%d", layer.nMarkDelay);
    return ok ? 1 : 0;
}

int FlyScan2D::MarkContour(CDrill& drill, const TLayerPara& layer, double* t)
{
    const int n = drill.GetVertexCount();
    // With nothing to mark, timing succeeds without adding time, while sending reports 0.
    if (n <= 1)
        return t ? 1 : 0;
    // Times collect in sum first, so *t changes only once the whole contour has a duration.
    double sum = 0;
    double* acc = t ? &sum : nullptr;
    if (!JumpTo(drill.GetPoint(0), layer, acc) || !LaserOnCmds(layer, acc))
        return 0;
    for (int i = 1; i < n; ++i)
        if (!MarkToVertex(drill.GetPoint(i), drill.GetVertex(i).seg, layer, acc))
            return 0;
    if (t) {
        LaserOffCmds(layer, acc);
        *t += sum;
        return 1;
    }
    if (!Cmd("M2D%d", layer.nLaserOffDelay) || !Cmd("G04D%d", layer.nMarkDelay))
        return 0;
    return 1;
}

int FlyScan2D::RunDrillProgram(CDrill& drill, const TLayerPara& layer, double* t)
{
    const CDrillCmdList& program = *drill.cmdList; // an empty program pointer throws
    if (program.cmds.empty())
        return 1;
    // The program is placed at the centre of the contour's bounding box: x from 10 to 20 and y
    // from 0 to 4 give (15, 2).
    const TDrillRect r = drill.GetBoundingBox();
    return ExecDrillCmds(program, TPoint{(r.fMinX + r.fMaxX) / 2, (r.fMinY + r.fMaxY) / 2}, layer, nullptr, t);
}

int FlyScan2D::ExecDrillCmds(const CDrillCmdList& program, const TPoint& place, const TLayerPara& layer,
                             const double* rotation, double* t)
{
    // Program coordinates are relative to the placement point and turned by the rotation.
    auto placed = [&](const TPoint& v) {
        const TPoint r = rotate(v, rotation);
        return UserMap(TPoint{place.x + r.x, place.y + r.y});
    };
    // The start of the next move relative to place. Both forms keep it up to date with unrotated
    // end points, since arcs and spirals depend on it.
    TPoint cur{fGalvoX - place.x, fGalvoY - place.y};
    double speed = layer.fMarkSpeed;
    double sum = 0;
    int ok = 1;
    // A refusal is remembered but does not end the loop: later commands are still sent, and the
    // result is 0.
    auto sent = [&](int r) {
        if (!r)
            ok = 0;
    };
    auto timed = [&](double length) {
        double move;
        if (!moveTime(length, speed, move))
            ok = 0;
        else
            sum += move;
    };
    auto target = [&](const TPoint& p) {
        if (!t) {
            fGalvoX = p.x;
            fGalvoY = p.y;
        }
    };
    for (const TDrillCmd& c : program.cmds) {
        switch (c.nType) {
        case 0:
            // Kept in both forms, because timed() divides by it until the next command of type 0.
            speed = c.fP1;
            if (!t)
                sent(Cmd("G06D%.3f", speed));
            break;
        case 1: {
            const TPoint end{c.fP1, c.fP2};
            if (t) {
                timed(Distance(cur, end));
            } else {
                const TPoint e = placed(end);
                sent(Cmd("G01X%.3fY%.3f", f(e.x), f(e.y)));
                target(e);
            }
            cur = end;
            break;
        }
        case 2:
        case 3: {
            const TPoint end{c.fP1, c.fP2};
            const TPoint centre{c.fP3, c.fP4};
            if (t) {
                timed(arcLength(cur, end, c.nType == 2 ? 1 : 2, centre));
            } else {
                const TPoint e = placed(end);
                const TPoint pc = placed(centre);
                const TPoint ps = placed(cur);
                sent(Cmd(c.nType == 2 ? "G02X%.3fY%.3fI%.3fJ%.3f" : "G03X%.3fY%.3fI%.3fJ%.3f", f(e.x), f(e.y),
                         f(pc.x - ps.x), f(pc.y - ps.y)));
                target(e);
            }
            cur = end;
            break;
        }
        case 4:
        case 5: {
            const double r0 = c.fP1, q = c.fP2, r1 = c.fP3, a0 = c.fP4;
            // The negated test catches NaN too. The break leaves only the switch, so the remaining
            // commands are still processed from an unchanged cur.
            if (!(std::fabs(q) > 1e-9)) {
                ok = 0; // no radius change per turn: the helix never ends
                break;
            }
            // q is the radius change per turn: going from 1 to 3 with q = 0.5 takes 4 turns, or 8
            // pi. The current point is the centre of the spiral, not its start.
            const double turn = std::fabs(r1 - r0) * k2Pi / q;
            const double a1 = c.nType == 4 ? a0 - turn : a0 + turn;
            const TPoint centre = cur;
            const TPoint s{centre.x + r0 * std::cos(a0), centre.y + r0 * std::sin(a0)};
            const TPoint e{centre.x + r1 * std::cos(a1), centre.y + r1 * std::sin(a1)};
            if (t) {
                // The straight run out to r0, then the mean radius times the angle: 1 + 2 * 8 pi,
                // about 51.3, in the example above. The radial part of the spiral is neglected.
                timed(r0 + (r0 + r1) / 2 * turn);
            } else {
                const TPoint ps = placed(s), pc = placed(centre), pe = placed(e);
                sent(Cmd("G01X%.3fY%.3f", f(ps.x), f(ps.y)));
                // The start angle is not a point that placed() could turn, so the rotation is
                // added to it here.
                sent(Cmd("G16X%.3fY%.3fZ%.3fI%.3fJ%.3fS%.3fD%d", f(r0), f(q), f(r1), f(pc.x), f(pc.y),
                         f(rotation ? a0 + *rotation : a0), c.nType == 4 ? 1 : 0));
                // This arc starts and ends at the same point, which makes it a full circle at the
                // final radius.
                if (c.nP5)
                    sent(Cmd("G0%dX%.3fY%.3fI%.3fJ%.3f", c.nType == 4 ? 2 : 3, f(pe.x), f(pe.y), f(pc.x - pe.x),
                             f(pc.y - pe.y)));
                target(pe);
            }
            cur = e;
            break;
        }
        case 6:
            // Dwells of a microsecond or less are not worth a line.
            if (t)
                sum += c.fP1 / 1e6;
            else if (std::fabs(c.fP1 / 1e6) > 1e-6)
                sent(Cmd("G04D%g", c.fP1));
            break;
        case 7:
            if (t) {
                sum += 0.00002;
            } else {
                sent(scanner->SetPwm(c.fP1, c.fP2, 1));
                // Scales 0..100 to one byte; 50 gives 127 because the fraction is cut off.
                sent(Cmd("M6D%d", static_cast<int>(c.fP2 * 255 / 100) & 0xFF));
            }
            break;
        case 8:
        case 9:
            if (t)
                sum += 0.00001;
            else
                sent(Cmd(c.nType == 8 ? "M1D%g" : "M2D%g", c.fP1));
            break;
        // Unknown types are skipped and do not fail the program.
        default: break;
        }
    }
    // On failure *t keeps its old value, so the caller's total does not include part of a program.
    if (t) {
        if (!ok)
            return 0;
        *t += sum;
    }
    return ok;
}

} // namespace NS_VEL_VDS2
