#pragma once
// The main quiz window: the state tables, the answer tables derived from them, the five quiz
// kinds and the question-and-answer cycle.
#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>

#include "ui_velquiz.h"

class QAction;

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

using TArrayS = TArray1<QString, 1, 16>;
using TAreaGroups = TArray1<QString, 1, 11>;
using TInhGroups = TArray1<QString, 1, 11>;

// Colours as 0x00BBGGRR values; clDefault stands for the platform's normal edit background.
using TColor = std::uint32_t;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clDefault = 0x20000000;

extern const TArrayS cStates;
extern const TArrayS cCapitals;
extern const TArray1<std::int32_t, 1, 16> cAreas;
extern const TArray1<double, 1, 16> cInhabitants;
extern const TAreaGroups cAreaGroups;
extern const TArray1<double, 0, 11> cAreaLimits;
extern const TInhGroups cInhGroups;
extern const TArray1<double, 0, 11> cInhLimits;
extern const TArray1<QString, 1, 5> cQuizTitles;
extern const TArray1<QString, 1, 5> cQuizItems;
constexpr int cNumStates = 16;

// The derivation of the answer tables, on arbitrary input so that the class limits can be checked
// with values that no built-in state has.
TArrayS SortedCapitals(const TArrayS &capitals);
TArrayS DeriveAreaAnswers(const TArray1<std::int32_t, 1, 16> &areas);
TArrayS DeriveInhAnswers(const TArray1<double, 1, 16> &inhabitants);

// Byte-wise comparison of the UTF-8 texts, a proper prefix first.
bool Utf8Less(const QString &a, const QString &b);

void GetAnswer(int kind, int state, const TArrayS &capitals, const TArrayS &areaAnswers,
               const TArrayS &inhAnswers, QString &answer);

// The correct class label as shown after a wrong answer: the alignment blanks removed.
QString CompactLabel(const QString &label);

// Per cent, rounded to the nearest integer, halves to the even neighbour.
int SuccessRate(int correct, int questions);
TColor SuccessColor(int rate);

class TfVelQuiz;
extern TfVelQuiz *fVelQuiz;

void SetupQuiz(int kind, const TArrayS &capitals, const TAreaGroups &areaGroups, const TInhGroups &inhGroups);
void ResetQuiz(int &questions, int &correct);

class TfVelQuiz : public QMainWindow, public Ui::TfVelQuiz {
    Q_OBJECT
public:
    explicit TfVelQuiz(QWidget *parent = nullptr);

    // Read access for tests and for the flag picker's hand-over.
    int quizKind() const { return iQuiz; }
    int questions() const { return iQuestions; }
    int correct() const { return iCorrect; }
    int land() const { return iLand; }
    bool asked(int state) const { return aAsked[state]; }
    const TArrayS &capitals() const { return aCapitals; }
    const TArrayS &areaAnswers() const { return aAreaAnswers; }
    const TArrayS &inhAnswers() const { return aInhAnswers; }
    const TAreaGroups &areaGroups() const { return aAreaGroups; }
    const TInhGroups &inhGroups() const { return aInhGroups; }

    // Sets the combo box's text; selects the list item with that text, if any.
    static void SetComboText(QComboBox *cob, const QString &text);
    // The colour of edEval's text and of edSuccess's background, as TColor values.
    TColor evalColor() const;
    TColor successColor() const;

public slots:
    void FormCreate();
    void mQuizNewClick();
    void mQuizExitClick();
    void mHelpAboutClick();
    void mSelCapitalsListClick();
    void mSelCapitalsManualClick();
    void mSelAreaClick();
    void mSelInhabitantsClick();
    void mSelFlagsClick();
    void btQuestionClick();
    void btFlagsClick();

private:
    void SelectKind(QAction *item, int kind);
    void ConnectKindItem(QAction *item, void (TfVelQuiz::*handler)());
    void DrawQuestion();
    void JudgeAnswer();

    friend void SetupQuiz(int, const TArrayS &, const TAreaGroups &, const TInhGroups &);
    friend void ResetQuiz(int &, int &);

    std::int32_t iQuiz = 0;
    std::int32_t iQuestions = 0;
    std::int32_t iCorrect = 0;
    std::int32_t iLand = 0;
    TArrayS aCapitals;
    TArrayS aAreaAnswers;
    TArrayS aInhAnswers;
    TAreaGroups aAreaGroups;
    TInhGroups aInhGroups;
    TArray1<bool, 1, 16> aAsked;
};

// Sets a TColor as a widget's palette role; clDefault restores the style's own colour.
void SetWidgetColor(QWidget *w, QPalette::ColorRole role, TColor color);
TColor WidgetColor(const QWidget *w, QPalette::ColorRole role);
