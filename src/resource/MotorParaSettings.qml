import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// Speeds, pulses per unit and directions of the eight motors of the two cards; only an
// administrator edits them.
KWindow {
    id: root

    objectName: "motorParaSettings"
    title: qsTr("电机参数设置")
    width: Math.max(700, id_body.implicitWidth + 40)
    height: Math.max(500, id_body.implicitHeight + 60)

    // The groups: card, title, list of the card table, unit, whole numbers.
    readonly property var groups: [
        { card: 0, title: qsTr("卡1-运行速度"), list: "cardAxisWorkSpeed", unit: "mm/s", whole: false },
        { card: 0, title: qsTr("卡1-回限位速度"), list: "cardAxisGoLimitSpeed", unit: "mm/s", whole: false },
        { card: 0, title: qsTr("卡1-回零速度"), list: "cardAxisGoHomeSpeed", unit: "mm/s", whole: false },
        { card: 0, title: qsTr("卡1-手动速度"), list: "cardAxisOperatSpeed", unit: "mm/s", whole: false },
        { card: 0, title: qsTr("卡1-坐标系细分"), list: "cardAxisCoordinateSubdivide", unit: "count/mm", whole: true },
        { card: 0, title: qsTr("卡1-加速度"), list: "cardAxisVaSpeefTime", unit: "mm/s²", whole: false },
        { card: 1, title: qsTr("卡2-运行速度"), list: "cardAxisWorkSpeed", unit: "mm/s", whole: false },
        { card: 1, title: qsTr("卡2-回限位速度"), list: "cardAxisGoLimitSpeed", unit: "mm/s", whole: false },
        { card: 1, title: qsTr("卡2-回零速度"), list: "cardAxisGoHomeSpeed", unit: "mm/s", whole: false },
        { card: 1, title: qsTr("卡2-手动速度"), list: "cardAxisOperatSpeed", unit: "mm/s", whole: false },
        { card: 1, title: qsTr("卡2-坐标系细分"), list: "cardAxisCoordinateSubdivide", unit: "count/mm", whole: true }
    ]

    readonly property var oppositionKeys: ["bOpposition_X", "bOpposition_Y", "bOpposition_Z", "bOpposition_W",
                                           "bOpposition_Z1", "bOpposition_Z2", "bOpposition_Z3", "bOpposition_Z4"]

    // A typed value is stored only when it is a number.
    function write(group, axis, text) {
        var v = NumberText.parse(text, group.whole)
        if (v === undefined)
            return
        var l = userCardManager[group.list]
        if (l[group.card][axis] === v)
            return
        l[group.card][axis] = v
        userCardManager[group.list] = l
    }

    function setOpposition(card, axis, on) {
        var l = userCardManager.cardAxisOpposition
        l[card][axis] = on
        userCardManager.cardAxisOpposition = l
    }

    function save() {
        for (var i = 0; i < 8; ++i)
            workParamSettings[oppositionKeys[i]] = id_directions.itemAt(i).checked
        jogMotion.enableDoubleDriveY()
        jogMotion.applyWorkParaToBoardCard()
        userCardManager.savePara()
        root.closeWindow()
    }

    ColumnLayout {
        id: id_body
        objectName: "motorBody"
        x: 20
        y: 40
        width: root.width - 40
        height: root.height - 60
        spacing: 8
        enabled: adminLogin.users[0] === true

        GridLayout {
            columns: 4
            columnSpacing: 8
            rowSpacing: 8

            Repeater {
                model: root.groups
                delegate: KGroupBox {
                    readonly property var group: modelData
                    title: group.title
                    Layout.fillWidth: true
                    KFieldColumn {
                        spacing: 6
                        Repeater {
                            model: 4
                            delegate: KTextInput {
                                objectName: group.list + group.card + "_" + index
                                width: 80
                                caption.text: qsTr("轴%1: ").arg(index + 1)
                                unit.text: group.unit
                                displayText: String(userCardManager[group.list][group.card][index])
                                onEditTextChanged: root.write(group, index, editText)
                            }
                        }
                    }
                }
            }
        }

        KGroupBox {
            title: qsTr("轴方向")
            Layout.fillWidth: true
            GridLayout {
                columns: 4
                columnSpacing: 10
                rowSpacing: 2
                Repeater {
                    id: id_directions
                    model: 8
                    delegate: KCheckBox {
                        readonly property int card: Math.floor(index / 4)
                        readonly property int axis: index % 4
                        objectName: "opposition" + card + "_" + axis
                        text: qsTr("卡%1-轴%2反向").arg(card + 1).arg(axis + 1)
                        checked: userCardManager.cardAxisOpposition[card][axis] === true
                        onToggled: root.setOpposition(card, axis, checked)
                    }
                }
                KCheckBox {
                    objectName: "doubleDrive"
                    text: qsTr("启用双驱")
                    checked: workParamSettings.isDoubleDrive
                    onToggled: workParamSettings.isDoubleDrive = checked
                }
            }
        }

        Item { Layout.fillHeight: true; width: 1 }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 40
            KButton {
                objectName: "apply"
                text: qsTr("应用")
                onClicked: {
                    jogMotion.applyCoordinateSubdivideParaToBoardCard()
                    jogMotion.enableDoubleDriveY()
                }
            }
            KButton {
                objectName: "save"
                text: qsTr("保存")
                onClicked: root.save()
            }
        }
    }
}
