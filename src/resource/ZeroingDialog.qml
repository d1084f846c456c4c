import QtQuick 2.15
import QtQuick.Controls 2.15

// Shown while the platform axes home; its button stops the run.
Item {
    id: root

    objectName: "zeroingDialog"
    signal closeWindow()

    visible: false
    width: 400
    height: 300
    x: (id_mainWindow.width - width) / 2
    y: (id_mainWindow.height - height) / 2

    onCloseWindow: visible = false

    Connections {
        target: markAction
        function onOpenQML() { root.visible = true }
        function onCloseQML() { root.visible = false }
    }

    Rectangle {
        anchors.fill: parent
        color: "#f0f0f0"
        border.color: "black"
        border.width: 1
    }

    Label {
        objectName: "zeroingText"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 60
        text: qsTr("回零中...")
        color: "#009d00"
        font.pointSize: 27
    }

    Button {
        objectName: "stopHoming"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 170
        // Wider only where a language needs it.
        width: Math.max(200, implicitContentWidth + leftPadding + rightPadding)
        height: 70
        text: qsTr("停止回零")
        font.pointSize: 20
        onClicked: {
            jogMotion.stopAllAxis(true)
            root.closeWindow()
        }
    }
}
