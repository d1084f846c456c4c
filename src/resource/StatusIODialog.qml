import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Card 1's general-purpose input and output bits 0-15 as the card table polled them; a click
// on an output lamp switches that output.
KWindow {
    id: root

    objectName: "statusIODialog"
    title: qsTr("IO状态")
    width: Math.max(520, id_body.implicitWidth + 40)
    height: Math.max(340, id_body.implicitHeight + 60)

    readonly property int inputs: userCardManager.cardInputState[0] !== undefined ? userCardManager.cardInputState[0] : 0
    readonly property int outputs: userCardManager.cardOutputState[0] !== undefined ? userCardManager.cardOutputState[0] : 0
    readonly property var inputNames: ({ 1: qsTr("开始"), 2: qsTr("停止"), 7: qsTr("急停"), 15: qsTr("PLC就位") })
    readonly property var outputNames: ({ 2: qsTr("红灯"), 3: qsTr("黄灯"), 4: qsTr("绿灯"), 7: qsTr("蜂鸣"),
                                          8: qsTr("吸附"), 12: qsTr("吹气"), 15: qsTr("PLC到位") })

    function label(names, bit) {
        return names[bit] !== undefined ? bit + " " + names[bit] : String(bit)
    }

    ColumnLayout {
        id: id_body
        x: 20
        y: 40
        spacing: 10

        KGroupBox {
            title: qsTr("输入")
            Layout.fillWidth: true
            GridLayout {
                columns: 4
                columnSpacing: 16
                Repeater {
                    model: 16
                    delegate: RowLayout {
                        spacing: 4
                        Rectangle {
                            objectName: "input" + index
                            property bool on: (root.inputs & (1 << index)) !== 0
                            width: 16
                            height: 16
                            radius: 8
                            color: on ? "#00c000" : "#a0a0a0"
                        }
                        Label { text: root.label(root.inputNames, index) }
                    }
                }
            }
        }

        KGroupBox {
            title: qsTr("输出")
            Layout.fillWidth: true
            GridLayout {
                columns: 4
                columnSpacing: 16
                Repeater {
                    model: 16
                    delegate: RowLayout {
                        spacing: 4
                        Rectangle {
                            objectName: "output" + index
                            property bool on: (root.outputs & (1 << index)) !== 0
                            width: 16
                            height: 16
                            radius: 8
                            color: on ? "#00c000" : "#a0a0a0"
                            signal clicked()
                            onClicked: userCardManager.setcardOutputState(0, root.outputs ^ (1 << index))
                            MouseArea {
                                anchors.fill: parent
                                onClicked: parent.clicked()
                            }
                        }
                        Label { text: root.label(root.outputNames, index) }
                    }
                }
            }
        }
    }
}
