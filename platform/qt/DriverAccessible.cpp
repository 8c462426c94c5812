// The tests' driver in Qt: a list as a screen reader reads it, through the
// interface Qt gives assistive technology.
#include "platform/testing/Driver.h"
#include "platform/qt/QtNative.h"

#include <QAccessible>

namespace drive {

TAccessibleLook ReadAccessible(const TListBox& list) {
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(WidgetOf(list));
    if (!reader)
        return {};
    return {reader->role() == QAccessible::List,
            TextFromSystem(SystemView(reader->text(QAccessible::Name))),
            TextFromSystem(SystemView(reader->text(QAccessible::Value)))};
}

} // namespace drive
