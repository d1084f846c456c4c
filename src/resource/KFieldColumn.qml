import QtQuick 2.15

// A column of value fields whose captions and units lie beside them (KTextEdit, KTextInput,
// KComboBox): it leaves room for the widest caption on the left and the widest unit on the
// right, so the fields line up and no caption reaches into a neighbour. A Row child counts
// with the caption of its first item and the unit of its last. Other items (check boxes,
// buttons) line up with the fields.
Column {
    id: root

    // Room taken by the captions and the units of the visible children.
    readonly property real captionSpace: space(true)
    readonly property real unitSpace: space(false)
    // Columns that must line up with others set the room they share.
    property real minCaptionSpace: 0
    property real minUnitSpace: 0

    spacing: 8
    leftPadding: Math.max(captionSpace, minCaptionSpace)
    rightPadding: Math.max(unitSpace, minUnitSpace)

    function overhang(item, left) {
        if (!item || !item.visible)
            return 0
        var label = left ? item.caption : item.unit
        if (label === undefined || label === null || label.text.length === 0)
            return 0
        return left ? -label.x : label.x + label.width - item.width
    }

    function space(left) {
        var m = 0
        for (var i = 0; i < children.length; ++i) {
            var c = children[i]
            if (!c.visible)
                continue
            var n = c.caption !== undefined ? c : null
            if (!n && c.children.length > 0 && c.caption === undefined)
                n = left ? c.children[0] : c.children[c.children.length - 1]
            m = Math.max(m, overhang(n, left))
        }
        return m
    }
}
