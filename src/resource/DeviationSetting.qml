import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Placement corrections per station and head. Every field writes its value as soon as the
// text reads as a number; "确定" saves the configuration, "取消" only closes.
KWindow {
    id: root

    objectName: "deviationSetting"
    title: qsTr("偏位设定")
    width: Math.max(410, id_body.implicitWidth + 30)
    height: Math.max(480, id_body.implicitHeight + 60)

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

    ColumnLayout {
        id: id_body
        x: 15
        y: 45
        width: root.width - 30
        height: root.height - 60
        spacing: 10

        Repeater {
            model: 2
            KGroupBox {
                id: id_station

                readonly property int station: index + 1

                objectName: "station" + station
                title: station === 1 ? qsTr("Y1工位") : qsTr("Y2工位")
                Layout.fillWidth: true

                Grid {
                    columns: 4
                    columnSpacing: 10
                    rowSpacing: 4
                    verticalItemAlignment: Grid.AlignVCenter

                    Item { width: 1; height: 20 }
                    Label { text: qsTr(" X偏位") }
                    Label { text: qsTr("Y偏位") }
                    Label { text: qsTr("旋转角") }

                    Repeater {
                        model: 16
                        Item {
                            readonly property int head: Math.floor(index / 4) + 1
                            readonly property int column: index % 4
                            readonly property bool isField: column > 0
                            readonly property string prop: ["", "xOffset", "yOffset", "rotateAngle"][column]
                                                            + id_station.station + "_" + head

                            implicitWidth: isField ? 90 : id_head.implicitWidth
                            width: implicitWidth
                            height: 25

                            Label {
                                id: id_head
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

        Item { Layout.fillHeight: true }

        Row {
            Layout.alignment: Qt.AlignHCenter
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
}
