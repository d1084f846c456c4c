import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// Galvo processing parameters: run mode and the feed values of galvo processing. "确定"
// checks every field first and stores only a complete, valid set; it saves nothing to disk.
KWindow {
    id: root

    objectName: "workParamSettingDialog"
    title: qsTr("振镜加工参数设置")
    width: Math.max(420, id_body.implicitWidth + 60)
    height: Math.max(360, id_body.implicitHeight + 65)

    // Every field's value, or undefined when one does not read as a number.
    function readFields() {
        var out = {
            fStartPos: NumberText.real(id_startPos.editText),
            fHeight: NumberText.real(id_height.editText),
            fSpeed: NumberText.real(id_speed.editText),
            fFocusPos: NumberText.real(id_focusPos.editText),
            nWorkTimes: NumberText.whole(id_workTimes.editText)
        }
        for (var k in out) {
            if (out[k] === undefined)
                return undefined
        }
        return out
    }

    function accept() {
        var values = readFields()
        if (values === undefined) {
            workParamSettings.saveFailed()
            return
        }
        markParameter.nMode = id_step.checked ? 1 : (id_fixed.checked ? 2 : 0)
        for (var k in values)
            markParameter[k] = values[k]
        workParamSettings.saveSuccessed()
        root.closeWindow()
    }

    ColumnLayout {
        id: id_body
        x: 40
        y: 50
        width: root.width - 60
        height: root.height - 65
        spacing: 20

        Row {
            spacing: 20

            KRadioButton {
                id: id_continuous
                objectName: "modeContinuous"
                text: qsTr("连续模式")
                checked: markParameter.nMode !== 1 && markParameter.nMode !== 2
            }
            KRadioButton {
                id: id_step
                objectName: "modeStep"
                text: qsTr("步进模式")
                checked: markParameter.nMode === 1
            }
            KRadioButton {
                id: id_fixed
                objectName: "modeFixed"
                text: qsTr("定高模式")
                checked: markParameter.nMode === 2
            }
        }

        Row {
            Layout.leftMargin: 20
            spacing: 10
            KFieldColumn {
                spacing: 12

                KTextInput {
                    id: id_startPos
                    objectName: "fStartPos"
                    caption.text: qsTr("起始位置:")
                    unit.text: "mm"
                    displayText: String(markParameter.fStartPos)
                }
                KTextInput {
                    id: id_height
                    objectName: "fHeight"
                    caption.text: qsTr("进给高度:")
                    unit.text: "mm"
                    displayText: String(markParameter.fHeight)
                }
                KTextInput {
                    id: id_speed
                    objectName: "fSpeed"
                    caption.text: qsTr("进给速度:")
                    unit.text: "mm/s"
                    displayText: String(markParameter.fSpeed)
                }
                KTextInput {
                    id: id_focusPos
                    objectName: "fFocusPos"
                    caption.text: qsTr("Z轴焦点:")
                    unit.text: "mm"
                    displayText: String(markParameter.fFocusPos)
                }
                KTextInput {
                    id: id_workTimes
                    objectName: "nWorkTimes"
                    caption.text: qsTr("加工次数:")
                    displayText: String(markParameter.nWorkTimes)
                }
            }
            // Beside the Z focus field.
            KButton {
                objectName: "getFocus"
                y: id_focusPos.y
                width: Math.max(50, implicitWidth)
                text: qsTr("获取")
                onClicked: {
                    var z = NumberText.fourthAxis(motionManager)
                    if (isFinite(z))
                        id_focusPos.editText = String(Math.round(z * 1000) / 1000)
                }
            }
        }

        Item { Layout.fillHeight: true }

        Row {
            Layout.alignment: Qt.AlignRight
            spacing: 20

            KButton {
                objectName: "ok"
                text: qsTr("确定")
                onClicked: root.accept()
            }
            KButton {
                objectName: "cancel"
                text: qsTr("取消")
                onClicked: root.closeWindow()
            }
        }
    }
}
