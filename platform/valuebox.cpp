/*
 * Gives a combo box a screen-reader object that reports its current choice as text. Everything is
 * read live from the widget through box(), so the object stores no text or state that could go
 * stale. The ValueBox constructor passes both types to InstallAccessibleOnce, and interface_cast
 * then exposes the text half.
 */
#include "platform/valuebox.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>

#include "platform/accessible.h"

namespace vel {
namespace {

// The box as one object: its label by relation (from the buddy), its name and value the current
// choice, readable as text; the list opens as its own window, whose items are heard as they take
// the focus.
class ValueBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ValueBoxAccessible(ValueBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        // The base state is kept and only the list's flags are added; expanded and collapsed stay
        // opposites, both taken from whether the list is visible.
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    // No children are reported, so child() and indexOfChild() must keep answering null and -1 to
    // agree with this count.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast comes before the void pointer because the text interface is a second base, at
        // another address than this object's first.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

    // The current choice as read-only text.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString t = box()->currentText();
        // The start is clamped first, as it is the lower bound for the end; a negative end means
        // the end of the text. With "Berlin" (6 characters), (2, -1) gives "rlin", while (4, 2)
        // becomes (4, 4) and gives an empty string.
        startOffset = qBound(0, startOffset, int(t.size()));
        endOffset = endOffset < 0 ? int(t.size()) : qBound(startOffset, endOffset, int(t.size()));
        return t.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(box()->currentText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    // The cast holds because the constructor accepts only a ValueBox.
    ValueBox *box() const { return static_cast<ValueBox *>(widget()); }
};

} // namespace

ValueBox::ValueBox(QWidget *parent) : QComboBox(parent)
{
    InstallAccessibleOnce<ValueBoxAccessible, ValueBox>();
}

} // namespace vel
