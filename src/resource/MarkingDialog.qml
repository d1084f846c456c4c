import QtQuick 2.15
import QtQuick.Window 2.15

// The window that stays up while a job runs: it stops the job, pauses it after the current
// figure or lets it go on, shows how far the job has come, and closes itself when the job has
// ended. It is a dialog of the main window, kept above it. Closing only hides it: the next
// start shows it again with its last text.
Window {
    id: root

    function allHeadsStopped() {
        return PlcThread1.plcCutStop1 && PlcThread2.plcCutStop2 && PlcThread3.plcCutStop3 && PlcThread4.plcCutStop4
    }
    function closeWhenAllStopped() {
        if (allHeadsStopped())
            hide()
    }
    function twoDigits(n) {
        return (n < 10 ? "0" : "") + n
    }
    function clockText(ms) {
        var s = Math.floor(ms / 1000)
        return twoDigits(Math.floor(s / 3600)) + ":" + twoDigits(Math.floor(s / 60) % 60) + ":" + twoDigits(s % 60)
    }
    function refreshProgress() {
        var done = cutThreadCtrl.jobDone()
        var total = cutThreadCtrl.jobTotal()
        var count = total > 0 ? qsTr("已完成 %1 / %2").arg(done).arg(total) : qsTr("已完成 %1").arg(done)
        id_progress.text = count + "    " + qsTr("用时 %1").arg(clockText(cutThreadCtrl.jobElapsedMs()))
    }

    title: qsTr("标刻中")
    flags: Qt.Dialog
    transientParent: id_mainWindow
    modality: Qt.NonModal
    visible: false
    width: 400
    height: 190
    x: (id_mainWindow.width - width) * 0.5
    y: (id_mainWindow.height - height) * 0.5
    color: "#f0f0f0"

    onVisibleChanged: if (visible) refreshProgress()

    Timer {
        objectName: "markingProgressTimer"
        interval: 200
        repeat: true
        running: root.visible
        onTriggered: root.refreshProgress()
    }

    Rectangle {
        objectName: "markingBackground"
        anchors.fill: parent
        color: "#f0f0f0"
        border.color: "black"
        border.width: 1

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

            Text {
                id: id_progress
                objectName: "markingProgress"
                anchors.horizontalCenter: parent.horizontalCenter
                color: "black"
                font.pointSize: 11
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    // Every end of a drilling job, also a refused one, closes the window.
    Connections {
        target: cutThreadCtrl
        function onIsRunningChanged() {
            root.refreshProgress()
            if (!cutThreadCtrl.isRunning)
                root.hide()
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
