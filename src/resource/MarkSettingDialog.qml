import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// Advanced marking parameters of the current layer, with the PSO and split-block switches of
// the work settings. Every field writes as soon as its text reads as a number; "确定" saves
// the configuration, "取消" only closes.
KWindow {
    id: root

    objectName: "markSettingDialog"
    title: qsTr("高级标刻参数")
    width: Math.max(820, id_body.implicitWidth + 40)
    height: Math.max(600, id_body.implicitHeight + 65)

    readonly property int curLayer: NumberText.layerIndex(markAction.curLayerIndex)
    readonly property bool useDefault: markParameter.useDefaultParameter[curLayer] === true
    readonly property int workModel: markParameter.workModel[curLayer]

    function layerText(list) {
        return (list === undefined || list.length <= curLayer) ? "" : String(list[curLayer])
    }

    // Writes one layer's entry of a per-layer list; the list goes back whole.
    function writeLayer(name, text, isWhole) {
        var v = NumberText.parse(text, isWhole)
        if (v === undefined)
            return false
        var l = markParameter[name]
        if (l[curLayer] === v)
            return true
        l[curLayer] = v
        markParameter[name] = l
        return true
    }

    function writeScalar(target, name, text, isWhole) {
        var v = NumberText.parse(text, isWhole)
        if (v !== undefined)
            target[name] = v
    }

    ColumnLayout {
        id: id_body
        x: 20
        y: 45
        width: root.width - 40
        height: root.height - 65
        spacing: 15

        RowLayout {
            spacing: 20

            KGroupBox {
                objectName: "galvoGroup"
                title: qsTr("振镜参数")
                Layout.fillWidth: true
                Layout.fillHeight: true
                enabled: !root.useDefault

                Column {
                    spacing: 10
                    KFieldColumn {
                        spacing: 10
                        KTextInput {
                            objectName: "jumpSpeed"
                            caption.text: qsTr("跳转速度")
                            unit.text: "mm/s"
                            displayText: root.layerText(markParameter.jumpSpeed)
                            onEditTextChanged: root.writeLayer("jumpSpeed", editText, false)
                        }
                        KTextInput {
                            objectName: "maxJumpDelay"
                            caption.text: qsTr("最大跳转延时")
                            unit.text: "us"
                            displayText: root.layerText(markParameter.maxJumpDelay)
                            onEditTextChanged: root.writeLayer("maxJumpDelay", editText, false)
                        }
                        KTextInput {
                            objectName: "minJumpDelay"
                            caption.text: qsTr("最小跳转延时")
                            unit.text: "us"
                            displayText: root.layerText(markParameter.minJumpDelay)
                            onEditTextChanged: root.writeLayer("minJumpDelay", editText, false)
                        }
                        KTextInput {
                            objectName: "jumpLengthLimit"
                            caption.text: qsTr("最大跳转长度极限")
                            unit.text: "mm"
                            displayText: root.layerText(markParameter.jumpLengthLimit)
                            onEditTextChanged: root.writeLayer("jumpLengthLimit", editText, false)
                        }
                    }
                    KCheckBox {
                        objectName: "bLaserOptimize"
                        text: qsTr("激光填充优化")
                        checked: markParameter.bLaserOptimize
                        onToggled: markParameter.bLaserOptimize = checked
                    }
                }
            }

            KGroupBox {
                objectName: "psoGroup"
                title: qsTr("PSO参数")
                Layout.fillWidth: true
                Layout.fillHeight: true
                enabled: !root.useDefault

                Column {
                    spacing: 10
                    Row {
                        spacing: 30
                        KFieldColumn {
                            spacing: 10
                            KTextInput {
                                objectName: "fH_A"
                                width: 70
                                caption.text: qsTr("首脉冲高电平")
                                displayText: String(workParamSettings.fH_A)
                                onEditTextChanged: root.writeScalar(workParamSettings, "fH_A", editText, false)
                            }
                            KTextInput {
                                objectName: "fDelay_A"
                                width: 70
                                caption.text: qsTr("首脉冲延时")
                                displayText: String(workParamSettings.fDelay_A)
                                onEditTextChanged: root.writeScalar(workParamSettings, "fDelay_A", editText, false)
                            }
                            KTextInput {
                                objectName: "fL_B"
                                width: 70
                                caption.text: qsTr("脉冲低电平")
                                displayText: String(workParamSettings.fL_B)
                                onEditTextChanged: root.writeScalar(workParamSettings, "fL_B", editText, false)
                            }
                        }
                        KFieldColumn {
                            spacing: 10
                            KTextInput {
                                objectName: "fL_A"
                                width: 70
                                caption.text: qsTr("首脉冲低电平")
                                displayText: String(workParamSettings.fL_A)
                                onEditTextChanged: root.writeScalar(workParamSettings, "fL_A", editText, false)
                            }
                            KTextInput {
                                objectName: "fH_B"
                                width: 70
                                caption.text: qsTr("脉冲高电平")
                                displayText: String(workParamSettings.fH_B)
                                onEditTextChanged: root.writeScalar(workParamSettings, "fH_B", editText, false)
                            }
                            KTextInput {
                                objectName: "fAB_NUM"
                                width: 70
                                caption.text: qsTr("间距")
                                displayText: String(workParamSettings.fAB_NUM)
                                onEditTextChanged: root.writeScalar(workParamSettings, "fAB_NUM", editText, false)
                            }
                        }
                    }
                    KCheckBox {
                        objectName: "bUsePso"
                        text: qsTr("启用PSO")
                        checked: workParamSettings.bUsePso
                        onToggled: workParamSettings.bUsePso = checked
                    }
                }
            }
        }

        KGroupBox {
            objectName: "cutGroup"
            title: qsTr("切割参数")
            Layout.fillWidth: true
            enabled: !root.useDefault

            Column {
                spacing: 10
                Row {
                    spacing: 30
                    KFieldColumn {
                        spacing: 10
                        KTextInput {
                            objectName: "fHeightList"
                            width: 80
                            caption.text: qsTr("进给高度:")
                            unit.text: "mm"
                            displayText: root.layerText(markParameter.fHeightList)
                            onEditTextChanged: root.writeLayer("fHeightList", editText, false)
                        }
                        KTextInput {
                            objectName: "fLargeFaceLineAccelerationList"
                            width: 80
                            enabled: root.workModel !== 0
                            caption.text: qsTr("直线加速度:")
                            unit.text: "mm/s²"
                            displayText: root.layerText(markParameter.fLargeFaceLineAccelerationList)
                            onEditTextChanged: root.writeLayer("fLargeFaceLineAccelerationList", editText, false)
                        }
                        KTextInput {
                            objectName: "fLineWidthList"
                            width: 80
                            enabled: root.workModel !== 0
                            caption.text: qsTr("线宽:")
                            unit.text: "mm"
                            displayText: root.layerText(markParameter.fLineWidthList)
                            onEditTextChanged: root.writeLayer("fLineWidthList", editText, false)
                        }
                        KTextInput {
                            objectName: "flyGalvoY"
                            width: 80
                            enabled: root.workModel === 2
                            caption.text: qsTr("振镜范围Y:")
                            unit.text: "mm"
                            displayText: root.layerText(markParameter.flyGalvoY)
                            onEditTextChanged: root.writeLayer("flyGalvoY", editText, false)
                        }
                        KTextInput {
                            objectName: "flyBlockSizeY"
                            width: 80
                            enabled: root.workModel === 2
                            caption.text: qsTr("分块高度:")
                            unit.text: "mm"
                            displayText: root.layerText(markParameter.flyBlockSizeY)
                            onEditTextChanged: root.writeLayer("flyBlockSizeY", editText, false)
                        }
                    }
                    KFieldColumn {
                        spacing: 10
                        KTextInput {
                            objectName: "nWorkTimesList"
                            width: 80
                            caption.text: qsTr("加工次数:")
                            displayText: root.layerText(markParameter.nWorkTimesList)
                            onEditTextChanged: root.writeLayer("nWorkTimesList", editText, true)
                        }
                        KTextInput {
                            objectName: "fLargeFaceTurnAccelerationList"
                            width: 80
                            enabled: root.workModel !== 0
                            caption.text: qsTr("转弯加速度:")
                            unit.text: "mm/s²"
                            displayText: root.layerText(markParameter.fLargeFaceTurnAccelerationList)
                            onEditTextChanged: root.writeLayer("fLargeFaceTurnAccelerationList", editText, false)
                        }
                        KTextInput {
                            objectName: "flyJumpSpeed"
                            width: 80
                            enabled: root.workModel === 2
                            caption.text: qsTr("图形跳转速度:")
                            unit.text: "mm/s"
                            displayText: root.layerText(markParameter.flyJumpSpeed)
                            onEditTextChanged: root.writeLayer("flyJumpSpeed", editText, false)
                        }
                        KTextInput {
                            objectName: "flySpacingCir"
                            width: 80
                            enabled: root.workModel === 2
                            caption.text: qsTr("画圆间距:")
                            unit.text: "mm"
                            displayText: root.layerText(markParameter.flySpacingCir)
                            onEditTextChanged: root.writeLayer("flySpacingCir", editText, false)
                        }
                        KButton {
                            objectName: "getData"
                            enabled: root.workModel === 2
                            text: qsTr("获取数据")
                            onClicked: {
                                markAction.saveSetup()
                                fly2DCutPara.getData()
                            }
                        }
                    }
                    KFieldColumn {
                        spacing: 10
                        Row {
                            spacing: id_focus.unit.width + 15
                            KTextInput {
                                id: id_focus
                                objectName: "fLargeFaceFocusPosList"
                                width: 80
                                caption.text: qsTr("Z轴焦点:")
                                unit.text: "mm"
                                displayText: root.layerText(markParameter.fLargeFaceFocusPosList)
                                onEditTextChanged: root.writeLayer("fLargeFaceFocusPosList", editText, false)
                            }
                            KButton {
                                objectName: "getFocus"
                                width: Math.max(50, implicitWidth)
                                text: qsTr("获取")
                                onClicked: {
                                    var z = NumberText.fourthAxis(motionManager)
                                    if (isFinite(z))
                                        id_focus.editText = String(Math.round(z * 1000) / 1000)
                                }
                            }
                        }
                        KTextInput {
                            objectName: "fLargeFaceTargetSpeedList"
                            width: 80
                            enabled: root.workModel !== 0
                            caption.text: qsTr("目标速度:")
                            unit.text: "mm/s"
                            displayText: root.layerText(markParameter.fLargeFaceTargetSpeedList)
                            onEditTextChanged: {
                                if (root.writeLayer("fLargeFaceTargetSpeedList", editText, false))
                                    curseModel.maxXValue = NumberText.real(editText)
                            }
                        }
                        KTextInput {
                            objectName: "flyGalvoX"
                            width: 80
                            enabled: root.workModel === 2
                            caption.text: qsTr("振镜范围X:")
                            unit.text: "mm"
                            displayText: root.layerText(markParameter.flyGalvoX)
                            onEditTextChanged: root.writeLayer("flyGalvoX", editText, false)
                        }
                        KTextInput {
                            objectName: "flyBlockSizeX"
                            width: 80
                            enabled: root.workModel === 2
                            caption.text: qsTr("分块宽度:")
                            unit.text: "mm"
                            displayText: root.layerText(markParameter.flyBlockSizeX)
                            onEditTextChanged: root.writeLayer("flyBlockSizeX", editText, false)
                        }
                        KButton {
                            objectName: "readyData"
                            enabled: root.workModel === 2 && fly2DCutPara.readyDataBtnCtrl
                            text: qsTr("数据规划")
                            onClicked: fly2DCutPara.readyData()
                        }
                    }
                }
                KCheckBox {
                    objectName: "bUseSplitBlockWorking"
                    text: qsTr("使用分块加工")
                    checked: workParamSettings.bUseSplitBlockWorking
                    onToggled: workParamSettings.bUseSplitBlockWorking = checked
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
                onClicked: {
                    markAction.saveSetup()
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
