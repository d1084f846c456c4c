import QtQuick 2.15
import QtQuick.Controls 2.15

// Radio button with a round indicator; only its label fades when disabled.
RadioButton {
    id: control

    text: ""
    checked: false

    indicator: Rectangle {
        implicitWidth: 14
        implicitHeight: 14
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 7
        color: "transparent"
        border.color: control.checked ? "#3D59AB" : "black"

        Rectangle {
            x: 3
            y: 3
            width: 8
            height: 8
            radius: 4
            color: parent.border.color
            visible: control.checked
        }
    }

    contentItem: Text {
        text: control.text
        font: control.font
        verticalAlignment: Text.AlignVCenter
        opacity: control.enabled ? 1 : 0.3
        leftPadding: control.indicator.width + control.spacing
    }
}
