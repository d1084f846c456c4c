import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Limit, home and alarm lamps of card 1's X, Y and Z motors, the jog of a chosen motor and the
// motor, coordinate and homing commands. Loaded and never shown.
KWindow {
    id: root

    objectName: "jogMotionMultiDialog"
    title: qsTr("JOG运动控制")
    width: Math.max(560, id_body.implicitWidth + 40)
    height: Math.max(330, id_body.implicitHeight + 60)

    property int motor: id_motor.currentIndex + 1

    function lamp(axis, bit) {
        var s = userMccManager.motorState[axis]
        return s !== undefined && (s & (1 << bit)) !== 0
    }

    ColumnLayout {
        id: id_body
        x: 20
        y: 40
        spacing: 10

        GridLayout {
            columns: 5
            columnSpacing: 12
            rowSpacing: 6

            Label { text: "" }
            Label { text: qsTr("正限位") }
            Label { text: qsTr("原点") }
            Label { text: qsTr("负限位") }
            Label { text: qsTr("报警") }

            Repeater {
                model: 3
                delegate: Label {
                    Layout.row: index + 1
                    Layout.column: 0
                    text: ["X", "Y", "Z"][index]
                }
            }
            Repeater {
                // Bits 0, 12, 1 and 8 of each motor's status word, for motors 1 to 3.
                model: 12
                delegate: Rectangle {
                    objectName: "lamp" + (Math.floor(index / 4) + 1) + "_" + [0, 12, 1, 8][index % 4]
                    Layout.row: Math.floor(index / 4) + 1
                    Layout.column: index % 4 + 1
                    Layout.alignment: Qt.AlignHCenter
                    width: 16
                    height: 16
                    radius: 8
                    color: root.lamp(Math.floor(index / 4) + 1, [0, 12, 1, 8][index % 4]) ? "red" : "#a0a0a0"
                }
            }
        }

        RowLayout {
            spacing: 8
            Label { text: qsTr("电机") }
            KComboBox {
                id: id_motor
                objectName: "motorChoice"
                Layout.preferredWidth: implicitWidth
                model: ["1", "2", "3", "4"]
            }
            KButton {
                objectName: "jogMinus"
                text: qsTr("负向")
                onPressed: {
                    jogMotion.applyOperaterSpeedToBoardCard()
                    userMccManager.moveToNegativelimit(1, root.motor)
                }
                onReleased: userMccManager.stopCurSelAxis(1, root.motor)
            }
            KButton {
                objectName: "jogPlus"
                text: qsTr("正向")
                onPressed: {
                    jogMotion.applyOperaterSpeedToBoardCard()
                    userMccManager.moveToPositivelimit(1, root.motor)
                }
                onReleased: userMccManager.stopCurSelAxis(1, root.motor)
            }
        }

        RowLayout {
            spacing: 8
            KButton {
                objectName: "enableMotors"
                text: qsTr("电机使能")
                onClicked: jogMotion.activeAllMotion()
            }
            KButton {
                objectName: "stopHoming"
                text: qsTr("停止回零")
                onClicked: markAction.exitJogGoHome()
            }
            KButton {
                objectName: "clearCoordinates"
                text: qsTr("坐标清零")
                onClicked: jogMotion.coordinateClearZero()
            }
            KButton {
                objectName: "goHome"
                text: qsTr("回零")
                onClicked: {
                    jogMotion.applyGoHomeParaToBoardCard()
                    markAction.jogGoHome()
                }
            }
            KButton {
                objectName: "setZero"
                text: qsTr("设置零点")
                onClicked: jogMotion.onBtnSetZero()
            }
        }
    }
}
