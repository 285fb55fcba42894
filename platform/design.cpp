#include "platform/design.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyledItemDelegate>
#include <QWidget>

namespace vel {
namespace {

// Fixed row height for a combo box's drop-down list.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject *parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(height_);
        return s;
    }

private:
    int height_;
};

void ApplyToWidget(QWidget *w)
{
    // The design properties are all dynamic ones; most widgets (the combo box's own field, the
    // menus, the picker's cells) have none, and looking each name up in vain is not free.
    if (w->dynamicPropertyNames().isEmpty())
        return;
    const QVariant px = w->property("pixelSize");
    const QVariant families = w->property("fontFamilies");
    if (px.isValid() || families.isValid()) {
        QFont f = w->font();
        if (families.isValid()) {
            // Only the families this system has, and the last (a generic name) in any case: for a
            // missing family Qt asks fontconfig for stand-ins, and then takes the next one listed.
            const QStringList wanted = families.toStringList();
            const QStringList known = QFontDatabase::families();
            QStringList present;
            for (qsizetype i = 0; i < wanted.size(); ++i)
                if (i == wanted.size() - 1 || known.contains(wanted[i], Qt::CaseInsensitive))
                    present << wanted[i];
            f.setFamilies(present);
            f.setStyleHint(QFont::TypeWriter);
            f.setFixedPitch(true);
        }
        if (px.isValid())
            f.setPixelSize(px.toInt());
        w->setFont(f);
    }
    if (w->property("windowBackground").toBool()) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        w->setPalette(p);
    }
    if (auto *label = qobject_cast<QLabel *>(w); label && label->property("fitWidth").isValid())
        FitLabel(label);
    if (auto *cob = qobject_cast<QComboBox *>(w)) {
        const QVariant ih = w->property("itemHeight");
        if (ih.isValid())
            cob->view()->setItemDelegate(new FixedHeightDelegate(ih.toInt(), cob));
    }
}

// Sets `w`'s font, condensed as far as needed for `text` to fit in `room` pixels.
void FitFont(QWidget *w, const QString &text, int room)
{
    QFont f = w->font();
    f.setStretch(QFont::AnyStretch);
    const int needed = QFontMetrics(f).horizontalAdvance(text);
    if (needed > room && needed > 0) {
        // Glyph advances round to whole pixels, so the first estimate may still be too wide.
        for (int stretch = 100 * room / needed; stretch >= 50; --stretch) {
            f.setStretch(stretch);
            if (QFontMetrics(f).horizontalAdvance(text) <= room)
                break;
        }
    }
    w->setFont(f);
}

} // namespace

void FitLabel(QLabel *label)
{
    const int room = label->property("fitWidth").toInt();
    FitFont(label, label->text(), room);
    label->resize(room, label->height());
}

void SetFittedText(QLineEdit *edit, const QString &text)
{
    // The room inside the frame, less the text margins the styles keep.
    FitFont(edit, text, edit->contentsRect().width() - 8);
    edit->setText(text);
    edit->setCursorPosition(0); // a long text shows its beginning
}

void ApplyDesign(QWidget *form)
{
    // The form first: children inherit its font unless they set their own.
    ApplyToWidget(form);
    const auto children = form->findChildren<QWidget *>();
    for (QWidget *w : children)
        ApplyToWidget(w);

    const QVariant cw = form->property("clientWidth");
    const QVariant ch = form->property("clientHeight");
    if (cw.isValid() && ch.isValid()) {
        const QSize client(cw.toInt(), ch.toInt());
        if (auto *mw = qobject_cast<QMainWindow *>(form)) {
            // The menu bar sits inside a Qt main window, so it adds to the designed client area.
            mw->centralWidget()->setFixedSize(client);
            const int menu = mw->menuBar() ? mw->menuBar()->sizeHint().height() : 0;
            mw->resize(client.width(), client.height() + menu);
        } else {
            form->resize(client);
        }
    }
    const QVariant left = form->property("designLeft");
    const QVariant top = form->property("designTop");
    if (left.isValid() && top.isValid())
        form->move(left.toInt(), top.toInt());
}

} // namespace vel
