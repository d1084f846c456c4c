import QtQuick 2.15
import QtQuick.Controls 2.15

// Plain value field: callers bind displayText and write back from onEditTextChanged.
ComboBox {
    id: control

    property alias caption: id_caption
    property alias unit: id_unit

    editable: true
    implicitWidth: 100
    implicitHeight: 25
    opacity: enabled ? 1 : 0.7

    indicator: Item {
        width: 1
        height: 0
    }

    onDisplayTextChanged: editText = displayText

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
