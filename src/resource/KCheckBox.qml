import QtQuick 2.15
import QtQuick.Controls 2.15

// Check box with a hover highlight behind its indicator.
CheckBox {
    id: control

    opacity: enabled ? 1 : 0.7

    background: Rectangle {
        width: control.height
        height: control.height
        radius: 5
        color: control.hovered ? "#50a0ff" : "transparent"
    }
}
