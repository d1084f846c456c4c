#!/usr/bin/env python3
"""Reads a DXF file with ezdxf and prints, as JSON, its version, the audit's counts and every
model-space entity with its type, layer, colour and geometry in the writer's order."""
import io
import json
import sys

import ezdxf


def geometry(e):
    t = e.dxftype()
    d = e.dxf
    if t == "POINT":
        return [d.location.x, d.location.y], [d.location.z]
    if t == "LINE":
        return [d.start.x, d.start.y, d.end.x, d.end.y], [d.start.z, d.end.z]
    if t == "CIRCLE":
        return [d.center.x, d.center.y, d.radius], [d.center.z]
    if t == "ARC":
        return [d.center.x, d.center.y, d.radius, d.start_angle, d.end_angle], [d.center.z]
    if t == "ELLIPSE":
        return ([d.center.x, d.center.y, d.major_axis.x, d.major_axis.y, d.ratio, d.start_param, d.end_param],
                [d.center.z, d.major_axis.z])
    if t == "LWPOLYLINE":
        values = []
        for x, y, _s, _e, b in e.get_points("xyseb"):
            values += [x, y, b]
        return values, [d.elevation, float(d.flags)]
    return [], []


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    messages = io.StringIO()
    auditor.print_error_report(auditor.errors, stream=messages)
    auditor.print_fixed_errors(stream=messages)
    entities = []
    for e in doc.modelspace():
        g, zs = geometry(e)
        entities.append({"type": e.dxftype(), "layer": e.dxf.layer, "color": e.dxf.color,
                         "geometry": g, "flat": all(z == 0 for z in zs)})
    print(json.dumps({"dxfversion": doc.dxfversion, "errors": len(auditor.errors),
                      "fixes": len(auditor.fixes), "messages": messages.getvalue(), "entities": entities}))


if __name__ == "__main__":
    main()
