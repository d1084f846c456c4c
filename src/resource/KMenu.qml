import QtQuick 2.15
import QtQuick.Controls 2.15

// Menu as wide as its widest entry needs (the style's menus keep one width), so no entry's
// text is cut off in any language.
Menu {
    id: control

    contentWidth: {
        var w = 0
        for (var i = 0; i < count; ++i) {
            var entry = itemAt(i)
            if (entry)
                w = Math.max(w, entry.implicitWidth)
        }
        return w
    }
}
