#!/usr/bin/env python3
"""Makes velneighbours/data/neighbours.json, the map of Germany's nine neighbours; run by hand.

    python3 velneighbours/data/make-neighbours.py PATH/TO/world-atlas/countries-10m.json

countries-10m.json comes from the npm package world-atlas 2.0.2 (npm install world-atlas@2.0.2 in
a scratch folder). The states' file velmap/germany-states.json is read from this repository.

Germany is the union of the states, not Natural Earth's own outline: the two come from different
releases and simplifications and do not meet. So each neighbour's border with Germany is taken
from the states' outer ring between the two tripoints, and the tripoints themselves are moved onto
that ring, so that the countries around share each border point for point with the states.
Everything else is Natural Earth's, simplified like the states (Douglas-Peucker at 500 m, on each
arc of the topology once, so two countries keep the same vertices) and clipped to the frame.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
STATES = os.path.join(REPO, 'velmap', 'germany-states.json')
OUT = os.path.join(HERE, 'neighbours.json')

# The frame: all nine capitals with room around them, and the east of England.
WEST, EAST, SOUTH, NORTH = 1.0, 22.0, 45.5, 56.0
TOLERANCE_KM = 0.5
# A simplified island smaller than this is left out, as too small to see (0.4 px per 500 m).
MIN_RING_KM2 = 1.0

# The nine, in the quiz's order, with their capitals and the states along their border: written
# out by hand (the Bodensee shores count), checked against the geometry by tst_neighbourdata.
NEIGHBOURS = [
    ('Dänemark', 'Denmark', 'DK', 'Kopenhagen', None, (12.5683, 55.6761),
     ['Schleswig-Holstein']),
    ('Polen', 'Poland', 'PL', 'Warschau', None, (21.0122, 52.2297),
     ['Brandenburg', 'Mecklenburg-Vorpommern', 'Sachsen']),
    ('Tschechien', 'Czechia', 'CZ', 'Prag', None, (14.4208, 50.0880),
     ['Bayern', 'Sachsen']),
    ('Österreich', 'Austria', 'AT', 'Wien', None, (16.3725, 48.2083),
     ['Baden-Württemberg', 'Bayern']),
    ('Schweiz', 'Switzerland', 'CH', 'Bern', 'Bundesstadt', (7.4474, 46.9480),
     ['Baden-Württemberg', 'Bayern']),
    ('Frankreich', 'France', 'FR', 'Paris', None, (2.3522, 48.8566),
     ['Baden-Württemberg', 'Rheinland-Pfalz', 'Saarland']),
    ('Luxemburg', 'Luxembourg', 'LU', 'Luxemburg', None, (6.1300, 49.6117),
     ['Rheinland-Pfalz', 'Saarland']),
    ('Belgien', 'Belgium', 'BE', 'Brüssel', None, (4.3525, 50.8467),
     ['Nordrhein-Westfalen', 'Rheinland-Pfalz']),
    ('Niederlande', 'Netherlands', 'NL', 'Amsterdam', None, (4.8936, 52.3728),
     ['Niedersachsen', 'Nordrhein-Westfalen']),
]


def km_xy(lon, lat):
    """Kilometres on a plane tangent near Germany: good enough for tolerances and areas."""
    return (lon * 111.32 * math.cos(math.radians(lat)), lat * 110.57)


def km(a, b):
    ax, ay = km_xy(*a)
    bx, by = km_xy(*b)
    return math.hypot(ax - bx, ay - by)


def seg_dist(p, a, b):
    px, py = km_xy(*p)
    ax, ay = km_xy(*a)
    bx, by = km_xy(*b)
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
    return math.hypot(ax + t * dx - px, ay + t * dy - py)


def douglas_peucker(pts, tol):
    if len(pts) <= 2:
        return list(pts)
    keep = [False] * len(pts)
    keep[0] = keep[-1] = True
    stack = [(0, len(pts) - 1)]
    while stack:
        i, j = stack.pop()
        best, at = -1.0, -1
        for k in range(i + 1, j):
            d = seg_dist(pts[k], pts[i], pts[j])
            if d > best:
                best, at = d, k
        if at >= 0 and best > tol:
            keep[at] = True
            stack += [(i, at), (at, j)]
    return [p for p, k in zip(pts, keep) if k]


def simplify_arc(pts):
    if pts[0] == pts[-1] and len(pts) > 3:
        # A closed arc (an island): split at the point farthest from its start.
        far = max(range(len(pts)), key=lambda k: km(pts[0], pts[k]))
        a = douglas_peucker(pts[:far + 1], TOLERANCE_KM)
        b = douglas_peucker(pts[far:], TOLERANCE_KM)
        return a + b[1:]
    return douglas_peucker(pts, TOLERANCE_KM)


def area_km2(ring):
    s = 0.0
    xy = [km_xy(*p) for p in ring]
    for (x1, y1), (x2, y2) in zip(xy, xy[1:]):
        s += x1 * y2 - x2 * y1
    return s / 2


def clip_ring(ring):
    """Sutherland-Hodgman against the frame; the frame's parallels get points every 0.25 degrees,
    so that they stay arcs once projected."""
    def clip(points, inside, cross):
        out = []
        for k in range(len(points)):
            cur, prev = points[k], points[k - 1]
            if inside(cur):
                if not inside(prev):
                    out.append(cross(prev, cur))
                out.append(cur)
            elif inside(prev):
                out.append(cross(prev, cur))
        return out

    def at_lon(x):
        return lambda p, q: (x, p[1] + (q[1] - p[1]) * (x - p[0]) / (q[0] - p[0]))

    def at_lat(y):
        return lambda p, q: (p[0] + (q[0] - p[0]) * (y - p[1]) / (q[1] - p[1]), y)

    pts = ring[:-1]
    pts = clip(pts, lambda p: p[0] >= WEST, at_lon(WEST))
    pts = clip(pts, lambda p: p[0] <= EAST, at_lon(EAST))
    pts = clip(pts, lambda p: p[1] >= SOUTH, at_lat(SOUTH))
    pts = clip(pts, lambda p: p[1] <= NORTH, at_lat(NORTH))
    if len(pts) < 3:
        return None
    out = []
    for k in range(len(pts)):
        a, b = pts[k], pts[(k + 1) % len(pts)]
        out.append(a)
        if a[1] == b[1] and a[1] in (SOUTH, NORTH):
            steps = int(abs(b[0] - a[0]) / 0.25)
            for s in range(1, steps + 1):
                x = a[0] + (b[0] - a[0]) * s / (steps + 1)
                out.append((x, a[1]))
    out = [(round(x, 4), round(y, 4)) for x, y in out]
    dedup = [p for k, p in enumerate(out) if p != out[k - 1]]
    if len(dedup) < 3 or abs(area_km2(dedup + dedup[:1])) < MIN_RING_KM2:
        return None
    return dedup + dedup[:1]


def load_topology(path):
    t = json.load(open(path, encoding='utf-8'))
    sx, sy = t['transform']['scale']
    tx, ty = t['transform']['translate']
    arcs = []
    for a in t['arcs']:
        x = y = 0
        pts = []
        for dx, dy in a:
            x += dx
            y += dy
            pts.append((x * sx + tx, y * sy + ty))
        arcs.append(pts)
    geoms = t['objects']['countries']['geometries']
    for g in geoms:
        g['polys'] = g['arcs'] if g['type'] == 'MultiPolygon' else [g['arcs']]
    return arcs, geoms


def arc_ids(g):
    return {a if a >= 0 else ~a for p in g['polys'] for r in p for a in r}


def germany_rings():
    """The states' outer boundary: the edges that belong to one state only, chained into rings in
    the states' own direction. Returns the rings, largest first, and the states file."""
    states = json.load(open(STATES, encoding='utf-8'))
    count = {}
    directed = []
    for st in states['states']:
        for poly in st['polygons']:
            for ring in poly:
                for a, b in zip(ring, ring[1:]):
                    a, b = tuple(a), tuple(b)
                    if a == b:
                        continue
                    k = (min(a, b), max(a, b))
                    count[k] = count.get(k, 0) + 1
                    directed.append((a, b))
    nxt = {}
    for a, b in directed:
        if count[(min(a, b), max(a, b))] == 1:
            assert a not in nxt, 'the states touch Germany\'s edge twice at %s' % (a,)
            nxt[a] = b
    rings = []
    while nxt:
        start = next(iter(nxt))
        ring = [start]
        while True:
            ring.append(nxt.pop(ring[-1]))
            if ring[-1] == start:
                break
        rings.append(ring)
    rings.sort(key=len, reverse=True)
    return rings, states


def main():
    arcs, geoms = load_topology(sys.argv[1])
    by_name = {g['properties']['name']: g for g in geoms}
    rings, states = germany_rings()
    state_names = [s['name'] for s in states['states']]

    simplified = [simplify_arc(a) for a in arcs]

    # The German sections: Natural Earth's arcs shared by Germany and a neighbour. Each end (a
    # tripoint, or where the border meets the sea) moves to the nearest vertex of the states' ring.
    de = arc_ids(by_name['Germany'])
    snap = {}
    section = {}  # arc id -> (ring index, i, j): the states' ring from vertex i to j, forwards

    def nearest(p):
        return min(((km(p, q), r, i) for r, ring in enumerate(rings) for i, q in enumerate(ring[:-1])))

    for entry in NEIGHBOURS:
        g = by_name[entry[1]]
        for a in sorted(de & arc_ids(g)):
            pts = arcs[a]
            d0, r0, i0 = nearest(pts[0])
            d1, r1, i1 = nearest(pts[-1])
            assert r0 == r1, '%s: the border\'s ends lie on different rings' % entry[0]
            assert d0 < 2.5 and d1 < 2.5, '%s: an end lies %.1f / %.1f km off' % (entry[0], d0, d1)
            snap[pts[0]] = rings[r0][i0]
            snap[pts[-1]] = rings[r1][i1]
            ring = rings[r0][:-1]
            n = len(ring)
            fwd = [ring[(i0 + k) % n] for k in range((i1 - i0) % n + 1)]
            bwd = [ring[(i0 - k) % n] for k in range((i0 - i1) % n + 1)]

            def off(path):
                return max(min(seg_dist(p, q, r) for q, r in zip(pts, pts[1:])) for p in path)
            chosen = fwd if off(fwd) < off(bwd) else bwd
            worst = off(chosen)
            assert worst < 3.0, '%s: the states\' border strays %.1f km' % (entry[0], worst)
            section[a] = chosen  # from the arc's start to its end
            print('%-12s arc %4d: %3d NE points -> %3d states\' points, ends moved %.2f / %.2f km, '
                  'at most %.2f km apart' % (entry[0], a, len(pts), len(chosen), d0, d1, worst))

    def arc_points(a):
        if (a if a >= 0 else ~a) in section:
            pts = section[a if a >= 0 else ~a]
        else:
            pts = [snap.get(p, p) for p in simplified[a if a >= 0 else ~a]]
            pts = [p if p in snap.values() else (round(p[0], 4), round(p[1], 4)) for p in pts]
        return pts if a >= 0 else pts[::-1]

    def polygons(g):
        out = []
        for poly in g['polys']:
            rs = []
            for r in poly:
                pts = []
                for a in r:
                    ap = arc_points(a)
                    pts += ap if not pts else ap[1:]
                clipped = clip_ring(pts)
                if clipped is None:
                    if not rs:
                        break  # the outer ring is gone: so is the polygon
                    continue
                rs.append([list(p) for p in clipped])
            if rs:
                out.append(rs)
        return out

    def label_point(polys):
        """The point farthest from every edge, on a grid refined twice: inside, and room for a name."""
        edges = [(r[k], r[k + 1]) for p in polys for r in p for k in range(len(r) - 1)]
        rings_all = [r for p in polys for r in p]

        def inside(pt):
            c = False
            for r in rings_all:
                for (x1, y1), (x2, y2) in zip(r, r[1:]):
                    if (y1 > pt[1]) != (y2 > pt[1]) and pt[0] < x1 + (pt[1] - y1) * (x2 - x1) / (y2 - y1):
                        c = not c
            return c
        xs = [p[0] for r in rings_all for p in r]
        ys = [p[1] for r in rings_all for p in r]
        box = (min(xs), min(ys), max(xs), max(ys))
        best = None
        for _ in range(3):
            step = (box[2] - box[0]) / 24, (box[3] - box[1]) / 24
            for i in range(25):
                for j in range(25):
                    pt = (box[0] + i * step[0], box[1] + j * step[1])
                    if not inside(pt):
                        continue
                    d = min(seg_dist(pt, a, b) for a, b in edges)
                    if best is None or d > best[0]:
                        best = (d, pt)
            c = best[1]
            box = (c[0] - 2 * step[0], c[1] - 2 * step[1], c[0] + 2 * step[0], c[1] + 2 * step[1])
        return [round(best[1][0], 4), round(best[1][1], 4)]

    neighbours = []
    names = {e[1] for e in NEIGHBOURS}
    for name, ne_name, iso, capital, title, capital_at, border in NEIGHBOURS:
        assert all(s in state_names for s in border), name
        polys = polygons(by_name[ne_name])
        item = {'name': name, 'iso': iso, 'capital': capital}
        if title:
            item['capitalTitle'] = title
        item['capitalPoint'] = list(capital_at)
        item['label'] = label_point(polys)
        item['borderStates'] = border
        item['polygons'] = polys
        neighbours.append(item)

    others = []
    for g in sorted(geoms, key=lambda g: g['properties']['name']):
        ne_name = g['properties']['name']
        if ne_name in names or ne_name == 'Germany':
            continue
        polys = polygons(g)
        if polys:
            others.append({'ne': ne_name, 'id': g.get('id', ''), 'polygons': polys})

    source = ('Natural Earth, 1:10m Cultural Vectors, "Admin 0 - Countries" (version 4.1.0), as the '
              'npm package world-atlas 2.0.2 redistributes it (countries-10m.json, quantized TopoJSON). '
              'Simplified (Douglas-Peucker, %g m, each arc once), clipped to the frame; the borders with '
              'Germany are the outer ring of velmap/germany-states.json. Made by make-neighbours.py.'
              % (TOLERANCE_KM * 1000))
    out = {
        'source': source,
        'licence': 'Public domain (Natural Earth); world-atlas: ISC, Copyright 2013-2019 Michael Bostock',
        'frame': {'west': WEST, 'east': EAST, 'south': SOUTH, 'north': NORTH},
        'germany': [[list(p) for p in r] for r in rings],
        'neighbours': neighbours,
        'others': others,
    }
    with open(OUT, 'w', encoding='utf-8') as f:
        text = json.dumps(out, ensure_ascii=False, separators=(',', ':'))
        # One feature a line, so that a change shows in a diff as the features it touches.
        text = text.replace('},{"name"', '},\n{"name"').replace('},{"ne"', '},\n{"ne"')
        f.write(text + '\n')
    count = sum(len(r) for c in neighbours + others for p in c['polygons'] for r in p)
    print('%d neighbours, %d other countries, %d points, %d bytes'
          % (len(neighbours), len(others), count, os.path.getsize(OUT)))


if __name__ == '__main__':
    main()
