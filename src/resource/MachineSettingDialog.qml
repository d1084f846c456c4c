import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// Processing start points of both platforms and the Z-axis origins.
KWindow {
    id: root

    objectName: "machineSettingDialog"
    title: qsTr("原点设定")
    width: Math.max(700, id_body.implicitWidth + 60)
    height: Math.max(450, id_body.implicitHeight + 65)

    function write(prop, text) {
        var v = NumberText.real(text)
        if (v !== undefined)
            extendedParameter[prop] = v
    }

    ColumnLayout {
        id: id_body
        x: 30
        y: 45
        width: root.width - 60
        height: root.height - 65
        spacing: 10

        Repeater {
            model: [{ title: qsTr("平台一加工起点坐标"), x: "x1StartPoint", y: "y1StartPoint", n: 1 },
                    { title: qsTr("平台二加工起点坐标"), x: "x2StartPoint", y: "y2StartPoint", n: 2 }]

            KGroupBox {
                title: modelData.title
                Layout.fillWidth: true
                Row {
                    spacing: 30
                    KFieldColumn {
                        KTextEdit {
                            objectName: modelData.x
                            caption.text: "X" + modelData.n
                            unit.text: "mm"
                            displayText: String(extendedParameter[modelData.x])
                            onEditTextChanged: root.write(modelData.x, editText)
                        }
                    }
                    KFieldColumn {
                        KTextEdit {
                            objectName: modelData.y
                            caption.text: "Y" + modelData.n
                            unit.text: "mm"
                            displayText: String(extendedParameter[modelData.y])
                            onEditTextChanged: root.write(modelData.y, editText)
                        }
                    }
                    KButton {
                        objectName: "setCurrent" + modelData.n
                        width: Math.max(100, implicitWidth)
                        text: qsTr("设定当前坐标")
                        onClicked: {
                            extendedParameter[modelData.x] = Number(userCardManager.xPos[modelData.n - 1])
                            extendedParameter[modelData.y] = Number(userCardManager.yPos[modelData.n - 1])
                        }
                    }
                    KButton {
                        objectName: "moveTo" + modelData.n
                        text: qsTr("移动至")
                        onClicked: userCardManager.moveXY(Qt.point(extendedParameter[modelData.x], extendedParameter[modelData.y]),
                                                          modelData.n - 1)
                    }
                }
            }
        }

        KGroupBox {
            title: qsTr("Z轴原点坐标")
            Layout.fillWidth: true
            Row {
                spacing: 30
                KFieldColumn {
                    spacing: 6
                    Repeater {
                        model: 4
                        KTextEdit {
                            readonly property string prop: "z" + (index + 1) + "OriginalPoint"
                            objectName: prop
                            caption.text: "Z" + (index + 1)
                            unit.text: "mm"
                            displayText: String(extendedParameter[prop])
                            onEditTextChanged: root.write(prop, editText)
                        }
                    }
                }
                Column {
                    spacing: 6
                    Repeater {
                        model: 4
                        KButton {
                            objectName: "zGet" + (index + 1)
                            text: qsTr("获取")
                            onClicked: extendedParameter["z" + (index + 1) + "OriginalPoint"] = Number(userCardManager.zPos[index])
                        }
                    }
                }
                Column {
                    spacing: 6
                    Repeater {
                        model: 4
                        KButton {
                            objectName: "zMove" + (index + 1)
                            text: qsTr("移动")
                            onClicked: userCardManager.qmlMoveTo(2, extendedParameter["z" + (index + 1) + "OriginalPoint"], index)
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
                objectName: "apply"
                text: qsTr("应用")
                onClicked: {
                    markDocument.savePara()
                    root.closeWindow()
                }
            }
            KButton {
                objectName: "cancel"
                text: qsTr("取消")
                onClicked: root.closeWindow()
            }
        }
    }
}
