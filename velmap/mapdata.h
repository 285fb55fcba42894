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
    TLonLat label;
    int firstPolygon, polygonCount; // into cPolygons
};

extern const TMapState cMapStates[16]; // state n at [n - 1]
extern const TPolygon cPolygons[];
extern const TRing cRings[];
extern const TLonLat cPoints[];
// Two states (the lesser first) that share a stretch of border, each pair once.
struct TNeighbourPair {
    int a, b;
};
extern const TNeighbourPair cNeighbourPairs[];
extern const int cNumPoints;
extern const int cNumNeighbourPairs;

} // namespace vel::map::data
