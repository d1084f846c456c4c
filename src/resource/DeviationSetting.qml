import QtQuick 2.15
import QtQuick.Controls 2.15

// Placement corrections per station and head. Every field writes its value as soon as the
// text reads as a number; "确定" saves the configuration, "取消" only closes.
KWindow {
    id: root

    objectName: "deviationSetting"
    title: qsTr("偏位设定")
    width: 410
    height: 480

    function number(text) {
        var t = String(text)
        if (!/^[-+]?(\d+\.?\d*|\.\d+)$/.test(t))
            return undefined
        var n = Number(t)
        return isFinite(n) ? n : undefined
    }

    function write(name, text) {
        var v = number(text)
        if (v !== undefined && markSetting[name] !== v)
            markSetting[name] = v
    }

    Column {
        x: 15
        y: 45
        spacing: 15

        Repeater {
            model: 2
            KGroupBox {
                id: id_station

                readonly property int station: index + 1

                objectName: "station" + station
                title: station === 1 ? qsTr("Y1工位") : qsTr("Y2工位")
                width: 380
                height: 175

                Grid {
                    y: 5
                    columns: 4
                    columnSpacing: 10
                    rowSpacing: 6
                    verticalItemAlignment: Grid.AlignVCenter

                    Item { width: 40; height: 20 }
                    Label { width: 90; text: qsTr(" X偏位") }
                    Label { width: 90; text: qsTr("Y偏位") }
                    Label { width: 90; text: qsTr("旋转角") }

                    Repeater {
                        model: 16
                        Item {
                            readonly property int head: Math.floor(index / 4) + 1
                            readonly property int column: index % 4
                            readonly property bool isField: column > 0
                            readonly property string prop: ["", "xOffset", "yOffset", "rotateAngle"][column]
                                                            + id_station.station + "_" + head

                            width: column === 0 ? 40 : 90
                            height: 25

                            Label {
                                visible: !parent.isField
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("头") + head
                            }
                            KTextInput {
                                visible: parent.isField
                                objectName: parent.isField ? parent.prop : ""
                                width: 90
                                displayText: parent.isField ? String(markSetting[parent.prop]) : ""
                                onEditTextChanged: {
                                    if (parent.isField)
                                        root.write(parent.prop, editText)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height - 45
        spacing: 40

        KButton {
            objectName: "deviationOk"
            text: qsTr("确定")
            onClicked: {
                markAction.saveSetup()
                root.closeWindow()
            }
        }
        KButton {
            objectName: "deviationCancel"
            text: qsTr("取消")
            onClicked: root.closeWindow()
        }
    }
}
