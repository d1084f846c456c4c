import QtQuick 2.15
import QtQuick.Controls 2.15

// Drop-down with a caption on its left and a unit on its right.
ComboBox {
    id: control

    property alias caption: id_caption
    property alias unit: id_unit

    implicitWidth: 80
    implicitHeight: 25
    opacity: enabled ? 1 : 0.7

    Label {
        id: id_caption
        x: -width - 15
        anchors.verticalCenter: parent.verticalCenter
    }

    Label {
        id: id_unit
        x: control.width + 5
        anchors.verticalCenter: parent.verticalCenter
    }
}
