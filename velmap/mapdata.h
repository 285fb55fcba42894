#pragma once
// The outlines as velmap/mapgen.cpp writes them from velmap/germany-states.json at build time:
// constant tables only, so that the program reads no map file and builds nothing at start-up.
namespace vel::map::data {

struct TLonLat {
    double lon, lat; // WGS 84 degrees
};
struct TRing {
    int first, count; // into cPoints; closed, the first point repeated at the end
};
struct TPolygon {
    int firstRing, ringCount; // into cRings; the first ring is the outer one, the others holes
};
struct TMapState {
    const char *name; // UTF-8, as the quiz spells it
    TLonLat label;
    int firstPolygon, polygonCount; // into cPolygons
};

extern const TMapState cMapStates[16]; // state n at [n - 1]
extern const TPolygon cPolygons[];
extern const TRing cRings[];
extern const TLonLat cPoints[];
extern const int cNumPolygons;
extern const int cNumRings;
extern const int cNumPoints;

} // namespace vel::map::data
