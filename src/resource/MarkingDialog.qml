import QtQuick 2.15
import QtQuick.Window 2.15

// The small window that stays up while a job runs: it stops the job, pauses it after the
// current figure or lets it go on, and closes itself when the job has ended. Closing only hides
// it: the next start shows it again with its last text.
Window {
    id: root

    function allHeadsStopped() {
        return PlcThread1.plcCutStop1 && PlcThread2.plcCutStop2 && PlcThread3.plcCutStop3 && PlcThread4.plcCutStop4
    }
    function closeWhenAllStopped() {
        if (allHeadsStopped())
            hide()
    }

    flags: Qt.FramelessWindowHint | Qt.Window
    modality: Qt.NonModal
    visible: false
    width: 400
    height: 150
    x: (id_mainWindow.width - 400) * 0.5
    y: (id_mainWindow.height - 150) * 0.5
    color: "#f0f0f0"

    Rectangle {
        objectName: "markingBackground"
        anchors.fill: parent
        color: "#f0f0f0"
        border.color: "black"
        border.width: 1

        MouseArea {
            property point pressPoint: Qt.point(0, 0)

            objectName: "markingDrag"
            anchors.fill: parent
            onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
            onPositionChanged: {
                root.x += mouse.x - pressPoint.x
                root.y += mouse.y - pressPoint.y
            }
        }

        Column {
            anchors.centerIn: parent
            spacing: 20

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 15

                KButton {
                    objectName: "markingStop"
                    width: Math.max(70, implicitWidth)
                    height: 40
                    text: qsTr("停止")
                    onClicked: {
                        cutThreadCtrl.setStopFlag(true)
                        id_text.text = qsTr("标刻中")
                        root.hide()
                    }
                }
                KButton {
                    objectName: "markingPause"
                    width: Math.max(70, implicitWidth)
                    height: 40
                    text: qsTr("暂停")
                    onClicked: {
                        workParamSettings.bPause = true
                        id_text.text = qsTr("当前图形加工完成将暂停")
                    }
                }
                KButton {
                    objectName: "markingResume"
                    width: Math.max(70, implicitWidth)
                    height: 40
                    text: qsTr("继续")
                    onClicked: {
                        workParamSettings.bPause = false
                        id_text.text = qsTr("标刻中")
                    }
                }
            }

            Text {
                id: id_text
                objectName: "markingText"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.max(210, implicitWidth)
                height: 50
                color: "black"
                font.pointSize: 20
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: qsTr("标刻中")
            }
        }
    }

    Connections {
        target: markAction
        function onCloseQML() { root.hide() }
    }
    Connections {
        target: PlcThread
        function onPlcCutStopChanged() {
            if (PlcThread.plcCutStop)
                root.hide()
        }
    }
    Connections {
        target: PlcThread1
        function onPlcCutStop1Changed() { root.closeWhenAllStopped() }
        function onShowMarkingDialog() { root.show() }
        function onColseMarkingDialog() { root.hide() }
    }
    Connections {
        target: PlcThread2
        function onPlcCutStop2Changed() { root.closeWhenAllStopped() }
    }
    Connections {
        target: PlcThread3
        function onPlcCutStop3Changed() { root.closeWhenAllStopped() }
    }
    Connections {
        target: PlcThread4
        function onPlcCutStop4Changed() { root.closeWhenAllStopped() }
    }
}
