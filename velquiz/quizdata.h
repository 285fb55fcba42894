#pragma once
// What the quiz knows, free of any widget: the constant tables of the sixteen states, the size
// classes of their areas and populations, the answer tables derived from them, the correct answer
// for a quiz kind and a state, the label shown after a wrong answer, and the success rate with its
// colour. The main window (velquiz.h) builds on this; tests and benchmarks use it without a window.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

// Fixed 1-based array, as the quiz's tables are numbered from 1.
template <typename T, int Low, int High>
struct TArray1 {
    std::array<T, High - Low + 1> items{};
    T &operator[](int i) { return items.at(static_cast<std::size_t>(i - Low)); }
    const T &operator[](int i) const { return items.at(static_cast<std::size_t>(i - Low)); }
    static constexpr int low() { return Low; }
    static constexpr int high() { return High; }
    bool operator==(const TArray1 &) const = default;
};

constexpr int cNumStates = 16;  // states, flags and picker cells
constexpr int cNumClasses = 11; // size classes, for areas and for inhabitants alike
constexpr int cNumKinds = 7;    // quiz kinds

using TArrayS = TArray1<QString, 1, cNumStates>;
using TAreaGroups = TArray1<QString, 1, cNumClasses>;
using TInhGroups = TArray1<QString, 1, cNumClasses>;
using TStateAreas = TArray1<std::int32_t, 1, cNumStates>;
using TStateInhabitants = TArray1<double, 1, cNumStates>;
using TClassLimits = TArray1<double, 0, cNumClasses>;
using TKindTexts = TArray1<QString, 1, cNumKinds>;

extern const TArrayS cStates;
extern const TArrayS cCapitals;
extern const TStateAreas cAreas;               // km²
extern const TStateInhabitants cInhabitants;   // millions
extern const TAreaGroups cAreaGroups;
extern const TClassLimits cAreaLimits;         // thousands of km²
extern const TInhGroups cInhGroups;
extern const TClassLimits cInhLimits;          // millions
extern const TKindTexts cQuizTitles;
extern const TKindTexts cQuizItems;

// The answer token of flag n ("7.jpg"), which the flag quiz writes and judges.
QString FlagToken(int n);
// The file flag n is loaded from, relative to the working directory ("./flags/7.jpg").
QString FlagFileName(int n);

// Byte-wise comparison of the UTF-8 texts, a proper prefix first.
bool Utf8Less(const QString &a, const QString &b);

// The derivation of the answer tables, on arbitrary input so that the class limits can be checked
// with values that no built-in state has.
TArrayS SortedCapitals(const TArrayS &capitals);
TArrayS DeriveAreaAnswers(const TStateAreas &areas);
TArrayS DeriveInhAnswers(const TStateInhabitants &inhabitants);

// The correct answer text for quiz kind `kind` and state `state`; empty for an unknown kind.
void GetAnswer(int kind, int state, const TArrayS &capitals, const TArrayS &areaAnswers,
               const TArrayS &inhAnswers, QString &answer);

// The correct class label as shown after a wrong answer: the alignment blanks removed.
QString CompactLabel(const QString &label);

// Colours as 0x00BBGGRR values; clDefault stands for the platform's normal edit background.
using TColor = std::uint32_t;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clDefault = 0x20000000;

// Per cent, rounded to the nearest integer, halves to the even neighbour.
int SuccessRate(int correct, int questions);
// The success field's background for a rate.
TColor SuccessColor(int rate);
