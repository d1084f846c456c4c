import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText
import "DialogAccess.js" as Dialogs

// Automatic galvo calibration: the point table and the message list of the run, the grid,
// the limit and the run's buttons.
KWindow {
    id: root

    objectName: "autoGalvoCaliDialog"
    title: qsTr("自动振镜校正")
    width: id_body.implicitWidth + 40
    height: id_body.implicitHeight + 65

    readonly property var columnWidths: [75, 150, 150, 150]
    readonly property var gridTexts: ["3 x 3", "5 x 5", "7 x 7", "9 x 9", "11 x 11", "13 x 13", "15 x 15", "17 x 17"]

    RowLayout {
        id: id_body
        x: 20
        y: 45
        spacing: 10

        ColumnLayout {
            spacing: 6

            Row {
                Repeater {
                    model: [qsTr("序号"), qsTr("理论坐标"), qsTr("实际坐标"), qsTr("偏移量")]
                    Rectangle {
                        width: root.columnWidths[index]
                        height: 25
                        color: "#E0E0E0"
                        border.color: "#A0A0A0"
                        Label {
                            anchors.centerIn: parent
                            text: modelData
                        }
                    }
                }
            }

            ListView {
                id: id_table
                objectName: "caliTable"
                Layout.preferredWidth: 525
                Layout.preferredHeight: 300
                clip: true
                model: galvoCaliModel
                currentIndex: autoGalvoCali.nCurrentRow
                ScrollBar.vertical: ScrollBar {}
                Component.onCompleted: autoGalvoCali.initTableData()

                delegate: Rectangle {
                    id: id_row
                    readonly property bool current: index === autoGalvoCali.nCurrentRow
                    readonly property var cells: [model.No, model.theory, model.actual, model.offset]
                    readonly property string rowColor: model.strColor
                    width: 525
                    height: 25
                    color: current && autoGalvoCali.bHighLigth ? "lightblue" : "white"
                    border.color: index === autoGalvoCali.nSelectRow ? "#3080FF" : "#D0D0D0"
                    Row {
                        Repeater {
                            model: id_row.cells
                            Text {
                                width: root.columnWidths[index]
                                height: 25
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                text: modelData
                                color: id_row.rowColor
                            }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: autoGalvoCali.nSelectRow = index
                    }
                }
            }

            ListView {
                id: id_messages
                objectName: "caliMessages"
                Layout.preferredWidth: 525
                Layout.preferredHeight: 150
                clip: true
                model: listViewModel
                ScrollBar.vertical: ScrollBar {}
                delegate: Row {
                    spacing: 10
                    Text {
                        text: model.strInfo
                        color: model.strColor
                    }
                    Text {
                        text: model.strStart
                        color: "green"
                    }
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 8

            KGroupBox {
                title: qsTr("参数")
                Layout.fillWidth: true

                GridLayout {
                    columns: 2
                    columnSpacing: 6
                    rowSpacing: 8

                    Label { text: qsTr("校正点数:") }
                    KComboBox {
                        objectName: "caliGrid"
                        model: root.gridTexts
                        currentIndex: galvoCali.caliPointIndex
                        onActivated: {
                            galvoCali.caliPointIndex = index
                            autoGalvoCali.strArray = root.gridTexts[index]
                            autoGalvoCali.getArrayNumber()
                            galvoCali.modifyZValueCorGridCount()
                        }
                    }

                    Label { text: qsTr("最大偏差:") }
                    KTextEdit {
                        objectName: "caliMaxOffset"
                        displayText: String(autoGalvoCali.fMaxOffset)
                        onEditTextChanged: {
                            var v = NumberText.real(editText)
                            if (v !== undefined)
                                autoGalvoCali.fMaxOffset = v
                        }
                    }

                    KCheckBox {
                        objectName: "caliNoLaser"
                        Layout.columnSpan: 2
                        text: qsTr("跳过出光")
                        checked: autoGalvoCali.isNoLaser
                        onToggled: autoGalvoCali.isNoLaser = checked
                    }
                }
            }

            KButton {
                objectName: "caliStart"
                Layout.fillWidth: true
                text: qsTr("开始校正")
                onClicked: autoGalvoCali.startGalvoCali()
            }
            KButton {
                objectName: "caliPause"
                Layout.fillWidth: true
                enabled: autoGalvoCali.bPausedEnable
                text: autoGalvoCali.bPaused ? qsTr("继续") : qsTr("暂停")
                onClicked: autoGalvoCali.bPaused = !autoGalvoCali.bPaused
            }
            KButton {
                objectName: "caliStop"
                Layout.fillWidth: true
                text: qsTr("停止")
                onClicked: autoGalvoCali.stopGalvoCali()
            }
            KButton {
                objectName: "caliMoveToSelected"
                Layout.fillWidth: true
                text: qsTr("移到选中项")
                onClicked: autoGalvoCali.moveCameraToPoint()
            }
            KButton {
                objectName: "caliRecognise"
                Layout.fillWidth: true
                text: qsTr("识别")
                onClicked: autoGalvoCali.recongPoint()
            }
            KButton {
                objectName: "caliProduce"
                Layout.fillWidth: true
                text: qsTr("生成校正文件")
                onClicked: autoGalvoCali.produceGalvoCaliFile()
            }
            KButton {
                objectName: "caliApply"
                Layout.fillWidth: true
                text: qsTr("应用校正文件")
                onClicked: autoGalvoCali.applyNewGalvoCaliFile()
            }
            KButton {
                objectName: "caliFolder"
                Layout.fillWidth: true
                text: qsTr("选择文件夹")
                onClicked: autoGalvoCali.selectSaveFilePath()
            }
            // The camera window, to frame the marks before a run.
            KButton {
                objectName: "caliCamera"
                Layout.fillWidth: true
                text: qsTr("相机")
                onClicked: {
                    if (typeof id_cameraDialog !== "undefined" && Dialogs.dialogOf(id_cameraDialog))
                        id_cameraDialog.item.openWindow()
                }
            }
            KButton {
                objectName: "caliClose"
                Layout.fillWidth: true
                text: qsTr("关闭")
                onClicked: root.closeWindow()
            }
        }
    }

    Connections {
        target: autoGalvoCali
        // A removed line: the list takes the model again.
        function onRemoveStrInfo(index) {
            id_messages.model = null
            id_messages.model = listViewModel
        }
    }
}
