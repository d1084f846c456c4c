import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// Large-face cutting parameters. The galvo trace applies at once; "确定" checks every field
// first and stores only a complete, valid set (line width above 0.05 mm).
KWindow {
    id: root

    objectName: "largeFaceCutDialog"
    title: qsTr("大幅面切割参数设置")
    width: Math.max(640, id_body.implicitWidth + 60)
    height: Math.max(460, id_body.implicitHeight + 65)

    readonly property int curLayer: NumberText.layerIndex(markAction.curLayerIndex)

    // Field, property and whether it holds a whole number; the line width is the current
    // layer's entry of the per-layer list that marking uses.
    readonly property var fields: [
        [id_focusPos, "fFocusPos", false],
        [id_height, "fLargeFaceHeight", false],
        [id_sides, "nLargeFacePolygonSides", true],
        [id_speed, "fLargeFaceSpeed", false],
        [id_lightDelay, "fLargeFaceLightDelay", false],
        [id_lineAcc, "fLargeFaceLineAcceleration", false],
        [id_smooth1, "fLargeFaceSmooth1", false],
        [id_turnAcc, "fLargeFaceTurnAcceleration", false],
        [id_precision, "fLargeFaceAcceleration3", false],
        [id_workTimes, "nLargeFaceWorkTimes", true],
        [id_targetSpeed, "fLargeFaceTargetSpeed", false]
    ]

    function accept() {
        var values = []
        for (var i = 0; i < fields.length; ++i) {
            var v = NumberText.parse(fields[i][0].editText, fields[i][2])
            if (v === undefined) {
                workParamSettings.saveFailed()
                return
            }
            values.push(v)
        }
        var width = NumberText.real(id_lineWidth.editText)
        if (width === undefined) {
            workParamSettings.saveFailed()
            return
        }
        if (width <= 0.05) {
            workParamSettings.myInformation(qsTr("线宽值不能小于0.05"))
            return
        }
        markParameter.bLargeFaceMode = id_stepMode.checked
        for (var k = 0; k < fields.length; ++k)
            markParameter[fields[k][1]] = values[k]
        var l = markParameter.fLineWidthList
        l[curLayer] = width
        markParameter.fLineWidthList = l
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

        RowLayout {
            spacing: 20

            KRadioButton {
                id: id_prohibitMode
                objectName: "modeProhibit"
                text: qsTr("禁止模式")
                checked: !markParameter.bLargeFaceMode
            }
            KRadioButton {
                id: id_stepMode
                objectName: "modeStep"
                text: qsTr("步进模式")
                checked: markParameter.bLargeFaceMode
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 20 }
            KFieldColumn {
                KComboBox {
                    objectName: "nLargeFaceGalvoTrace"
                    width: Math.max(120, implicitWidth)
                    caption.text: qsTr("振镜轨迹")
                    model: [qsTr("圆"), qsTr("正多边形")]
                    currentIndex: markParameter.nLargeFaceGalvoTrace
                    onActivated: markParameter.nLargeFaceGalvoTrace = index
                }
            }
        }

        Row {
            Layout.leftMargin: 10
            spacing: 30

            KFieldColumn {
                spacing: 12
                KTextInput {
                    id: id_focusPos
                    objectName: "fFocusPos"
                    width: 80
                    caption.text: qsTr("Z轴焦点:")
                    displayText: String(markParameter.fFocusPos)
                }
                KTextInput {
                    id: id_sides
                    objectName: "nLargeFacePolygonSides"
                    width: 80
                    caption.text: qsTr("边数:")
                    displayText: String(markParameter.nLargeFacePolygonSides)
                }
                KTextInput {
                    id: id_lightDelay
                    objectName: "fLargeFaceLightDelay"
                    width: 80
                    caption.text: qsTr("关气延时:")
                    displayText: String(markParameter.fLargeFaceLightDelay)
                }
                KTextInput {
                    id: id_smooth1
                    objectName: "fLargeFaceSmooth1"
                    width: 80
                    caption.text: qsTr("最大插补")
                    unit.text: "mm"
                    displayText: String(markParameter.fLargeFaceSmooth1)
                }
                KTextInput {
                    id: id_precision
                    objectName: "fLargeFaceAcceleration3"
                    width: 80
                    caption.text: qsTr("转换精度")
                    unit.text: "mm"
                    displayText: String(markParameter.fLargeFaceAcceleration3)
                }
                KTextInput {
                    id: id_targetSpeed
                    objectName: "fLargeFaceTargetSpeed"
                    width: 80
                    caption.text: qsTr("目标速度")
                    unit.text: "mm/s"
                    displayText: String(markParameter.fLargeFaceTargetSpeed)
                }
            }
            // Beside the Z focus field.
            KButton {
                objectName: "getFocus"
                width: Math.max(45, implicitWidth)
                text: qsTr("获取")
                onClicked: {
                    var z = NumberText.fourthAxis(motionManager)
                    if (isFinite(z))
                        id_focusPos.editText = String(Math.round(z * 1000) / 1000)
                }
            }
            KFieldColumn {
                spacing: 12
                KTextInput {
                    id: id_height
                    objectName: "fLargeFaceHeight"
                    width: 80
                    caption.text: qsTr("进给高度:")
                    unit.text: "mm"
                    displayText: String(markParameter.fLargeFaceHeight)
                }
                KTextInput {
                    id: id_speed
                    objectName: "fLargeFaceSpeed"
                    width: 80
                    caption.text: qsTr("进给速度:")
                    displayText: String(markParameter.fLargeFaceSpeed)
                }
                KTextInput {
                    id: id_lineAcc
                    objectName: "fLargeFaceLineAcceleration"
                    width: 80
                    caption.text: qsTr("直线加速度")
                    unit.text: "mm/s²"
                    displayText: String(markParameter.fLargeFaceLineAcceleration)
                }
                KTextInput {
                    id: id_turnAcc
                    objectName: "fLargeFaceTurnAcceleration"
                    width: 80
                    caption.text: qsTr("转弯加速度")
                    unit.text: "mm/s²"
                    displayText: String(markParameter.fLargeFaceTurnAcceleration)
                }
                KTextInput {
                    id: id_workTimes
                    objectName: "nLargeFaceWorkTimes"
                    width: 80
                    caption.text: qsTr("加工次数")
                    displayText: String(markParameter.nLargeFaceWorkTimes)
                }
                KTextInput {
                    id: id_lineWidth
                    objectName: "lineWidth"
                    width: 80
                    caption.text: qsTr("线宽:")
                    unit.text: "mm"
                    displayText: String(markParameter.fLineWidthList[root.curLayer])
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
