/*
 * Builds a main window whose widgets sit at fixed pixel positions, with no layout manager. Small
 * helpers make one parented widget or menu entry each, and BuildQuizWindow calls them, chains the
 * tab order, fills the menus and sizes the window last. Nothing is connected to a slot, so the
 * buttons and entries only have to be shown. Every widget hangs below the window, so destroying
 * the returned pointer frees them all.
 */
#include "bench/barewidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include <iterator>

namespace bare {
namespace {

// Works on a copy, so the family stays that of the base; bold is set either way, so a bold base
// turns regular unless asked for.
QFont PixelFont(const QFont &base, int px, bool bold = false)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QLabel *Label(QWidget *parent, const QString &text, QRect geometry)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    return l;
}

QLineEdit *Field(QWidget *parent, QRect geometry, const QString &accessibleName, bool readOnly, bool right = false)
{
    auto *e = new QLineEdit(parent);
    e->setAccessibleName(accessibleName);
    e->setGeometry(geometry);
    if (readOnly) {
        e->setReadOnly(true);
        // A click still gives focus, for selecting and copying the text, but Tab passes the field
        // by.
        e->setFocusPolicy(Qt::ClickFocus);
    }
    if (right)
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

QPushButton *Button(QWidget *parent, const QString &text, QRect geometry)
{
    auto *b = new QPushButton(text, parent);
    b->setGeometry(geometry);
    return b;
}

QAction *Item(QMenu *menu, const QString &text, bool checkable = false, bool checked = false)
{
    QAction *a = menu->addAction(text);
    a->setCheckable(checkable);
    a->setChecked(checked);
    return a;
}

} // namespace

std::unique_ptr<QMainWindow> BuildQuizWindow()
{
    auto w = std::make_unique<QMainWindow>();
    w->setWindowTitle(QStringLiteral("Velora"));
    w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    w->setFont(PixelFont(w->font(), 17));

    // Positions below count from this central widget, so y = 0 is just under the menu bar.
    auto *c = new QWidget(w.get());
    w->setCentralWidget(c);
    auto *title = Label(c, QStringLiteral("Velora : Hauptstädte."), QRect(11, 10, 644, 46));
    title->setFont(PixelFont(w->font(), 27, true));
    title->setAlignment(Qt::AlignCenter);
    Label(c, QStringLiteral("Bundesland"), QRect(11, 92, 101, 23));
    auto *land = Field(c, QRect(115, 88, 303, 31), QStringLiteral("Bundesland"), true);
    Label(c, QStringLiteral("Hauptstadt"), QRect(11, 141, 101, 23));
    auto *cob = new QComboBox(c);
    cob->setGeometry(115, 137, 303, 28);
    // Starting from the window's font keeps the 17 pixels; the families are tried in order, and
    // the style hint helps choose a substitute if neither is found.
    QFont mono = w->font();
    mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    cob->setFont(mono);
    cob->setEditable(true);
    cob->setFocusPolicy(Qt::ClickFocus);
    // As many rows as there are cities, so the list can open without scrolling.
    cob->setMaxVisibleItems(16);
    cob->setAccessibleName(QStringLiteral("Hauptstadt"));
    for (const char *city : {"Berlin", "Bremen", "Dresden", "Düsseldorf", "Erfurt", "Hamburg", "Hannover", "Kiel",
                             "Magdeburg", "Mainz", "München", "Potsdam", "Saarbrücken", "Schwerin", "Stuttgart",
                             "Wiesbaden"})
        cob->addItem(QString::fromUtf8(city));
    // Adding the first item to an empty box selects it, so the selection is cleared after the
    // loop; before it, Berlin would show.
    cob->setCurrentIndex(-1);
    // Lies over the combo box at the same position and width, so one of the two has to be hidden.
    auto *answer = Field(c, QRect(115, 137, 303, 31), QStringLiteral("Hauptstadt"), false);
    answer->hide();
    auto *question = Button(c, QStringLiteral("Frage"), QRect(575, 240, 80, 35));
    auto *flag = Button(c, QStringLiteral("Flagge"), QRect(430, 137, 75, 31));
    flag->hide();
    Label(c, QStringLiteral("Fragen"), QRect(530, 92, 58, 23));
    auto *questions = Field(c, QRect(591, 88, 64, 31), QStringLiteral("Fragen"), true, true);
    Label(c, QStringLiteral("Richtig"), QRect(530, 141, 58, 23));
    auto *correct = Field(c, QRect(591, 137, 64, 31), QStringLiteral("Richtig"), true, true);
    Label(c, QStringLiteral("Falsch"), QRect(530, 188, 58, 23));
    auto *success = Field(c, QRect(591, 184, 64, 31), QStringLiteral("Falsch"), true, true);
    success->setAccessibleDescription(QStringLiteral("Erfolgsquote in Prozent"));
    auto *eval = Field(c, QRect(11, 184, 407, 31), QStringLiteral("Bewertung"), true);
    // Each call places one widget after its predecessor, so the pairs must run from first to last.
    // Click-focus widgets have a place in the chain without being Tab stops: with answer and flag
    // hidden, Tab stops only at the question button.
    QWidget *const tabs[] = {title, land, cob, answer, question, flag, questions, correct, success, eval};
    for (std::size_t i = 1; i < std::size(tabs); ++i)
        QWidget::setTabOrder(tabs[i - 1], tabs[i]);

    QMenuBar *bar = w->menuBar();
    QMenu *quiz = bar->addMenu(QStringLiteral("Quiz"));
    Item(quiz, QStringLiteral("Neu"));
    Item(quiz, QStringLiteral("Verlassen"));
    QMenu *select = bar->addMenu(QStringLiteral("Auswahl"));
    Item(select, QStringLiteral("Hauptstädte (Liste)"), true, true);
    Item(select, QStringLiteral("Hauptstädte (manuell)"), true);
    Item(select, QStringLiteral("Landesflächen"), true);
    Item(select, QStringLiteral("Einwohner"), true);
    Item(select, QStringLiteral("Flaggen"), true);
    QMenu *help = bar->addMenu(QStringLiteral("Hilfe"));
    Item(help, QStringLiteral("Über"));

    c->setFixedSize(663, 281);
    // Comes after the menus are filled, since the bar's height hint depends on them. The bar takes
    // its height from the window: with a hint of 30, the window is 311 high and the central widget
    // keeps its 281.
    w->setGeometry(395, 235, 663, 281 + bar->sizeHint().height());
    return w;
}

} // namespace bare
