import QtQuick 2.15
import QtQuick.Controls 2.15
import "NumberText.js" as NumberText

// Processing start points of both platforms and the Z-axis origins.
KWindow {
    id: root

    objectName: "machineSettingDialog"
    title: qsTr("原点设定")
    width: 700
    height: 450

    function write(prop, text) {
        var v = NumberText.real(text)
        if (v !== undefined)
            extendedParameter[prop] = v
    }

    Column {
        x: 30
        y: 45
        spacing: 10

        Repeater {
            model: [{ title: qsTr("平台一加工起点坐标"), x: "x1StartPoint", y: "y1StartPoint", n: 1 },
                    { title: qsTr("平台二加工起点坐标"), x: "x2StartPoint", y: "y2StartPoint", n: 2 }]

            KGroupBox {
                title: modelData.title
                width: 640
                height: 70
                Row {
                    x: 40
                    y: 28
                    spacing: 40
                    KTextEdit {
                        objectName: modelData.x
                        caption.text: "X" + modelData.n
                        unit.text: "mm"
                        displayText: String(extendedParameter[modelData.x])
                        onEditTextChanged: root.write(modelData.x, editText)
                    }
                    KTextEdit {
                        objectName: modelData.y
                        caption.text: "Y" + modelData.n
                        unit.text: "mm"
                        displayText: String(extendedParameter[modelData.y])
                        onEditTextChanged: root.write(modelData.y, editText)
                    }
                    KButton {
                        objectName: "setCurrent" + modelData.n
                        width: 100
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
            width: 640
            height: 170
            Column {
                x: 40
                y: 28
                spacing: 6
                Repeater {
                    model: 4
                    Row {
                        readonly property string prop: "z" + (index + 1) + "OriginalPoint"
                        spacing: 30
                        KTextEdit {
                            objectName: parent.prop
                            caption.text: "Z" + (index + 1)
                            unit.text: "mm"
                            displayText: String(extendedParameter[parent.prop])
                            onEditTextChanged: root.write(parent.prop, editText)
                        }
                        KButton {
                            objectName: "zGet" + (index + 1)
                            text: qsTr("获取")
                            onClicked: extendedParameter[parent.prop] = Number(userCardManager.zPos[index])
                        }
                        KButton {
                            objectName: "zMove" + (index + 1)
                            text: qsTr("移动")
                            onClicked: userCardManager.qmlMoveTo(2, extendedParameter[parent.prop], index)
                        }
                    }
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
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
