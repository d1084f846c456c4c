import QtQuick 2.15
import QtQuick.Controls 2.15

// Dialog panel inside the main window: shown by setting visible, hidden by closeWindow or "X".
// Closing only hides it, so its fields keep their values for the next opening.
Item {
    id: root

    property string title: ""
    signal closeWindow()

    // A dialog larger than the main window (at its smallest size) is shown scaled down to fit,
    // so every field stays visible and reachable.
    readonly property real fitScale: Math.min(1, (id_mainWindow.width - 10) / Math.max(1, width),
                                              (id_mainWindow.height - 10) / Math.max(1, height))

    visible: false
    x: (id_mainWindow.width - width) / 2
    y: (id_mainWindow.height - height) / 2
    transform: Scale {
        origin.x: root.width / 2
        origin.y: root.height / 2
        xScale: root.fitScale
        yScale: root.fitScale
    }

    onVisibleChanged: {
        if (visible) {
            id_closeAnim.stop()
            id_openAnim.restart()
        }
    }
    onCloseWindow: startClose()

    function startClose() {
        id_openAnim.stop()
        id_closeAnim.restart()
    }

    NumberAnimation {
        id: id_openAnim
        target: root
        property: "scale"
        from: 0.1
        to: 1
        duration: 100
    }

    NumberAnimation {
        id: id_closeAnim
        target: root
        property: "scale"
        from: 1
        to: 0
        duration: 100
    }

    onScaleChanged: {
        if (scale === 0)
            visible = false
    }

    Rectangle {
        anchors.fill: parent
        color: "#f0f0f0"
        border.color: "black"
        border.width: 1

        MouseArea {
            property point pressPoint: Qt.point(0, 0)

            anchors.fill: parent
            onPressed: {
                pressPoint = Qt.point(mouse.x, mouse.y)
                root.forceActiveFocus()
            }
            onPositionChanged: {
                // The mouse's travel in the parent's units.
                if (pressed) {
                    root.x += (mouse.x - pressPoint.x) * root.scale * root.fitScale
                    root.y += (mouse.y - pressPoint.y) * root.scale * root.fitScale
                }
            }
        }
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        text: root.title
        font.pointSize: 10
        font.bold: true
        color: "black"
    }

    Button {
        width: 30
        height: 30
        x: root.width - width - 2
        y: 2
        text: "X"
        onClicked: root.startClose()
    }
}
