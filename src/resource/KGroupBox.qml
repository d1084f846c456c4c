import QtQuick 2.15
import QtQuick.Controls 2.15

// Framed group whose title sits on the top border line, the line broken behind it. The frame
// starts half a title down and the content below the title, so the box takes the size of its
// content plus the title; callers lay out the content, not the box.
GroupBox {
    id: control

    property real radiusVal: 0
    property real borderWidth: 1
    property color borderColor: "#A0A0A0"
    property color titleColor: "black"
    property real titleTopPadding: 3
    property color contentBkColor: "#F0F0F0"

    readonly property bool hasTitle: title.length > 0

    title: ""
    clip: false
    padding: 10
    topInset: hasTitle ? id_title.implicitHeight / 2 : 0
    topPadding: hasTitle ? id_title.implicitHeight + 4 : padding
    implicitWidth: Math.max(contentWidth + leftPadding + rightPadding,
                            hasTitle ? id_title.x + id_title.implicitWidth + 10 : 0)
    implicitHeight: contentHeight + topPadding + bottomPadding

    background: Rectangle {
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
            visible: control.hasTitle
        }
    }

    label: Label {
        id: id_title
        x: 8
        y: 0
        width: Math.min(implicitWidth, Math.max(0, control.width - x))
        leftPadding: 10
        topPadding: control.titleTopPadding
        text: control.title
        color: control.titleColor
        elide: Text.ElideRight
    }
}
