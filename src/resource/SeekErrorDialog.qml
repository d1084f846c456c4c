import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The operator's answer to a failed mark capture: the choice first, then the end of the
// capture worker's wait, then the dialog closes.
KWindow {
    id: root

    objectName: "seekErrorDialog"
    title: qsTr("抓靶异常")
    width: 700
    height: 400

    Connections {
        target: PlcPoll
        function onOpenMesgForSeekErr() { root.visible = true }
    }

    function choose(type) {
        seekTarget.seekErrProceType = type
        seekTarget.isWaitErrProce = false
        root.closeWindow()
    }

    Label {
        x: 40
        y: 80
        width: root.width - 80
        wrapMode: Text.WordWrap
        font.pixelSize: 20
        text: qsTr("抓靶失败，请选择处理方式")
    }

    GridLayout {
        x: 60
        y: 170
        width: root.width - 120
        columns: 2
        columnSpacing: 40
        rowSpacing: 30

        KButton {
            objectName: "seekContinue"
            text: qsTr("继续抓靶")
            width: 250
            height: 50
            onClicked: root.choose(1)
        }
        KButton {
            objectName: "seekSkip"
            text: qsTr("跳过抓靶")
            width: 250
            height: 50
            onClicked: root.choose(2)
        }
        KButton {
            objectName: "seekReplace"
            text: qsTr("重新摆片")
            width: 250
            height: 50
            onClicked: root.choose(3)
        }
        KButton {
            objectName: "seekTakeAway"
            text: qsTr("取走料片")
            width: 250
            height: 50
            onClicked: root.choose(4)
        }
    }
}
