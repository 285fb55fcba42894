#pragma once
// What the quiz must know, written out by hand for the tests to judge the program against; no
// value here is taken from the program's own tables.
#include <QString>
#include <QStringList>
#include <utility>

namespace expected {

struct State {
    const char *name;
    const char *capital;
    int area;           // km²
    double inhabitants; // millions
    const char *areaClass;
    const char *inhClass;
};

// Indexed from 0: state N is kStates[N - 1].
inline constexpr State kStates[16] = {
    {"Baden-Württemberg", "Stuttgart", 35751, 11.1, "30.000 - 50.000 km²", "über 10 Millionen"},
    {"Bayern", "München", 70552, 13.1, "über 50.000 km²", "über 10 Millionen"},
    {"Berlin", "Berlin", 892, 3.7, "   500 -  1.000 km²", "3 -  4 Millionen"},
    {"Brandenburg", "Potsdam", 29486, 2.5, "25.000 - 30.000 km²", "2 -  3 Millionen"},
    {"Bremen", "Bremen", 419, 0.7, "weniger als 500 km²", "weniger als 1 Million"},
    {"Hamburg", "Hamburg", 755, 1.8, "   500 -  1.000 km²", "1 -  2 Millionen"},
    {"Hessen", "Wiesbaden", 21115, 6.3, "20.000 - 25.000 km²", "6 -  7 Millionen"},
    {"Mecklenburg-Vorpommern", "Schwerin", 23180, 1.6, "20.000 - 25.000 km²", "1 -  2 Millionen"},
    {"Niedersachsen", "Hannover", 47635, 8.0, "30.000 - 50.000 km²", "8 -  9 Millionen"},
    {"Nordrhein-Westfalen", "Düsseldorf", 34098, 17.9, "30.000 - 50.000 km²", "über 10 Millionen"},
    {"Rheinland-Pfalz", "Mainz", 19853, 4.1, "15.000 - 20.000 km²", "4 -  5 Millionen"},
    {"Saarland", "Saarbrücken", 2570, 1.0, " 2.500 -  5.000 km²", "1 -  2 Millionen"},
    {"Sachsen", "Dresden", 18416, 4.1, "15.000 - 20.000 km²", "4 -  5 Millionen"},
    {"Sachsen-Anhalt", "Magdeburg", 20446, 2.2, "20.000 - 25.000 km²", "2 -  3 Millionen"},
    {"Schleswig-Holstein", "Kiel", 15799, 2.9, "15.000 - 20.000 km²", "2 -  3 Millionen"},
    {"Thüringen", "Erfurt", 16173, 2.1, "15.000 - 20.000 km²", "2 -  3 Millionen"},
};

inline constexpr const char *kSortedCapitals[16] = {
    "Berlin", "Bremen", "Dresden", "Düsseldorf", "Erfurt", "Hamburg", "Hannover", "Kiel",
    "Magdeburg", "Mainz", "München", "Potsdam", "Saarbrücken", "Schwerin", "Stuttgart", "Wiesbaden",
};

// The class labels with their alignment blanks, and the limits of each class (class j runs from
// limit j - 1 to limit j): areas in thousands of km², inhabitants in millions.
inline constexpr const char *kAreaGroups[11] = {
    "weniger als 500 km²", "   500 -  1.000 km²", " 1.000 -  2.500 km²", " 2.500 -  5.000 km²",
    " 5.000 - 10.000 km²", "10.000 - 15.000 km²", "15.000 - 20.000 km²", "20.000 - 25.000 km²",
    "25.000 - 30.000 km²", "30.000 - 50.000 km²", "über 50.000 km²",
};
inline constexpr double kAreaLimits[12] = {0, 0.5, 1.0, 2.5, 5, 10, 15, 20, 25, 30, 50, 100};
inline constexpr const char *kInhGroups[11] = {
    "weniger als 1 Million", "1 -  2 Millionen", "2 -  3 Millionen", "3 -  4 Millionen",
    "4 -  5 Millionen", "5 -  6 Millionen", "6 -  7 Millionen", "7 -  8 Millionen",
    "8 -  9 Millionen", "9 - 10 Millionen", "über 10 Millionen",
};
inline constexpr double kInhLimits[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20};

// By quiz kind 1 to 5: the word in the window title and the caption before the answer control.
inline constexpr const char *kTitles[7] = {"Hauptstädte", "Hauptstädte", "Landesflächen", "Einwohner", "Flaggen", "Lage",
                                           "Bundesland zur Hauptstadt"};
inline constexpr const char *kItems[7] = {"Hauptstadt", "Hauptstadt", "Landesfläche", "Einwohner", "Flagge", "Lage",
                                          "Bundesland"};

inline QString U(const char *s) { return QString::fromUtf8(s); }

// The state index of a state's name, 0 for none.
inline int StateIndex(const QString &name)
{
    for (int i = 1; i <= 16; ++i)
        if (U(kStates[i - 1].name) == name)
            return i;
    return 0;
}

// The right answer for quiz kind `kind` (1 to 6) and state index `state`, as the user must give it.
inline QString RightAnswer(int kind, int state)
{
    const State &s = kStates[state - 1];
    switch (kind) {
    case 1:
    case 2: return U(s.capital);
    case 3: return U(s.areaClass);
    case 4: return U(s.inhClass);
    case 5: return QString::number(state) + QStringLiteral(".jpg");
    case 6:
    case 7: return U(s.name);
    default: return {};
    }
}

// The right answer for the state named on screen.
inline QString RightAnswerFor(int kind, const QString &stateName) { return RightAnswer(kind, StateIndex(stateName)); }

template <std::size_t N>
QStringList List(const char *const (&texts)[N])
{
    QStringList l;
    for (const char *t : texts)
        l << U(t);
    return l;
}

inline QStringList StateNames()
{
    QStringList l;
    for (const State &s : kStates)
        l << U(s.name);
    return l;
}

} // namespace expected

namespace expected {

// By state (from 0, as kStates): where the state lies, as the map's messages say it ("Falsch!
// Thüringen liegt in der Mitte.").
inline constexpr const char *kPositionPhrases[16] = {
    "im Südwesten",   "im Südosten",   "im Nordosten",  "im Nordosten",
    "im Nordwesten",  "im Norden",     "in der Mitte",  "im Nordosten",
    "im Nordwesten",  "ganz im Westen", "im Südwesten", "im Südwesten",
    "ganz im Osten",  "in der Mitte",  "ganz im Norden", "in der Mitte",
};

// A town in each state (1 to 16), as lon/lat, well inside it: where a test clicks for a state.
struct Town {
    const char *name;
    int state;
    double lon, lat;
};
inline constexpr Town kTowns[] = {
    {"Stuttgart", 1, 9.18, 48.78},   {"Nürnberg", 2, 11.08, 49.45},   {"Berlin", 3, 13.40, 52.52},
    {"Potsdam", 4, 13.06, 52.40},    {"Bremen", 5, 8.80, 53.08},      {"Hamburg", 6, 10.00, 53.55},
    {"Kassel", 7, 9.50, 51.31},      {"Schwerin", 8, 11.42, 53.63},   {"Hannover", 9, 9.73, 52.37},
    {"Köln", 10, 6.96, 50.94},       {"Kaiserslautern", 11, 7.77, 49.44}, {"Saarbrücken", 12, 7.00, 49.24},
    {"Dresden", 13, 13.74, 51.05},   {"Magdeburg", 14, 11.63, 52.13}, {"Neumünster", 15, 9.98, 54.07},
    {"Erfurt", 16, 11.03, 50.98},
};

// What a screen reader hears of each state while choosing, in the states' order.
inline constexpr const char *kRegionNames[16] = {
    "Gebiet im Südwesten, 3 Nachbarn",   "Gebiet im Südosten, 4 Nachbarn",    "Gebiet im Nordosten, 1 Nachbar",
    "Gebiet im Nordosten, 5 Nachbarn",   "Gebiet im Nordwesten, 1 Nachbar",   "Gebiet im Norden, 2 Nachbarn",
    "Gebiet in der Mitte, 6 Nachbarn",   "Gebiet im Nordosten, 3 Nachbarn",   "Gebiet im Nordwesten, 9 Nachbarn",
    "Gebiet ganz im Westen, 3 Nachbarn", "Gebiet im Südwesten, 4 Nachbarn",   "Gebiet im Südwesten, 1 Nachbar",
    "Gebiet ganz im Osten, 4 Nachbarn",  "Gebiet in der Mitte, 4 Nachbarn",   "Gebiet ganz im Norden, 3 Nachbarn",
    "Gebiet in der Mitte, 5 Nachbarn",
};

// The 29 pairs of states that share a border, as the map data's description lists them: Baden-
// Württemberg 1, Bayern 2, Berlin 3, Brandenburg 4, Bremen 5, Hamburg 6, Hessen 7, Mecklenburg-
// Vorpommern 8, Niedersachsen 9, Nordrhein-Westfalen 10, Rheinland-Pfalz 11, Saarland 12, Sachsen 13,
// Sachsen-Anhalt 14, Schleswig-Holstein 15, Thüringen 16.
inline constexpr std::pair<int, int> kNeighbourPairs[29] = {
    {1, 2},  {1, 7},   {1, 11},  {2, 7},   {2, 13},  {2, 16},  {3, 4},   {4, 8},
    {4, 9},  {4, 13},  {4, 14},  {5, 9},   {6, 9},   {6, 15},  {7, 9},   {7, 10},
    {7, 11}, {7, 16},  {8, 9},   {8, 15},  {9, 10},  {9, 14},  {9, 15},  {9, 16},
    {10, 11}, {11, 12}, {13, 14}, {13, 16}, {14, 16},
};

} // namespace expected
