// The picker's floor, apart from the quiz window's: its cells are the program's image cells, which
// the start-up floor program (barewindow) does not link.
#include <QLabel>
#include <QPushButton>

#include "bench/barewidgets.h"
#include "platform/imagecell.h"

namespace bare {

// Its labels, cells and button are children and go with the dialog. A non-null parent owns the
// dialog too, so the returned pointer must be destroyed before that parent, or the dialog is
// deleted twice.
std::unique_ptr<QDialog> BuildPicker(QWidget *parent)
{
    auto d = std::make_unique<QDialog>(parent);
    d->setWindowTitle(QStringLiteral("Velora"));
    d->setModal(true);
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont font = d->font();
    font.setPixelSize(17);
    d->setFont(font);

    auto *title = new QLabel(QStringLiteral("Bundesländer-Flaggen."), d.get());
    title->setGeometry(169, 10, 510, 46);
    QFont big = font;
    big.setPixelSize(27);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    auto *hint = new QLabel(QStringLiteral("Um eine Flagge auszuwählen, diese anklicken. Wenn fertig, OK drücken."),
                            d.get());
    hint->setGeometry(10, 65, 828, 23);
    for (int k = 0; k < 16; ++k) {
        auto *cell = new vel::ImageCell(d.get());
        // Four columns by four rows, 10 pixels apart: k = 5 is column 1, row 1, at (220, 220); k =
        // 15 ends at x = 840, flush with the OK button.
        cell->setGeometry(10 + 210 * (k % 4), 110 + 110 * (k / 4), 200, 100);
        cell->setCursor(Qt::PointingHandCursor);
        cell->setAccessibleName(QStringLiteral("Flagge %1").arg(k + 1));
    }
    auto *ok = new QPushButton(QStringLiteral("OK"), d.get());
    ok->setGeometry(746, 552, 94, 31);
    // A push button in a dialog is auto-default otherwise, and Enter would press it.
    ok->setAutoDefault(false);

    d->setGeometry(330, 64, 848, 587);
    d->setFixedSize(848, 587);
    return d;
}

} // namespace bare
