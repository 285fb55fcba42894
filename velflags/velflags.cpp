#include "velflags/velflags.h"

#include <QDir>
#include <QKeyEvent>
#include <QMetaObject>

#include "platform/design.h"
#include "platform/imagecell.h"
#include "platform/windowframe.h"
#include "platform/random.h"

TfVelFlags *fVelFlags = nullptr;

void SelectFlag(int n, TFlagImages images, std::int32_t &selected)
{
    if (selected != 0)
        images.at(static_cast<std::size_t>(selected))->setStretch(false);
    selected = n;
    images.at(static_cast<std::size_t>(n))->setStretch(true);
}

TfVelFlags::TfVelFlags(QWidget *parent) : QDialog(parent)
{
    fVelFlags = this;
    setupUi(this);
    vel::ApplyDesign(this);
    // A caption but no border icons at all, and a fixed size.
    vel::SetFlagsWithoutBorderButtons(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());

    connect(btOK, &QPushButton::clicked, this, &TfVelFlags::btOKClick);
    FormCreate();
    for (int k = 1; k <= cNumStates; ++k)
        connect(aImages[k], &vel::ImageCell::clicked, this, [this, k] { SelectFlag(k, aImages, aFlags[0]); });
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
    for (int i = 1; i <= cNumStates; ++i) {
        int r = 0;
        do {
            r = vel::Random16();
        } while (aFlags[r] != 0);
        aFlags[r] = i;
        const QString name = QDir::toNativeSeparators(FlagFileName(i));
        aImages[r]->loadFromFile(name);
        aImages[r]->setStretch(false);
    }
    aFlags[0] = 0;
}

void TfVelFlags::btOKClick()
{
    iFlag = aFlags[aFlags[0]];
    close();
}

int TfVelFlags::ShowModal()
{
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
    if (!event->spontaneous())
        QMetaObject::invokeMethod(this, &TfVelFlags::RunActivation, Qt::QueuedConnection);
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
