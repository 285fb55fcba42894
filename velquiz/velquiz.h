#pragma once
// The main quiz window: the layout of velquiz.ui, the six quiz kinds and the question-and-answer
// cycle. The tables and rules it plays by are in quizdata.h; the window owns the answer tables
// derived from them and the state of the quiz under way. The flag picker (velflags.h) answers
// the flag quiz through btFlagsClick, the map (velmap.h) the map quiz through btMapClick.
#include <QMainWindow>
#include <QImage>
#include <QPalette>
#include <array>
#include <cstdint>
#include <memory>

#include "ui_velquiz.h"
#include "velquiz/quizdata.h"
#include "velreview/reviewdata.h"

class QAction;
class TfVelReview;
class TfVelProgress;
class TfVelFacts;
class TfVelSheet;
class TfVelHelp;
class TLearnLog;
namespace vel { class Announcer; }

class TfVelQuiz;
extern TfVelQuiz *fVelQuiz;

void SetupQuiz(int kind, const TArrayS &capitals, const TAreaGroups &areaGroups, const TInhGroups &inhGroups);
void ResetQuiz(int &questions, int &correct);

class TfVelQuiz : public QMainWindow, public Ui::TfVelQuiz {
    Q_OBJECT
public:
    explicit TfVelQuiz(QWidget *parent = nullptr);
    ~TfVelQuiz() override;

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
    // What screen readers were last told of the judgement, and of the state asked.
    const vel::Announcer *announcement() const { return announcer; }
    const vel::Announcer *questionAnnouncement() const { return questionAnnouncer; }

    // The judged answers of the quiz or round under way, and the round: the states answered
    // wrong that it repeats, empty in a quiz of all sixteen.
    const TReviewRecord &record() const { return aRecord; }
    const QList<std::int32_t> &roundStates() const { return aRound; }
    int roundSize() const { return aRound.isEmpty() ? cNumStates : int(aRound.size()); }
    // The review window, once it has been made.
    TfVelReview *reviewWindow() const { return review; }
    // What kind of round is under way: all sixteen, the states answered wrong, the states due.
    enum class TRound { Full, Wrong, Due };
    TRound round() const { return roundKind; }
    // The Lernstand window, once it has been made.
    TfVelProgress *progressWindow() const { return progress; }
    // The manual's window, once it has been made.
    TfVelHelp *manualWindow() const { return manual; }
    // Whether a round is under way: from its first question to its last judgement.
    bool roundUnderWay() const { return iQuestions > 0 && aRecord.size() < roundSize(); }
    // The states whose cards may be shown now: from the first question of a round to its end only
    // those judged in it, so that no answer still to come is given away; else all sixteen.
    TArray1<bool, 1, cNumStates> FactsOpen() const;

public slots:
    void FormCreate();
    void mQuizNewClick();
    void mQuizReviewClick();
    void mQuizDueClick();
    void mQuizProgressClick();
    void mQuizFactsClick();
    void mQuizExploreClick();
    void mQuizSheetClick();
    void mQuizExitClick();
    void mHelpManualClick();
    void mHelpAboutClick();
    void mSelCapitalsListClick();
    void mSelCapitalsManualClick();
    void mSelAreaClick();
    void mSelInhabitantsClick();
    void mSelFlagsClick();
    void mSelMapClick();
    void mSelCapitalStatesClick();
    void btQuestionClick();
    void btFlagsClick();
    void btMapClick();

private:
    // The "Auswahl" items, by kind (index 0: kind 1).
    std::array<QAction *, cNumKinds> KindItems() const;
    void SelectKind(QAction *item, int kind);
    void ConnectKindItem(QAction *item, void (TfVelQuiz::*handler)());
    void DrawQuestion();
    void JudgeAnswer();
    // The review and the round of the states answered wrong.
    void OpenReview();
    void StartRepeat();
    TArray1<bool, 1, cNumStates> RoundStart() const;
    void StartRound(TRound kind, const QList<std::int32_t> &states);
    void KeepFlagPictures();
    // The learning record: opened at its first use, never at start-up.
    TLearnLog &LearnLog();
    void RecordAnswer(const QString &given, bool correct);
    void ShowLearnMessages();
    QString KindCaption(int kind) const;
    void ShowFacts(int state);
    void ShowFactsAmong(int state, const TArray1<bool, 1, cNumStates> &open);
    void UpdateFactsItems();

protected:
    void closeEvent(QCloseEvent *event) override;

private:

    friend void SetupQuiz(int, const TArrayS &, const TAreaGroups &, const TInhGroups &);
    friend void ResetQuiz(int &, int &);

    vel::Announcer *announcer = nullptr;         // the judgement
    vel::Announcer *questionAnnouncer = nullptr; // the state asked
    class PressedBy;
    PressedBy *flagsPressedBy = nullptr;
    PressedBy *mapPressedBy = nullptr;

    std::int32_t iQuiz = 0;
    std::int32_t iQuestions = 0;
    std::int32_t iCorrect = 0;
    std::int32_t iLand = 0;
    TArrayS aCapitals;
    TArrayS aAreaAnswers;
    TArrayS aInhAnswers;
    TAreaGroups aAreaGroups;
    TInhGroups aInhGroups;
    // The map quiz: the state the map confirmed for the current question (0: none).
    std::int32_t iPicked = 0;
    TArray1<bool, 1, cNumStates> aAsked; // states outside a repeat round count as asked

    TReviewRecord aRecord;
    QList<std::int32_t> aRound;
    // Each flag's picture as the picker decoded it in this run, for the review's rows.
    TArray1<QImage, 1, cNumStates> aFlagPictures;
    TfVelReview *review = nullptr; // made at first use, owned as a child
    TfVelProgress *progress = nullptr; // made at first use, owned as a child
    TfVelFacts *facts = nullptr; // made at first use, owned as a child
    TfVelSheet *sheets = nullptr; // made at first use
    TfVelHelp *manual = nullptr;  // made at first use
    std::int32_t iJudged = 0; // the state judged last, 0 before the first
    TRound roundKind = TRound::Full;
    std::unique_ptr<TLearnLog> learnLog;
};

// Sets a TColor as a widget's palette role; clDefault restores the style's own colour.
void SetWidgetColor(QWidget *w, QPalette::ColorRole role, TColor color);
TColor WidgetColor(const QWidget *w, QPalette::ColorRole role);
