import QtQuick 2.15
import QtQuick.Controls 2.15
import "NumberText.js" as NumberText

// The hatch dialog: eight fill sets of the marking controller's working copy, the contour
// options and the ring count, applied to the selection or loaded from a text or barcode.
KWindow {
    id: root

    objectName: "drawHatchDialog"
    title: qsTr("填充")
    width: 500
    height: 330

    readonly property var typePictures: ["Hatch1.png", "Hatch2.png", "Hatch4.png", "Hatch3.png", "Hatch5.png"]
    readonly property var typeNames: [qsTr("单向填充"), qsTr("双向填充"), qsTr("弓形填充"), qsTr("回形填充"),
                                      qsTr("螺旋线填充")]

    // One entry of a list property written back whole.
    function setEntry(prop, index, value) {
        var list = markAction[prop]
        list[index] = value
        markAction[prop] = list
    }

    onVisibleChanged: {
        if (visible && (markAction.selectModel === 10 || markAction.selectModel === 12))
            markAction.loadHatch()
    }

    Row {
        id: id_top
        x: 15
        y: 45
        spacing: 12

        KCheckBox {
            objectName: "hatchEnableContour"
            text: qsTr("使能轮廓")
            checked: markAction.hatchEnableContour
            onToggled: markAction.hatchEnableContour = checked
        }
        KCheckBox {
            objectName: "hatchContourFirst"
            text: qsTr("轮廓优先")
            checked: markAction.hatchContourFirst
            onToggled: markAction.hatchContourFirst = checked
        }
        ComboBox {
            id: id_set
            objectName: "hatchSetSelector"
            width: 90
            model: [qsTr("填充") + 1, qsTr("填充") + 2, qsTr("填充") + 3, qsTr("填充") + 4, qsTr("填充") + 5,
                    qsTr("填充") + 6, qsTr("填充") + 7, qsTr("填充") + 8]
        }
    }

    Row {
        x: 15
        y: id_top.y + id_top.height + 8
        spacing: 10

        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("螺旋填充方向")
        }
        ComboBox {
            objectName: "hatchDir"
            width: 150
            model: [qsTr("由外向内"), qsTr("由内向外"), qsTr("向内再向外"), qsTr("向外再向内")]
            currentIndex: workParamSettings.hatchDir
            onActivated: workParamSettings.hatchDir = index
        }
        KCheckBox {
            objectName: "independentHatch"
            text: qsTr("独立图形填充")
            checked: markAction.independentHatch
            onToggled: markAction.independentHatch = checked
        }
    }

    Repeater {
        model: 8

        Item {
            id: id_page

            readonly property int set: index

            objectName: "hatchPage" + index
            visible: id_set.currentIndex === index
            x: 15
            y: 125
            width: root.width - 30
            height: 140

            KCheckBox {
                objectName: "hatchEnable" + id_page.set
                text: qsTr("使能")
                checked: markAction.hatchEnable[id_page.set] === true
                onToggled: root.setEntry("hatchEnable", id_page.set, checked)
            }

            Rectangle {
                x: 0
                y: 40
                width: 90
                height: 60
                border.color: "gray"
                color: "white"

                Image {
                    objectName: "hatchPicture" + id_page.set
                    anchors.fill: parent
                    anchors.margins: 2
                    fillMode: Image.PreserveAspectFit
                    source: "qrc:/src/resource/pic/"
                            + root.typePictures[Math.max(0, Math.min(4, markAction.hatchType[id_page.set] | 0))]
                }
                Button {
                    objectName: "hatchTypeButton" + id_page.set
                    x: parent.width + 2
                    y: parent.height - height
                    width: 24
                    height: 24
                    text: "▼"
                    onClicked: id_types.open()
                }
                Popup {
                    id: id_types
                    objectName: "hatchTypes" + id_page.set
                    y: parent.height
                    padding: 2

                    Column {
                        Repeater {
                            model: root.typeNames
                            ItemDelegate {
                                objectName: "hatchType" + id_page.set + "_" + index
                                width: 140
                                text: modelData
                                onClicked: {
                                    root.setEntry("hatchType", id_page.set, index)
                                    id_types.close()
                                }
                            }
                        }
                    }
                }
            }

            KFieldColumn {
                x: 180
                y: 0
                spacing: 10

                KTextInput {
                    objectName: "hatchLineAngle" + id_page.set
                    caption.text: qsTr("角度:")
                    unit.text: qsTr("度")
                    displayText: String(markAction.hatchLineAngle[id_page.set])
                    onEditTextChanged: {
                        var v = NumberText.real(editText)
                        if (v !== undefined && v !== markAction.hatchLineAngle[id_page.set])
                            root.setEntry("hatchLineAngle", id_page.set, v)
                    }
                }
                KTextInput {
                    objectName: "hatchLineDistance" + id_page.set
                    caption.text: qsTr("线间距:")
                    unit.text: qsTr("毫米")
                    displayText: String(markAction.hatchLineDistance[id_page.set])
                    onEditTextChanged: {
                        var v = NumberText.real(editText)
                        if (v !== undefined && v !== markAction.hatchLineDistance[id_page.set])
                            root.setEntry("hatchLineDistance", id_page.set, v)
                    }
                }
                KTextInput {
                    objectName: "nCyLineCount" + id_page.set
                    caption.text: qsTr("圈数:")
                    unit.text: qsTr("圈")
                    displayText: String(workParamSettings.nCyLineCount)
                    onEditTextChanged: {
                        var v = NumberText.whole(editText)
                        if (v !== undefined)
                            workParamSettings.nCyLineCount = v
                    }
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        spacing: 12

        KButton {
            objectName: "hatchErase"
            text: qsTr("删除填充")
            onClicked: {
                markAction.eraseHatch()
                root.closeWindow()
            }
        }
        KButton {
            objectName: "hatchOk"
            text: qsTr("确定")
            onClicked: {
                if (markAction.selectModel === 10) {
                    markAction.settingTextHatch()
                } else if (markAction.selectModel === 12) {
                    markAction.settingCodeHatch()
                } else {
                    markAction.drawHatch()
                    console.info(qsTr("完成填充"))
                }
                if (workParamSettings.nCyLineCount < 0)
                    workParamSettings.nCyLineCount = 0
                root.closeWindow()
            }
        }
        KButton {
            objectName: "hatchCancel"
            text: qsTr("取消")
            onClicked: root.closeWindow()
        }
    }
}
