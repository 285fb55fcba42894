#include "velflags/velflags.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMetaObject>

#include <algorithm>
#include <atomic>

#include "platform/accessible.h"
#include "platform/announcer.h"
#include "platform/design.h"
#include "platform/imagecell.h"
#include "platform/screenfit.h"
#include "platform/windowframe.h"
#include "platform/random.h"

TfVelFlags *fVelFlags = nullptr;

namespace {
constexpr double kCellFloor = 2.0 / 3;
} // namespace

void SelectFlag(int n, TFlagImages images, std::int32_t &selected)
{
    if (selected != 0)
        images.at(static_cast<std::size_t>(selected))->setStretch(false);
    selected = n;
    images.at(static_cast<std::size_t>(n))->setStretch(true);
}

TfVelFlags::TfVelFlags(QWidget *parent) : QDialog(parent)
{
    // With the user-interface thread, as many decoders as cores, but few: each holds a picture's
    // working memory (a progressive file's whole coefficient buffer).
    decodePool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4) - 1);
    fVelFlags = this;
    // Before the layout: setting it up may already ask for the window's accessible interface.
    vel::InstallAccessibleOnce<vel::ModalDialogAccessible, TfVelFlags>();
    setupUi(this);
    vel::ApplyDesign(this);
    // A caption but no border icons at all, and a fixed size.
    vel::SetFlagsWithoutBorderButtons(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());

    connect(btOK, &QPushButton::clicked, this, &TfVelFlags::btOKClick);
    announcer = new vel::Announcer(QStringLiteral("Flaggen"), this);
    FormCreate();
    // As the map window: the designed size where the screen has room for it, else the cells give
    // up what is short, down to two thirds of their designed 200 x 100. The pictures are decoded
    // for the cells' size as each showing begins, so they stay sharp; at the floor a flag is drawn
    // 111 x 67, its colours and arms still told apart. 1366 x 768 at 150 % needs about 76 %.
    const QList<QWidget *> cells(aImages.begin() + 1, aImages.end());
    vel::KeepOnScreen(this, [this, cells](QSize room) { setFixedSize(vel::FitDesign(this, room, cells, kCellFloor)); });
    for (int k = 1; k <= cNumStates; ++k) {
        // A click and Space on the focused cell select alike.
        connect(aImages[k], &vel::ImageCell::clicked, this, [this, k] {
            SelectFlag(k, aImages, aFlags[0]);
            // Screen readers say nothing of a selection made on the focused cell by themselves.
            announcer->say(aImages[k]->accessibleName() + QStringLiteral(", ausgewählt"));
        });
        aImages[k]->installEventFilter(this);
    }
    btOK->installEventFilter(this); // a key used on OK shows the focus marks too
}

TfVelFlags::~TfVelFlags()
{
    if (fVelFlags == this)
        fVelFlags = nullptr;
}

void TfVelFlags::FormCreate()
{
    aImages = {nullptr, imFlag1, imFlag2, imFlag3, imFlag4, imFlag5, imFlag6, imFlag7, imFlag8,
               imFlag9, imFlag10, imFlag11, imFlag12, imFlag13, imFlag14, imFlag15, imFlag16};
}

void TfVelFlags::FormActivate()
{
    for (int k = 1; k <= cNumStates; ++k)
        aFlags[k] = 0;
    // The file of flag i does not depend on the cell it goes to, so the sixteen are decoded first,
    // side by side; the loop below then hands them out as it would load them one by one: the same
    // draws, stopping at the first flag that failed, later results unused.
    std::array<QString, cNumStates + 1> names;
    for (int i = 1; i <= cNumStates; ++i)
        names[i] = QDir::toNativeSeparators(FlagFileName(i));
    std::array<vel::Picture, cNumStates + 1> pictures;
    std::array<std::exception_ptr, cNumStates + 1> errors;
    const QSize cellSize = aImages[1]->size(); // all cells are alike
    const qreal dpr = aImages[1]->devicePixelRatioF();
    std::atomic<int> next{1};
    const auto decode = [&](int i) {
        try {
            pictures[i] = vel::ImageCell::decode(names[i], cellSize, dpr);
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    const auto decodeRest = [&] {
        for (int i; (i = next.fetch_add(1)) <= cNumStates;)
            decode(i);
    };
    // Helpers cost more than small pictures take (the shipped flags decode in a millisecond all
    // together), so they are called in only once the pictures have taken a while.
    QElapsedTimer clock;
    clock.start();
    bool helped = false;
    for (int i; (i = next.fetch_add(1)) <= cNumStates;) {
        decode(i);
        if (!helped && clock.nsecsElapsed() > 2'000'000) {
            helped = true;
            for (int helper = 0; helper < decodePool.maxThreadCount(); ++helper)
                decodePool.start(decodeRest);
        }
    }
    decodePool.waitForDone();

    for (int i = 1; i <= cNumStates; ++i) {
        int r = 0;
        do {
            r = vel::Random16();
        } while (aFlags[r] != 0);
        aFlags[r] = i;
        if (errors[i])
            std::rethrow_exception(errors[i]);
        aImages[r]->setPicture(std::move(pictures[i]));
        aImages[r]->setStretch(false);
    }
    aFlags[0] = 0;
    announcer->say(QString());
}

void TfVelFlags::btOKClick()
{
    iFlag = aFlags[aFlags[0]];
    // Ends the showing as closing does, but reports it as confirmed: only this hands a flag over.
    accept();
}

int TfVelFlags::ShowModal(bool byKeyboard)
{
    ShowFocusMarks(byKeyboard);
    activationError = nullptr;
    const int result = exec();
    if (activationError) {
        std::exception_ptr error = activationError;
        activationError = nullptr;
        std::rethrow_exception(error);
    }
    return result;
}

void TfVelFlags::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The flags load once the modal loop runs, so that a failure can end the showing cleanly.
    if (!event->spontaneous()) {
        // Keyboard users start on the first cell.
        aImages[1]->setFocus(Qt::OtherFocusReason);
        QMetaObject::invokeMethod(this, &TfVelFlags::RunActivation, Qt::QueuedConnection);
    }
}

void TfVelFlags::RunActivation()
{
    if (!isVisible())
        return;
    try {
        FormActivate();
    } catch (...) {
        activationError = std::current_exception();
        done(QDialog::Rejected);
    }
}

void TfVelFlags::keyPressEvent(QKeyEvent *event)
{
    // No cancel key and no keyboard default: only OK (or the system's close shortcut) closes.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TfVelFlags::ShowFocusMarks(bool on)
{
    for (int k = 1; k <= cNumStates; ++k)
        aImages[k]->setFocusMarkShown(on);
}

bool TfVelFlags::eventFilter(QObject *watched, QEvent *event)
{
    // The focus mark shows where a key would act, which a mouse user does not need: it comes with
    // the first key used in the picker (Tab, the arrows, Space) and goes with a click.
    if (event->type() == QEvent::KeyPress)
        ShowFocusMarks(true);
    else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        ShowFocusMarks(false);
    // The arrow keys move the keyboard focus over the 4 x 4 grid of cells, stopping at its edges.
    if (event->type() == QEvent::KeyPress) {
        constexpr int kColumns = 4;
        const int key = static_cast<QKeyEvent *>(event)->key();
        for (int k = 1; k <= cNumStates; ++k) {
            if (watched != aImages[k])
                continue;
            const int row = (k - 1) / kColumns, column = (k - 1) % kColumns;
            int to = 0;
            switch (key) {
            case Qt::Key_Left: to = column > 0 ? k - 1 : k; break;
            case Qt::Key_Right: to = column < kColumns - 1 ? k + 1 : k; break;
            case Qt::Key_Up: to = row > 0 ? k - kColumns : k; break;
            case Qt::Key_Down: to = row < cNumStates / kColumns - 1 ? k + kColumns : k; break;
            default: return QDialog::eventFilter(watched, event);
            }
            aImages[to]->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
