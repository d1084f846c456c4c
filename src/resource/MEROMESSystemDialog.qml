import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The trace record's station fields, their files and the MES tests.
KWindow {
    id: root

    objectName: "mesSystemDialog"
    title: qsTr("信息系统")
    width: 600
    height: 420

    ColumnLayout {
        x: 20
        y: 45
        width: root.width - 40
        height: root.height - 65
        spacing: 8

        TabBar {
            id: id_tabs
            objectName: "mesTabs"
            Layout.fillWidth: true
            TabButton { text: qsTr("Trace上传") }
            TabButton { text: qsTr("OEE") }
            TabButton { text: qsTr("MES") }
        }

        StackLayout {
            currentIndex: id_tabs.currentIndex
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                spacing: 6

                Row {
                    Layout.fillWidth: true
                    Repeater {
                        model: [qsTr("序号"), qsTr("上传类型"), qsTr("格式内容")]
                        Label {
                            width: [60, 160, 340][index]
                            text: modelData
                            font.bold: true
                        }
                    }
                }

                ListView {
                    id: id_table
                    objectName: "traceTable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: MESSystem
                    currentIndex: MESSystem.nCurrentRow
                    Component.onCompleted: MESSystem.onInit()

                    // Selects a row and puts its text into the edit field.
                    function choose(row) {
                        MESSystem.nCurrentRow = row
                        id_edit.text = MESSystem.getTraceDataInfoStr(row)
                        id_confirm.enabled = true
                    }

                    delegate: Rectangle {
                        width: id_table.width
                        height: 24
                        color: index === MESSystem.nCurrentRow ? "#cde8ff" : "transparent"
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            Label { width: 60; text: Index }
                            Label { width: 160; text: InfoTitle }
                            Label { width: id_table.width - 220; text: InfoStr }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onDoubleClicked: id_table.choose(index)
                        }
                    }
                }

                RowLayout {
                    spacing: 8
                    Label { text: qsTr("修改后的内容:") }
                    TextField {
                        id: id_edit
                        objectName: "traceEdit"
                        Layout.fillWidth: true
                    }
                    KButton {
                        id: id_confirm
                        objectName: "traceConfirm"
                        text: qsTr("确认")
                        enabled: false
                        onClicked: {
                            MESSystem.curInfoStr = id_edit.text
                            MESSystem.setData2()
                            enabled = false
                        }
                    }
                }

                RowLayout {
                    spacing: 8
                    KButton { objectName: "traceSave"; text: qsTr("保存"); onClicked: MESSystem.saveToJson() }
                    KButton { objectName: "traceReload"; text: qsTr("重新读取"); onClicked: MESSystem.reloadJson() }
                    KButton { objectName: "traceCheckTest"; text: qsTr("卡站测试"); onClicked: MESSystem.test() }
                    KButton { objectName: "traceUploadTest"; text: qsTr("上传测试"); onClicked: MESSystem.test2() }
                }
            }

            Item {}
            Item {}
        }
    }
}
