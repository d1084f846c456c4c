import QtQuick 2.15
import "DialogAccess.js" as Dialogs

// The card-state watcher, loaded once and never shown: rising bits of the first card's input
// word start, stop and emergency-stop the work; rising bits of the axis status words warn of
// drive alarms and limits.
Item {
    id: root

    objectName: "connector"
    visible: false

    property int lastInput: 0
    property var lastStatus: []

    Component.onCompleted: {
        lastInput = Number(userCardManager.cardInputState[0])
        lastStatus = copy(userCardManager.cardMotorState)
    }

    function copy(table) {
        var out = []
        for (var c = 0; c < 2; ++c) {
            var row = []
            for (var a = 0; a < 4; ++a)
                row.push(table[c] !== undefined ? Number(table[c][a]) : 0)
            out.push(row)
        }
        return out
    }

    function rose(word, previous, bit) {
        var m = 1 << bit
        return (word & m) !== 0 && (previous & m) === 0
    }

    function openMarking() {
        if (typeof id_markingDialog !== "undefined" && Dialogs.dialogOf(id_markingDialog))
            id_markingDialog.item.visible = true
    }

    function startJob(fromPlc) {
        openMarking()
        PlcThread.plcCutStop = false
        if (!fromPlc)
            cutter.setNullCut(false)
        cutThreadCtrl.startFourLaserHeadDrill(true, userCardManager.cardDoubleGalvo[0] === true)
    }

    function inputChanged(word) {
        var p = lastInput
        if (rose(word, p, 2)) {
            cutThreadCtrl.setStopFlag(true)
            userCardManager.getResponseA()
            console.log("qml connt stop1 ")
        }
        if (rose(word, p, 1))
            startJob(false)
        if (rose(word, p, 7)) {
            cutThreadCtrl.setStopFlag(true)
            userCardManager.killAllMotor()
        }
        if (rose(word, p, 15) && extendedParameter.usePLCSignal)
            startJob(true)
        lastInput = word
    }

    function statusChanged(table) {
        var now = copy(table)
        for (var c = 0; c < 2; ++c) {
            for (var a = 0; a < 4; ++a) {
                var up = now[c][a] & ~lastStatus[c][a]
                if (up === 0)
                    continue
                var name = userCardManager.cardAxisName[c][a]
                if (up & 0x100)
                    console.warn(name + qsTr("驱动器报警"))
                if (jogMotion.isGoHoming)
                    continue
                if (up & 0x1) {
                    console.warn(name + qsTr("到达正限位"))
                    PlcThread.plcCutStop = true
                    cutThreadCtrl.setStopFlag(true)
                }
                if (up & 0x2) {
                    console.warn(name + qsTr("到达负限位"))
                    PlcThread.plcCutStop = true
                    cutThreadCtrl.setStopFlag(true)
                    console.log("到达负限位......")
                }
            }
        }
        lastStatus = now
    }

    Connections {
        target: userCardManager
        function onCardInputStateChanged() { root.inputChanged(Number(userCardManager.cardInputState[0])) }
        function onCardMotorStateChanged() { root.statusChanged(userCardManager.cardMotorState) }
    }
}
