import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15

// Numeric value field whose drop-down is an on-screen keypad.
ComboBox {
    id: control

    property alias caption: id_caption
    property alias unit: id_unit

    editable: true
    selectTextByMouse: true
    implicitWidth: 100
    implicitHeight: 25
    opacity: enabled ? 1 : 0.7

    validator: DoubleValidator {
        notation: DoubleValidator.StandardNotation
    }

    onDisplayTextChanged: editText = displayText

    // What each key does to the field's text.
    function pressKey(key) {
        var t = control.editText
        if (key === "OK") {
            control.popup.close()
            return
        }
        if (key === "C")
            t = ""
        else if (key === "<")
            t = t.slice(0, -1)
        else if (key === ".")
            t = t.indexOf(".") < 0 ? t + "." : t
        else if (key === "-/+")
            t = t.length === 0 ? "-" : (t.indexOf("-") < 0 ? "-" + t : t.substring(1))
        else
            t = t + key
        control.editText = t
    }

    Label {
        id: id_caption
        x: -width - 5
        anchors.verticalCenter: parent.verticalCenter
    }

    Label {
        id: id_unit
        x: control.width + 5
        anchors.verticalCenter: parent.verticalCenter
    }

    // The keypad: at least as wide as its keys need, below the field (above it when there is
    // no room below) and always inside the window.
    popup: Popup {
        y: control.height
        width: Math.max(control.width, id_keys.implicitWidth + 4)
        height: 190
        padding: 0
        margins: 0

        // Below the field when it fits in the window, else right above it. The field may be
        // scaled (a dialog fitted into a small window) while the keypad is not.
        onAboutToShow: {
            var top = control.mapToItem(null, 0, 0)
            var bottom = control.mapToItem(null, 0, control.height)
            var s = control.height > 0 ? (bottom.y - top.y) / control.height : 1
            var room = control.Window.window ? control.Window.window.height : bottom.y + height
            y = (bottom.y + height <= room || top.y < height) ? control.height : -height / s
        }

        background: Rectangle {
            color: "white"
            border.color: "#99ccff"

            Rectangle {
                y: 25
                width: parent.width
                height: 1
                color: "#99ccff"
            }
        }

        contentItem: Item {
            Text {
                width: parent.width
                height: 25
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideLeft
                text: control.editText
                font: control.font
            }

            Grid {
                id: id_keys
                columns: 3
                spacing: 2
                y: 29
                anchors.horizontalCenter: parent.horizontalCenter

                Repeater {
                    model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", "C", "-/+", "<", "OK"]

                    Button {
                        width: 30
                        height: 30
                        padding: 0
                        text: modelData
                        focusPolicy: Qt.NoFocus
                        onClicked: control.pressKey(modelData)
                    }
                }
            }
        }
    }
}
