import QtQuick 2.15
import QtQuick.Controls 2.15

// Framed group whose title sits on the top border line, the line broken behind it.
GroupBox {
    id: control

    property real radiusVal: 0
    property real borderWidth: 1
    property color borderColor: "#A0A0A0"
    property color titleColor: "black"
    property real titleTopPadding: 3
    property color contentBkColor: "#F0F0F0"

    title: ""
    clip: false

    background: Rectangle {
        width: control.width
        height: control.height
        radius: control.radiusVal
        border.width: control.borderWidth
        border.color: control.borderColor
        color: control.contentBkColor

        Rectangle {
            x: 13
            y: 0
            width: id_title.contentWidth + 10
            height: Math.max(1, control.borderWidth)
            color: control.contentBkColor
            visible: control.title.length > 0
        }
    }

    label: Label {
        id: id_title
        x: 8
        y: -height / 2
        width: Math.min(implicitWidth, Math.max(0, control.width - x))
        leftPadding: 10
        topPadding: control.titleTopPadding
        text: control.title
        color: control.titleColor
        elide: Text.ElideRight
    }
}
