import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// Adjusting the correction file: the auto-focus test, shapes marked at stepped Z heights.
KWindow {
    id: root

    objectName: "galvoCaliDialog"
    title: qsTr("调整校正文件")
    width: id_body.implicitWidth + 40
    height: id_body.implicitHeight + 65

    function writeReal(prop, text) {
        var v = NumberText.real(text)
        if (v !== undefined)
            autoGalvoCali[prop] = v
    }

    ColumnLayout {
        id: id_body
        x: 20
        y: 45
        spacing: 10

        KGroupBox {
            title: qsTr("自动寻焦")
            Layout.fillWidth: true

            GridLayout {
                columns: 3
                columnSpacing: 6
                rowSpacing: 8

                Label { text: qsTr("测试线数:") }
                KTextEdit {
                    objectName: "focusCount"
                    displayText: String(autoGalvoCali.focusCount)
                    onEditTextChanged: {
                        var v = NumberText.whole(editText)
                        if (v !== undefined)
                            autoGalvoCali.focusCount = v
                    }
                }
                Item { implicitWidth: 1 }

                Label { text: qsTr("图形间距:") }
                KTextEdit {
                    objectName: "stepFocusX"
                    displayText: String(autoGalvoCali.stepFocusX)
                    onEditTextChanged: root.writeReal("stepFocusX", editText)
                }
                Label { text: qsTr("mm") }

                Label { text: qsTr("焦点起始:") }
                KTextEdit {
                    objectName: "startFocusZ"
                    displayText: String(autoGalvoCali.startFocusZ)
                    onEditTextChanged: root.writeReal("startFocusZ", editText)
                }
                KButton {
                    objectName: "getStartZ"
                    text: qsTr("获取")
                    onClicked: autoGalvoCali.getStartZ()
                }

                Label { text: qsTr("焦点终点:") }
                KTextEdit {
                    objectName: "endFocusZ"
                    displayText: String(autoGalvoCali.endFocusZ)
                    onEditTextChanged: root.writeReal("endFocusZ", editText)
                }
                KButton {
                    objectName: "getEndZ"
                    text: qsTr("获取")
                    onClicked: autoGalvoCali.getEndZ()
                }

                Label { text: qsTr("步长:") }
                Label {
                    objectName: "stepFocusZ"
                    text: String(autoGalvoCali.stepFocusZ)
                }
                KButton {
                    objectName: "getStepZ"
                    text: qsTr("计算步长")
                    onClicked: autoGalvoCali.getStepZ()
                }
            }
        }

        ListView {
            objectName: "focusPositions"
            Layout.fillWidth: true
            Layout.preferredHeight: 120
            clip: true
            model: Math.max(0, autoGalvoCali.focusCount)
            ScrollBar.vertical: ScrollBar {}
            delegate: Text {
                text: qsTr("焦点位置") + " " + (index + 1) + ": "
                      + (index * autoGalvoCali.stepFocusZ + autoGalvoCali.startFocusZ).toFixed(3)
            }
        }

        RowLayout {
            spacing: 10
            KButton {
                objectName: "execAutoFocus"
                text: qsTr("执行")
                enabled: !galvoCali.testRunning
                onClicked: autoGalvoCali.execAutoFocus()
            }
            KButton {
                objectName: "stopAutoFocus"
                text: qsTr("停止")
                onClicked: autoGalvoCali.onClickedCaliStop()
            }
            KButton {
                objectName: "closeGalvoCali"
                text: qsTr("关闭")
                onClicked: root.closeWindow()
            }
        }
    }
}
