#include "velmap/mapregions.h"

#include <QLineF>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "velmap/mapgeometry.h"
#include "velquiz/quizdata.h"

namespace vel::map {

namespace {

constexpr int BW = 1, BY = 2, BE = 3, BB = 4, HB = 5, HH = 6, HE = 7, MV = 8, NI = 9, NW = 10,
              RP = 11, SL = 12, SN = 13, ST = 14, SH = 15, TH = 16;

// Left, Right, Up, Down from each state, chosen by hand on the map: the target lies within 67.5°
// of the key's direction from the state's label point, a neighbour wherever one lies that way,
// and the opposite key leads back wherever the neighbours allow.
const TArray1<std::array<int, 4>, 1, cNumStates> cMoves = {{{
    //  Left Right Up  Down
    {RP, BY, HE, BW}, // Baden-Württemberg
    {BW, SN, TH, BY}, // Bayern
    {BB, BE, BB, SN}, // Berlin
    {ST, BE, MV, SN}, // Brandenburg
    {NW, HH, SH, NI}, // Bremen
    {NI, MV, SH, NI}, // Hamburg
    {NW, TH, NI, BW}, // Hessen
    {SH, BE, MV, BB}, // Mecklenburg-Vorpommern
    {NW, ST, HB, HE}, // Niedersachsen
    {NW, HE, NI, RP}, // Nordrhein-Westfalen
    {SL, BW, NW, SL}, // Rheinland-Pfalz
    {SL, RP, RP, BW}, // Saarland
    {TH, SN, BB, BY}, // Sachsen
    {NI, BB, BB, TH}, // Sachsen-Anhalt
    {NI, MV, SH, HH}, // Schleswig-Holstein
    {HE, SN, ST, BY}, // Thüringen
}}};

// Where each state lies, as a learner would say it; the compass word is the direction from the
// middle of the map to the state's label point.
const TArray1<const char *, 1, cNumStates> cPhrases = {{
    "im Südwesten",   // Baden-Württemberg
    "im Südosten",    // Bayern
    "im Nordosten",   // Berlin
    "im Nordosten",   // Brandenburg
    "im Nordwesten",  // Bremen
    "im Norden",      // Hamburg
    "in der Mitte",   // Hessen
    "im Nordosten",   // Mecklenburg-Vorpommern
    "im Nordwesten",  // Niedersachsen
    "ganz im Westen", // Nordrhein-Westfalen
    "im Südwesten",   // Rheinland-Pfalz
    "im Südwesten",   // Saarland
    "ganz im Osten",  // Sachsen
    "in der Mitte",   // Sachsen-Anhalt
    "ganz im Norden", // Schleswig-Holstein
    "in der Mitte",   // Thüringen
}};

int Checked(int state)
{
    Q_ASSERT(state >= 1 && state <= cNumStates);
    return std::clamp(state, 1, cNumStates);
}

} // namespace

int MoveTarget(int state, TMoveKey key) { return cMoves[Checked(state)][static_cast<std::size_t>(key)]; }

int MoveTarget(int state, TMoveKey key, const TArray1<bool, 1, cNumStates> &allowed)
{
    const int to = MoveTarget(state, key);
    if (allowed[to])
        return to;
    // The table's rule without the table: the same cone round the key's direction.
    constexpr double cCone = 67.5;
    double towards = 0;
    switch (key) {
    case TMoveKey::Left: towards = 180; break;
    case TMoveKey::Right: towards = 0; break;
    case TMoveKey::Up: towards = 90; break;
    case TMoveKey::Down: towards = -90; break;
    }
    const QPointF from = LabelPoint(Checked(state));
    int best = state;
    double bestDistance = 0;
    for (int s = 1; s <= cNumStates; ++s) {
        if (s == state || !allowed[s])
            continue;
        const QLineF line(from, LabelPoint(s));
        const double angle = std::atan2(line.dy(), line.dx()) * 180.0 / std::numbers::pi;
        if (std::abs(std::remainder(angle - towards, 360.0)) > cCone)
            continue;
        if (best == state || line.length() < bestDistance) {
            best = s;
            bestDistance = line.length();
        }
    }
    return best;
}

QString PositionPhrase(int state) { return QString::fromUtf8(cPhrases[Checked(state)]); }

QString RegionName(int state)
{
    const auto n = Neighbours(Checked(state)).size();
    return QStringLiteral("Gebiet ") + PositionPhrase(state) + QStringLiteral(", ") + QString::number(n) +
           (n == 1 ? QStringLiteral(" Nachbar") : QStringLiteral(" Nachbarn"));
}

} // namespace vel::map
